// The INI helper over the Windows profile functions: no handle and no cache,
// every read and write opens the file anew.
#pragma once
#include "IniHelper.h"

#include <string>
#include <vector>

class IniHelper_Win : public IniHelper<wchar_t> {
public:
  IniHelper_Win() = default;
  ~IniHelper_Win() override;

  // Why the file's text cannot be read whole: what made the last read give -1.
  enum class Fault {
    None,
    NulCharacter,      // the text holds a NUL character
    Utf16WithoutMark,  // UTF-16 without its byte-order mark, read as 8-bit text full of NULs
    TooLong,           // a value or list of names longer than any configuration's
  };

  int open(const wchar_t* path, bool create) override;
  bool isOpen() override;
  void close() override;
  std::wstring getFilePath() override;
  int readInt(const wchar_t* section, const wchar_t* key, UINT* value) override;
  int readString(const wchar_t* section, const wchar_t* key, std::wstring& value) override;
  int writeString(const wchar_t* section, const wchar_t* key, const wchar_t* value) override;
  int flush() override;
  int readSectionNames(std::vector<std::wstring>& names) override;
  int readKeyNames(const wchar_t* section, std::vector<std::wstring>& names) override;

  // Which of the names a reader is about to take a value of the file gives
  // more than once, so that the value read (the first) may not be the one
  // meant: the section itself (named "[section]"), else the first of `keys`
  // found twice in it. 0 when none is, 1 with the name, -1 when the lists
  // cannot be read whole.
  int findRepeatedName(const wchar_t* section, const std::vector<std::wstring>& keys, std::wstring& repeated);

  // Whether two section or key names are one to the profile functions: equal
  // without regard to case or to blanks around them.
  static bool sameName(const std::wstring& a, const std::wstring& b);

  // Why the last read failed (-1); None after a read that succeeded.
  Fault lastFault() const { return m_lastFault; }

private:
  // One profile read through a buffer that grows until the text is whole;
  // -1 when it is still cut at the largest buffer or the file's text cannot
  // be read whole (lastFault says which).
  int readWhole(const wchar_t* section, const wchar_t* key, std::vector<wchar_t>& buffer, DWORD& length);
  int readList(const wchar_t* section, std::vector<std::wstring>& names);

  std::wstring m_filePath;
  Fault m_lastFault = Fault::None;
};
