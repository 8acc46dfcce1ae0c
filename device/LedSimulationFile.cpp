/*
 * Places the LED simulation file at the system directory's "\drivers\" plus a plain name, and
 * replaces it in stages. stage copies any file already there to a ".previous" file beside it, runs
 * the caller's write and optional takeEffect, and uses putBack to restore the copy (or remove the
 * new file) when either fails. The copy is deleted at the end. exists, stage and remove do nothing
 * useful unless a path was built, which needs both the system directory and a plain name.
 */
#include "LedSimulationFile.h"

#include "ControllerConfigFile.h"
#include "KoraUtility.h"
#include "qz/win32.h"

namespace {

constexpr const wchar_t* kDriversFolder = L"\\drivers\\";
// Beside the file: the file a stage found, until the stage is done.
constexpr const wchar_t* kEarlierFileSuffix = L".previous";

} // namespace

LedSimulationFile::LedSimulationFile(const std::wstring& name) {
  // An empty name falls back to the controller configuration file's default name.
  const std::wstring fileName = name.empty() ? ControllerConfigFile::DEFAULT_NAME : name;
  const std::wstring systemDirectory = getSystemDirectoryPath();
  // Without the system directory the path would be "\drivers\..." at the
  // root of the current drive.
  if (!systemDirectory.empty() && isPlainFileName(fileName)) {
    // For example, a system directory of "C:\Windows\System32" gives
    // "C:\Windows\System32\drivers\" followed by the name.
    m_path = systemDirectory + kDriversFolder + fileName;
  }
}

std::wstring LedSimulationFile::folderText() { return getSystemDirectoryPath() + kDriversFolder; }

bool LedSimulationFile::isPlainFileName(const std::wstring& name) {
  // This rejects "", ".", "..", "a\b" and "a/b", while a name such as "a..b" passes.
  return !name.empty() && name != L"." && name != L".." && name.find_first_of(L"\\/") == std::wstring::npos;
}

bool LedSimulationFile::exists() const { return available() && PathFileExistsW(m_path.c_str()) != FALSE; }

LedSimulationFile::StageResult LedSimulationFile::stage(const std::function<bool(const std::wstring& path)>& write,
                                                        const std::function<bool()>& takeEffect) const {
  if (!available()) {
    return StageResult::NotWritten;
  }
  const std::wstring earlier = m_path + kEarlierFileSuffix;
  const bool hadFile = exists();
  // FALSE lets the copy overwrite a ".previous" file already present.
  if (hadFile && !CopyFileW(m_path.c_str(), earlier.c_str(), FALSE)) {
    return StageResult::NotWritten; // what could not be kept is not overwritten
  }
  StageResult result = StageResult::Staged;
  if (!write(m_path)) {
    result = StageResult::NotWritten;
  } else if (takeEffect && !takeEffect()) {
    result = StageResult::TookNoEffect;
  }
  if (result != StageResult::Staged) {
    // This must run before the copy is deleted below, since putBack reads from it.
    putBack(hadFile, earlier);
  }
  if (hadFile) {
    // The copy is removed whatever the result, and the delete's own result is not checked.
    DeleteFileW(earlier.c_str());
  }
  return result;
}

void LedSimulationFile::putBack(bool hadFile, const std::wstring& earlier) const {
  // With no earlier file, being put back means no file is there afterwards.
  const bool putBack =
      hadFile ? CopyFileW(earlier.c_str(), m_path.c_str(), FALSE) != FALSE : !exists() || remove();
  if (!putBack) {
    debugLog({L"LedSimulationFile", L"stage"}, L"Restore of the simulation file failed!");
  }
}

bool LedSimulationFile::remove(bool* deleteFailed) const {
  if (!available()) {
    return false;
  }
  const bool deleted = DeleteFileW(m_path.c_str()) != FALSE;
  if (deleteFailed != nullptr) {
    *deleteFailed = !deleted;
  }
  // Success is judged by the file's absence, so a file that was never there also returns true,
  // while deleteFailed reports the failed delete.
  return !exists();
}
