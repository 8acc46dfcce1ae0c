/*
 * Derives a Windows UI language from the locale environment: the first entry of LANGUAGE, else
 * LC_ALL, LC_MESSAGES or LANG, else "C". Only Chinese is told apart by region; every other
 * language, "C" included, maps to US English. A per-thread language set by SetThreadUILanguage
 * wins over the environment until it is set back to zero.
 */
#include "qz/win32.h"

#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// "zh_TW.UTF-8@variant" -> language "zh", territory "TW"; script tags such as
// "zh_Hant" stand in for the territory.
LANGID languageOfLocaleName(std::string_view name) {
  const size_t end = name.find_first_of(".@");
  if (end != std::string_view::npos) {
    name = name.substr(0, end);
  }
  // Both '_' and '-' separate, so "zh-HK" maps like "zh_HK"; plain "zh" has an empty territory and
  // falls through to Simplified.
  const size_t sep = name.find_first_of("_-");
  const std::string_view language = name.substr(0, sep);
  const std::string_view territory = sep == std::string_view::npos ? std::string_view() : name.substr(sep + 1);
  if (language != "zh") {
    return MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
  }
  if (territory == "TW" || territory == "Hant") {
    return MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_TRADITIONAL);
  }
  if (territory == "HK") {
    return MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_HONGKONG);
  }
  if (territory == "MO") {
    return MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_MACAU);
  }
  if (territory == "SG") {
    return MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SINGAPORE);
  }
  return MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED);
}

std::string firstLocaleName() {
  if (const char* list = std::getenv("LANGUAGE"); list != nullptr && *list != '\0') {
    const std::string_view all(list);
    // An empty first entry, as in ":fr", falls through to the other variables.
    const std::string_view first = all.substr(0, all.find(':'));
    if (!first.empty()) {
      return std::string(first);
    }
  }
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    if (const char* value = std::getenv(variable); value != nullptr && *value != '\0') {
      return value;
    }
  }
  return "C";
}

thread_local LANGID t_threadLanguage = 0;

} // namespace

LANGID GetUserDefaultUILanguage() { return languageOfLocaleName(firstLocaleName()); }

LANGID GetThreadUILanguage() { return t_threadLanguage != 0 ? t_threadLanguage : GetUserDefaultUILanguage(); }

LANGID SetThreadUILanguage(LANGID langId) {
  t_threadLanguage = langId;
  // Returns the language now in effect, so passing zero clears the override and yields the
  // environment's language.
  return GetThreadUILanguage();
}
