#include "BurnRefusalText.h"

#include "GuiTestSupport.h"
#include "StringTable.h"

#include <gtest/gtest.h>

namespace {

// The reason a failure box gives for a burn without room, in the user's
// language: English tells one free item from several, Chinese needs no plural.
TEST(BurnRefusalText, TooFewFreeItemsCountsInTheUsersLanguage) {
  struct Case {
    unsigned freeItems;
    unsigned neededItems;
    LANGID language;
    const wchar_t* reason;
  };
  const Case cases[] = {
      {0, 2, StringTable::kEnglish, L"0 free patch items are left, the write needs 2."},
      {1, 2, StringTable::kEnglish, L"1 free patch item is left, the write needs 2."},
      {2, 3, StringTable::kEnglish, L"2 free patch items are left, the write needs 3."},
      {1, 2, StringTable::kChineseSimplified, L"剩余空闲补丁项 1 个，本次写入需要 2 个。"},
      {2, 3, StringTable::kChineseSimplified, L"剩余空闲补丁项 2 个，本次写入需要 3 个。"},
      {1, 2, StringTable::kChineseTraditional, L"剩餘可用修補項目 1 個，本次寫入需要 2 個。"},
      {2, 3, StringTable::kChineseTraditional, L"剩餘可用修補項目 2 個，本次寫入需要 3 個。"},
  };
  const ThreadLanguageGuard language;
  BurnRefusal why;
  why.reason = BurnRefusal::Reason::TooFewFreeItems;
  for (const Case& c : cases) {
    why.freeItems = c.freeItems;
    why.neededItems = c.neededItems;
    SetThreadUILanguage(c.language);
    EXPECT_EQ(BurnRefusalText::reason(why), c.reason) << c.freeItems << " in " << std::hex << c.language;
  }
}

} // namespace
