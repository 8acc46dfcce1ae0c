// An INI-style file behind one small object: a remembered path, and sections
// of keys read as strings or integers and written as strings.
#pragma once
#include "qz/win32.h"

#include <string>
#include <vector>

template <typename CharT>
class IniHelper {
public:
  virtual ~IniHelper() = default;

  // 0; -1 when the file is missing and create is false; -2 when it cannot be created.
  virtual int open(const CharT* path, bool create) = 0;
  virtual bool isOpen() = 0;
  virtual void close() = 0;
  virtual std::basic_string<CharT> getFilePath() = 0;
  // Always 0; a missing key or file reads as 0.
  virtual int readInt(const CharT* section, const CharT* key, UINT* value) = 0;
  // 0; a missing key or file reads as the empty string. With a null section
  // or key the value is the first name of the list. -1 when the file holds a
  // NUL character: the value (as the profile functions give it) may be only a
  // part of the text, and callers that burn it must refuse it.
  virtual int readString(const CharT* section, const CharT* key, std::basic_string<CharT>& value) = 0;
  // 0, or -1 when the write failed.
  virtual int writeString(const CharT* section, const CharT* key, const CharT* value) = 0;
  // Every write already reached the file; kept for writers that end a series with it.
  virtual int flush() = 0;
  // The names of the file's sections in file order, a name given twice listed
  // twice; the keys of the first section of that name (the one every read
  // answers from), likewise. 0, or -1 when the file holds a NUL character or
  // the list is too long to read whole: a name may be missing or cut.
  virtual int readSectionNames(std::vector<std::basic_string<CharT>>& names) = 0;
  virtual int readKeyNames(const CharT* section, std::vector<std::basic_string<CharT>>& names) = 0;
};
