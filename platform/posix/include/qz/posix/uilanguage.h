// Stand-in declarations; see platform/posix/uilanguage.cpp.
#pragma once
#include "qz/posix/types.h"

typedef WORD LANGID;

#define MAKELANGID(primary, sub) (static_cast<LANGID>((static_cast<WORD>(sub) << 10) | static_cast<WORD>(primary)))
#define PRIMARYLANGID(langId) (static_cast<WORD>(langId) & 0x3FF)
#define SUBLANGID(langId) (static_cast<WORD>(langId) >> 10)

#define LANG_NEUTRAL 0x00
#define LANG_CHINESE 0x04
#define LANG_ENGLISH 0x09
#define SUBLANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
#define SUBLANG_ENGLISH_US 0x01
#define SUBLANG_CHINESE_TRADITIONAL 0x01
#define SUBLANG_CHINESE_SIMPLIFIED 0x02
#define SUBLANG_CHINESE_HONGKONG 0x03
#define SUBLANG_CHINESE_SINGAPORE 0x04
#define SUBLANG_CHINESE_MACAU 0x05

// The user's UI language, from the locale variables LANGUAGE (its first entry),
// LC_ALL, LC_MESSAGES and LANG, the first one set: Chinese of China or Singapore
// gives the Simplified ids, of Taiwan, Hong Kong or Macau the Traditional ids,
// every other language English (United States).
LANGID GetUserDefaultUILanguage();

// The calling thread's UI language; a thread that never set one has the user's.
LANGID GetThreadUILanguage();

// Sets the calling thread's UI language only; 0 restores the user's. Returns the
// language set.
LANGID SetThreadUILanguage(LANGID langId);
