/*
 * Checks that the user's UI language comes from the first of LANGUAGE, LC_ALL, LC_MESSAGES and
 * LANG that holds a value, and that a thread's own setting hides it only on that thread.
 * LocaleEnvironment sets the four variables for one case and puts them back when it goes out of
 * scope.
 */
#include "qz/win32.h"
#include "../common/ScopedEnv.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

// Sets the four locale variables for one case (a null value clears one) and
// restores them afterwards.
class LocaleEnvironment {
public:
  LocaleEnvironment(const char* language, const char* all, const char* messages, const char* lang)
      : m_language("LANGUAGE", language), m_all("LC_ALL", all), m_messages("LC_MESSAGES", messages),
        m_lang("LANG", lang) {}

private:
  qztest::ScopedEnv m_language;
  qztest::ScopedEnv m_all;
  qztest::ScopedEnv m_messages;
  qztest::ScopedEnv m_lang;
};

TEST(UiLanguage, UserLanguageFollowsTheFirstLocaleVariableSet) {
  struct Case {
    const char* language;
    const char* all;
    const char* messages;
    const char* lang;
    LANGID expected;
  };
  // Traced cases: an empty LANGUAGE is passed over, so LC_ALL's zh_CN gives 0x0804. In a list such
  // as zh_TW:en the first entry decides. The codeset and an @euro modifier make no difference, and
  // a bare zh gives 0x0804. de_DE, C and no variable at all give 0x0409.
  const Case cases[] = {
      {nullptr, nullptr, nullptr, "zh_CN.UTF-8", 0x0804},
      {nullptr, nullptr, nullptr, "zh_SG.UTF-8", 0x1004},
      {nullptr, nullptr, nullptr, "zh_TW.UTF-8", 0x0404},
      {nullptr, nullptr, nullptr, "zh_HK.UTF-8", 0x0C04},
      {nullptr, nullptr, nullptr, "zh_MO.UTF-8", 0x1404},
      {nullptr, nullptr, nullptr, "zh", 0x0804},
      {nullptr, nullptr, nullptr, "de_DE.UTF-8", 0x0409},
      {nullptr, nullptr, nullptr, "C", 0x0409},
      {nullptr, nullptr, nullptr, nullptr, 0x0409},
      {"zh_TW:en", "en_US.UTF-8", nullptr, "de_DE", 0x0404},
      {"", "zh_CN.UTF-8", "zh_TW.UTF-8", "en_US", 0x0804},
      {nullptr, "", "zh_TW.UTF-8@euro", "en_US", 0x0404},
      {nullptr, nullptr, "", "zh_HK", 0x0C04},
  };
  for (const Case& c : cases) {
    // Built anew in each pass, so its destruction at the end of the pass restores the variables
    // before the next case sets them.
    LocaleEnvironment environment(c.language, c.all, c.messages, c.lang);
    EXPECT_EQ(GetUserDefaultUILanguage(), c.expected)
        << (c.language ? c.language : "-") << " " << (c.all ? c.all : "-") << " " << (c.messages ? c.messages : "-")
        << " " << (c.lang ? c.lang : "-");
  }
}

TEST(UiLanguage, EachThreadHasItsOwn) {
  LocaleEnvironment environment(nullptr, nullptr, nullptr, "zh_TW.UTF-8");
  EXPECT_EQ(GetThreadUILanguage(), 0x0404);
  EXPECT_EQ(SetThreadUILanguage(0x0409), 0x0409);
  EXPECT_EQ(GetThreadUILanguage(), 0x0409);
  LANGID other = 0;
  // A new thread has no setting of its own and reads the environment's 0x0404.
  std::thread([&other]() { other = GetThreadUILanguage(); }).join();
  EXPECT_EQ(other, 0x0404);
  // Zero removes this thread's setting, so the value from the environment shows again.
  SetThreadUILanguage(0);
  EXPECT_EQ(GetThreadUILanguage(), 0x0404);
}

} // namespace
