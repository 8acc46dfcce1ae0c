/*
 * Checks the string table behind StringTable::load and StringTable::format. Every id from kFirstId
 * to kLastId must have an English text and a translation in both Chinese scripts that keeps its
 * format markers, and a fixed set of ids must read the same in both scripts. Chosen texts must be
 * exact, and ids outside the range must load empty. UI languages must map onto the three tables,
 * and loading and formatting must follow the calling thread's UI language. Tests that set the
 * thread language reset it to 0 at their end, so later tests in the same thread load English.
 */
#include "StringTable.h"

#include <gtest/gtest.h>
#include <thread>

namespace {

// The three tables, used where a check must hold in every language.
const LANGID kLanguages[] = {StringTable::kEnglish, StringTable::kChineseSimplified, StringTable::kChineseTraditional};

// True as soon as one character lies in U+4E00..U+9FFF; full-width punctuation such as "！" lies
// outside, so a text of punctuation alone counts as having no Han.
bool hasHan(const std::wstring& text) {
  for (wchar_t c : text) {
    if (c >= 0x4E00 && c <= 0x9FFF) {
      return true;
    }
  }
  return false;
}

TEST(StringTable, EveryIdHasATextInEveryLanguage) {
  // The bound is inclusive, so kLastId itself is checked.
  for (UINT id = StringTable::kFirstId; id <= StringTable::kLastId; ++id) {
    const std::wstring english = StringTable::load(id, StringTable::kEnglish);
    EXPECT_FALSE(english.empty()) << id;
    EXPECT_FALSE(hasHan(english)) << id;
    for (LANGID chinese : {StringTable::kChineseSimplified, StringTable::kChineseTraditional}) {
      const std::wstring text = StringTable::load(id, chinese);
      // Every Chinese text is a translation, not the English one left in place;
      // the format, the line break and the "&" mnemonic survive it.
      EXPECT_TRUE(hasHan(text)) << id << " in " << std::hex << chinese;
      // These compare presence only, not counts: an English text with one "%u" and a translation
      // with two still pass.
      EXPECT_EQ(english.find(L"%u") != std::wstring::npos, text.find(L"%u") != std::wstring::npos) << id;
      EXPECT_EQ(english.find(L"\r\n") != std::wstring::npos, text.find(L"\r\n") != std::wstring::npos) << id;
      EXPECT_EQ(english.find(L'&') != std::wstring::npos, text.find(L'&') != std::wstring::npos) << id;
    }
  }
}

// The two Chinese scripts write some short words alike.
TEST(StringTable, IdenticalChineseTextsAreOnlyTheSharedWords) {
  std::vector<UINT> same;
  for (UINT id = StringTable::kFirstId; id <= StringTable::kLastId; ++id) {
    // Ids are visited in ascending order, so the expected list below must stay sorted.
    if (StringTable::load(id, StringTable::kChineseSimplified) == StringTable::load(id, StringTable::kChineseTraditional)) {
      same.push_back(id);
    }
  }
  // For example, 122 "Success" and 142 "Warning" are both in this list and in the exact rows
  // further down.
  EXPECT_EQ(same, (std::vector<UINT>{105, 115, 122, 127, 128, 132, 135, 142, 174}));
}

struct Row {
  UINT id;
  const wchar_t* english;
  const wchar_t* simplified;
  const wchar_t* traditional;
};

TEST(StringTable, TextsThatOthersRelyOnAreExact) {
  // A null simplified text means only the English text of that row is checked; the traditional
  // text is then never read.
  const Row rows[] = {
      {100, L"OLE initialization failed.  Make sure that the OLE libraries are the correct version.", nullptr, nullptr},
      {101, L"&About QZWinDialog...", L"&关于 QZWinDialog...", L"&關於 QZWinDialog..."},
      {110, L"Setting", L"设置", L"設定"},
      {111, L"Language", L"语言", L"語言"},
      {118, L"Error", L"错误", L"錯誤"},
      {122, L"Success", L"成功", L"成功"},
      {142, L"Warning", L"警告", L"警告"},
      {143, L"Please select an avaliable LED mode to write!", nullptr, nullptr},
      {149, L"Write WOL status successfully!", L"写入 WOL 状态成功！", L"寫入 WOL 狀態成功！"},
      {175, L"Initialization failed. Please check the device status!", L"初始化失败，请检查设备状态！",
       L"初始化失敗，請檢查設備狀態！"},
      {186, L"Remaining writable %u times", L"剩余可写入 %u 次", L"剩餘可寫入 %u 次"},
      {190, L"Refreh succeeded!", nullptr, nullptr},
      {200,
       L"Coarse tuning increases 1 \u2248 amplitude increases 25%\r\nFine tuning increases 1 \u2248 amplitude "
       L"increases 6%",
       nullptr, nullptr},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(StringTable::load(row.id, StringTable::kEnglish), row.english) << row.id;
    if (row.simplified != nullptr) {
      EXPECT_EQ(StringTable::load(row.id, StringTable::kChineseSimplified), row.simplified) << row.id;
      EXPECT_EQ(StringTable::load(row.id, StringTable::kChineseTraditional), row.traditional) << row.id;
    }
  }
}

TEST(StringTable, IdsOutsideTheTableGiveNothing) {
  // kLastId + 1 is the first id past the table, and 65535u is the largest 16-bit value.
  for (UINT id : {0u, 99u, StringTable::kLastId + 1, 65535u}) {
    for (LANGID language : kLanguages) {
      EXPECT_TRUE(StringTable::load(id, language).empty()) << id;
    }
  }
}

TEST(StringTable, UiLanguagesFallBackToTheNearestTable) {
  // Pairs of (UI language, expected table); the ids here not ending in 04 all expect English, and
  // those ending in 04 expect one of the Chinese tables.
  const std::pair<LANGID, LANGID> cases[] = {
      {0x0409, StringTable::kEnglish},           {0x0809, StringTable::kEnglish},
      {0x0407, StringTable::kEnglish},           {0x0411, StringTable::kEnglish},
      {0x0804, StringTable::kChineseSimplified}, {0x1004, StringTable::kChineseSimplified},
      {0x0004, StringTable::kChineseSimplified}, {0x0404, StringTable::kChineseTraditional},
      {0x0C04, StringTable::kChineseTraditional}, {0x1404, StringTable::kChineseTraditional},
  };
  for (const auto& [ui, table] : cases) {
    EXPECT_EQ(StringTable::tableLanguage(ui), table) << std::hex << ui;
  }
}

TEST(StringTable, LoadsInTheCallingThreadsLanguageOnly) {
  // Sets the language only for this thread; the worker below does not inherit it.
  SetThreadUILanguage(StringTable::kChineseTraditional);
  EXPECT_EQ(StringTable::load(118), L"錯誤");
  std::wstring fromWorker;
  // The new thread has no UI language set, so it gets English.
  std::thread([&fromWorker]() { fromWorker = StringTable::load(118); }).join();
  EXPECT_EQ(fromWorker, L"Error"); // the test environment's locale is C
  // Passing 0 clears the thread's setting, and load returns English again.
  SetThreadUILanguage(0);
  EXPECT_EQ(StringTable::load(118), L"Error");
}

// A format's text in the thread's language with its values, however long:
// a name longer than any fixed buffer comes out whole.
TEST(StringTable, FormatsInTheCallingThreadsLanguageWhole) {
  // A 600-character name must survive formatting without being truncated.
  const std::wstring name(600, L'K');
  const struct {
    LANGID language;
    std::wstring twice;
    std::wstring remaining;
  } cases[] = {
      {StringTable::kEnglish, name + L" is given more than once in the file!", L"Remaining writable 7 times"},
      {StringTable::kChineseSimplified, name + L" 在文件中出现了不止一次！", L"剩余可写入 7 次"},
      {StringTable::kChineseTraditional, name + L" 在檔案中出現了不止一次！", L"剩餘可寫入 7 次"},
  };
  for (const auto& c : cases) {
    // Each case switches the calling thread's language before formatting, so one format id gives
    // three different texts.
    SetThreadUILanguage(c.language);
    EXPECT_EQ(StringTable::format(IDS_NAME_GIVEN_TWICE, name.c_str()), c.twice);
    EXPECT_EQ(StringTable::format(IDS_REMAINING_WRITES, 7u), c.remaining);
  }
  SetThreadUILanguage(0);
}

} // namespace
