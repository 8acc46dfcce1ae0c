// The INI helper over the Windows profile functions: no handle and no cache,
// every read and write opens the file anew.
#pragma once
#include "IniHelper.h"

class IniHelper_Win : public IniHelper<wchar_t> {
public:
  IniHelper_Win() = default;
  ~IniHelper_Win() override;

  int open(const wchar_t* path, bool create) override;
  bool isOpen() override;
  void close() override;
  std::wstring getFilePath() override;
  int readInt(const wchar_t* section, const wchar_t* key, UINT* value) override;
  int readString(const wchar_t* section, const wchar_t* key, std::wstring& value) override;
  int writeString(const wchar_t* section, const wchar_t* key, const wchar_t* value) override;
  int flush() override;

private:
  std::wstring m_filePath;
};
