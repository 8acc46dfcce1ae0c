// The LED simulation file: a controller configuration file in the system
// directory's drivers folder, which the controller's driver reads when the
// controller starts. Staging a new one keeps the file that was there until
// the new one has taken effect, and puts it back (or none) when it has not,
// so that no later restart brings a half-done simulation into force.
#pragma once
#include <functional>
#include <string>

class LedSimulationFile {
public:
  // The file named `name` in the drivers folder (the default file's name when
  // empty). Without the system directory, or with a name that would lead out
  // of the folder, there is no such file: available() is false.
  explicit LedSimulationFile(const std::wstring& name = {});

  // The drivers folder as users are told of it: the system directory followed
  // by "\drivers\" (only "\drivers\" when the system directory cannot be had).
  static std::wstring folderText();
  // A name that names a file inside a folder: no separator, not "." or "..".
  static bool isPlainFileName(const std::wstring& name);

  bool available() const { return !m_path.empty(); }
  // Empty when not available.
  const std::wstring& path() const { return m_path; }
  bool exists() const;

  enum class StageResult {
    Staged,      // written, and what makes it take effect succeeded
    NotWritten,  // not available, the earlier file could not be kept, or `write` failed
    TookNoEffect // `takeEffect` said no: the earlier file (or none) is back
  };
  // Keeps the file that is there, writes the new one with `write` (given the
  // path) and runs `takeEffect` when given; on NotWritten and TookNoEffect
  // the file is as it was found.
  StageResult stage(const std::function<bool(const std::wstring& path)>& write,
                    const std::function<bool()>& takeEffect = {}) const;

  // Deletes the file: true when it is gone (also when it was not there);
  // false when it stays or when not available. `deleteFailed`, when given,
  // tells whether the delete call itself failed (a missing file included).
  bool remove(bool* deleteFailed = nullptr) const;

private:
  // The file as it was found: a copy of the earlier file, or none.
  void putBack(bool hadFile, const std::wstring& earlier) const;

  std::wstring m_path;
};
