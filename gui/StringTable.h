// The texts of Netvise that change with the language, by string id, in English
// (United States), Chinese Simplified and Chinese Traditional.
#pragma once
#include "qz/win32.h"
#include "StringIds.h"

#include <string>

class StringTable {
public:
  static constexpr UINT kFirstId = 100;
  static constexpr UINT kLastId = 225;

  static constexpr LANGID kEnglish = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
  static constexpr LANGID kChineseSimplified = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);
  static constexpr LANGID kChineseTraditional = MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_TRADITIONAL);

  // The text in the calling thread's UI language; empty for an id outside the table.
  static std::wstring load(UINT id);

  // The text in the given language, after the fallback of tableLanguage.
  static std::wstring load(UINT id, LANGID language);

  // The text of formatId in the calling thread's UI language with
  // printf-style arguments, formatted whole however long they are.
  static std::wstring format(UINT formatId, ...);

  // The language of the table that serves a UI language: Chinese of China and
  // Singapore (and Chinese without a region) the Simplified texts, of Taiwan,
  // Hong Kong and Macau the Traditional texts, every other language English.
  static LANGID tableLanguage(LANGID language);
};
