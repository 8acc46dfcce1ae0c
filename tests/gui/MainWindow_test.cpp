/*
 * Exercises the main window through TestMainWindow with GoogleTest and Qt's test helpers. Each
 * test writes a configuration into a temporary simulated root, builds a window for a device index,
 * calls OnInitDialog and often show. It then checks tabs, page classes and geometry, lazy page
 * building, the header and logo, size limits, scrolling, language switching, key handling,
 * closing, workers and the about box. The fixture's fake device catalog, recording message box
 * service and language guard sit under every window. The window's events and per-page logs record
 * what each page went through. Pages exist only after OnInitDialog, and checks on laid-out
 * geometry need show plus a zero wait so queued layout runs first.
 */
#include "CAboutDlg.h"
#include "CDialogRegDump.h"
#include "FakeDeviceCatalog.h"
#include "GuiTestSupport.h"
#include "KoraUtility.h"
#include "RecordingMessageBoxService.h"
#include "ScopedEnv.h"
#include "StringTable.h"
#include "TempSimRoot.h"

#include <QAction>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <future>
#include <string>
#include <gtest/gtest.h>

namespace {

class MainWindowTest : public ::testing::Test {
protected:
  // Writes the text as a configuration file under the temporary root and returns its path, which
  // the TestMainWindow constructor takes.
  std::filesystem::path config(const std::string& text) { return writeConfig(m_root.path(), text); }

  // Reads labels from the tab bar in display order, so a test compares what the user sees and not
  // the window's page list.
  static std::vector<QString> tabNames(const CQZWinDialogDlg& window) {
    std::vector<QString> names;
    for (int i = 0; i < window.tabBar()->count(); ++i) {
      names.push_back(window.tabBar()->tabText(i));
    }
    return names;
  }

  // Fixture members are built before the test body and destroyed after it, so the root and fakes
  // outlive every window a test declares as a local.
  qztest::TempSimRoot m_root;
  FakeDeviceCatalog m_catalog{2};
  RecordingMessageBoxService m_boxes;
  ThreadLanguageGuard m_language;
};

TEST_F(MainWindowTest, TabsFollowTheConfigurationExactly) {
  struct Case {
    const char* file; // nullptr: no file at all
    std::vector<QString> tabs;
  };
  // Unknown names and the lower-case "efuse" are dropped and duplicates kept. Numbering stops at
  // the first gap, so tab4 after a missing tab3 is ignored. A missing file or an empty section
  // falls back to eFUSE alone, while only unknown names give no tabs.
  const Case cases[] = {
      {kAllPages, {"eFUSE", "PHY Template", "Package Counter", "Loopback Test", "LED Control"}},
      {"[TAB]\ntab1=LED Control\ntab2=eFUSE\n", {"LED Control", "eFUSE"}},
      {"[TAB]\ntab1=efuse\ntab2=Unknown\ntab3=Loopback Test\ntab4=Loopback Test\n", {"Loopback Test", "Loopback Test"}},
      {"[TAB]\ntab1=eFUSE\ntab2=LED Control\ntab4=Loopback Test\n", {"eFUSE", "LED Control"}},
      {nullptr, {"eFUSE"}},
      {"[TAB]\n", {"eFUSE"}},
      {"[TAB]\ntab1=Nothing\ntab2=efuse\n", {}},
  };
  for (const Case& c : cases) {
    // For the case without a file the path names one that is never written.
    const std::filesystem::path path = c.file != nullptr ? config(c.file) : m_root.path() / "absent.ini";
    // The first argument is the device index that deviceIndex() reports back; TRUE selects the
    // several-controllers layout with a back button, as a later test shows.
    TestMainWindow window(0, TRUE, path, false);
    window.OnInitDialog();
    EXPECT_EQ(tabNames(window), c.tabs) << (c.file ? c.file : "no file");
    // Stops this case before indexing past the page list if the counts differ.
    ASSERT_EQ(window.tabPages().size(), c.tabs.size());
    for (size_t i = 0; i < window.tabPages().size(); ++i) {
      EXPECT_EQ(window.tabPages()[i].first, c.tabs[i]);
      // isVisibleTo works without show: before any tab is chosen only the first page is visible
      // within the window.
      EXPECT_EQ(window.tabPages()[i].second->isVisibleTo(&window), i == 0) << i;
      EXPECT_EQ(window.tabPages()[i].second->deviceIndex(), 0);
    }
  }
}

TEST_F(MainWindowTest, PagesAreTheRealPageClassesSizedBelowTheTabStrip) {
  TestMainWindow window(1, TRUE, config(kAllPages), false);
  window.OnInitDialog();
  window.show();
  ASSERT_EQ(window.tabPages().size(), 5u);
  EXPECT_NE(dynamic_cast<CDialogRegDump*>(window.tabPages()[0].second), nullptr);
  // Pages fill the tab control's contents rect below a strip of kTabStripHeight. QRect's bottom is
  // inclusive, hence the +1: a bottom of 399 and a strip of 24 give a height of 376.
  const QRect inner = window.tabControl()->contentsRect();
  for (const auto& [name, page] : window.tabPages()) {
    EXPECT_EQ(page->geometry(), QRect(inner.left(), CQZWinDialogDlg::kTabStripHeight, inner.width(),
                                      inner.bottom() + 1 - CQZWinDialogDlg::kTabStripHeight))
        << name.toStdString();
    EXPECT_EQ(page->deviceIndex(), 1);
    EXPECT_EQ(page->deviceInterface(), nullptr); // the fake controllers are not bound
    // Index 1 resolves to the catalog's second controller, so the name ends in "#2".
    EXPECT_EQ(page->deviceName(), L"Kelvarine QZ6295 PCIe GbE Controller #2");
  }
  // Choosing tab 3 must hide every other page, including the first one shown at start.
  window.tabBar()->setCurrentIndex(3);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(window.tabPages()[static_cast<size_t>(i)].second->isVisible(), i == 3) << i;
  }
}

// The window shows without building pages nobody has looked at: the first
// page is built at start, each other one when its tab is first chosen, in the
// language of that moment. What a page's start changes on the controller is
// done at start for every page, in tab order.
TEST_F(MainWindowTest, OnlyTheFirstPageIsBuiltAtStartTheOthersWhenFirstShown) {
  TestMainWindow window(0, TRUE, config(kAllPages));
  window.OnInitDialog();
  window.show();
  // Every page's prepare step runs in tab order, but only eFUSE gets an init.
  EXPECT_EQ(*window.events, (std::vector<std::wstring>{L"prepare eFUSE", L"init eFUSE", L"prepare PHY Template",
                                                       L"prepare Package Counter", L"prepare Loopback Test",
                                                       L"prepare LED Control"}));
  EXPECT_EQ(window.logs[0]->languageUpdates, 1);
  for (size_t i = 1; i < window.logs.size(); ++i) {
    EXPECT_FALSE(window.logs[i]->initialised) << i;
    EXPECT_EQ(window.logs[i]->languageUpdates, 0) << i;
  }

  // Switching language while four pages are still unbuilt checks that they pick up the new
  // language when built.
  window.languageAction(CQZWinDialogDlg::kLanguageSimplified)->trigger();
  window.events->clear();
  window.tabBar()->setCurrentIndex(3);
  window.tabBar()->setCurrentIndex(0);
  window.tabBar()->setCurrentIndex(3);
  // Returning to tab 3 a second time must not build the page again.
  EXPECT_EQ(*window.events, std::vector<std::wstring>{L"init Loopback Test"});
  EXPECT_TRUE(window.tabPages()[3].second->isVisible());
  EXPECT_EQ(window.logs[3]->languageUpdates, 1);
  EXPECT_EQ(window.logs[3]->lastText, QString::fromUtf8("刷新"));
  // The first page counts its build-time update plus the switch.
  EXPECT_EQ(window.logs[0]->languageUpdates, 2);
  EXPECT_FALSE(window.logs[1]->initialised);
}

TEST_F(MainWindowTest, APageForAnIndexTheManagerLacksStillWorks) {
  // Index 7 has no controller in the fake catalog, so the page gets an empty name and the header
  // keeps only its fixed labels.
  TestMainWindow window(7, TRUE, config("[TAB]\ntab1=eFUSE\ntab2=LED Control\n"), false);
  window.OnInitDialog();
  window.show();
  window.tabBar()->setCurrentIndex(1);
  EXPECT_TRUE(window.tabPages()[1].second->isVisible());
  EXPECT_TRUE(window.tabPages()[1].second->deviceName().empty());
  EXPECT_EQ(window.deviceHeader()->text(), QString(" \n Driver Version=\n \n "));
}

TEST_F(MainWindowTest, ConstructionWritesItsDebugLine) {
  const std::filesystem::path log = m_root.path() / "debug.log";
  {
    qztest::ScopedEnv debugLog("QZ6295_DEBUG_LOG", log.c_str());
    TestMainWindow window(0, TRUE, config(kAllPages));
  }
  std::ifstream in(log);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "[Kelvarine] [CQZWinDialogDlg] [CQZWinDialogDlg] start.");
}

TEST_F(MainWindowTest, HeaderShowsTheControllerAndTheLogoComesFromTheWorkingDirectory) {
  // The working directory is process-wide, so it is restored at the end to keep later tests
  // independent.
  const QString previous = QDir::currentPath();
  QDir::setCurrent(QString::fromStdString(m_root.path().string())); // no res/ here
  {
    TestMainWindow window(1, TRUE, config(kAllPages));
    window.OnInitDialog();
    EXPECT_EQ(window.deviceHeader()->text().toStdWString(),
              L" Kelvarine QZ6295 PCIe GbE Controller #2\n Driver Version=1.0.3.11\n PCI bus 4, device 0, function "
              L"0\n PCI\\VEN_C4E7&DEV_6295&SUBSYS_6295C4E7&REV_01");
    EXPECT_TRUE(window.logo()->pixmap().isNull()); // no picture, and no message
  }
  // The build directory is where the logo picture is found; the root above lacks it.
  QDir::setCurrent(QStringLiteral(QZ_BIN_DIR));
  {
    TestMainWindow window(1, TRUE, config(kAllPages));
    window.OnInitDialog();
    EXPECT_FALSE(window.logo()->pixmap().isNull());
  }
  QDir::setCurrent(previous);
  // Neither a missing nor a found logo may raise a message box.
  EXPECT_TRUE(m_boxes.boxes().empty());
}

TEST_F(MainWindowTest, ASingleControllerHasNoBackButtonAndAWiderHeader) {
  TestMainWindow several(0, TRUE, config(kAllPages));
  several.OnInitDialog();
  several.show();
  // The header of the several-controllers window is the reference for the single one.
  const QRect header = several.deviceHeader()->geometry();
  EXPECT_TRUE(several.backButton()->isVisible());
  EXPECT_FALSE(several.backButton()->icon().isNull());

  TestMainWindow single(0, FALSE, config(kAllPages));
  single.OnInitDialog();
  single.show();
  EXPECT_FALSE(single.backButton()->isVisible());
  const int back = single.backButton()->width();
  // As tall as the back button, or as its lines need in this platform's font.
  const int height = std::max(single.backButton()->height(), single.deviceHeader()->sizeHint().height());
  // It grows to the left only: its right edge stays where it was, clear of the logo.
  const int left = header.x() - 3 - back;
  // Worked example: header at x 60, width 300, back button 40 wide gives left 17 and width 60 +
  // 300 - 17 = 343.
  EXPECT_EQ(single.deviceHeader()->geometry(), QRect(left, header.y(), header.x() + header.width() - left, height));
}

TEST_F(MainWindowTest, SizeLimitsFollowTheDpiRule) {
  TestMainWindow window(0, TRUE, config(kAllPages));
  window.OnInitDialog();
  const QScreen* screen = window.screen();
  ASSERT_NE(screen, nullptr);
  // The window takes its limits from the same helper, fed with its own screen's values.
  EXPECT_EQ(window.maximumSize(), CQZWinDialogDlg::maximumSizeFor(screen->logicalDotsPerInchX(),
                                                                   screen->logicalDotsPerInchY(),
                                                                   screen->devicePixelRatio()));
  // At 96 DPI, and on a 125 % display (the scaled run of this test), which is 120 DPI.
  if (screen->logicalDotsPerInchX() == 96 && screen->devicePixelRatio() == 1.0) {
    EXPECT_EQ(window.maximumSize(), QSize(1226, 989));
    EXPECT_EQ(window.minimumSize(), QSize(480, 480));
  }
  if (screen->logicalDotsPerInchX() == 96 && screen->devicePixelRatio() == 1.25) {
    // 1531 x 1236 physical pixels: Qt scales 1226 back to 1533, past the rule's 1532.
    EXPECT_EQ(window.maximumSize(), QSize(1225, 989));
    EXPECT_EQ(window.minimumSize(), QSize(384, 384));
  }
  // Under a 1.25 scale factor the screen must report that ratio, or the scaled run tested nothing
  // different.
  if (const char* scale = std::getenv("QT_SCALE_FACTOR"); scale != nullptr && std::string(scale) == "1.25") {
    EXPECT_EQ(screen->devicePixelRatio(), 1.25);
  }
  EXPECT_EQ(CQZWinDialogDlg::maximumSizeFor(96, 96, 1.0), QSize(1226, 989));
  EXPECT_EQ(CQZWinDialogDlg::maximumSizeFor(120, 120, 1.0), QSize(1532, 1236));
  // 110 DPI yields the 96 DPI size, not something in between.
  EXPECT_EQ(CQZWinDialogDlg::maximumSizeFor(110, 110, 1.0), QSize(1226, 989));
  // A 125 % display reaches the same physical size as a 120 DPI one.
  EXPECT_EQ(CQZWinDialogDlg::maximumSizeFor(96, 96, 1.25), QSize(1225, 989));
  // 480 / 1.25 = 384, matching the 125 % minimum checked above.
  EXPECT_EQ(CQZWinDialogDlg::minimumSizeFor(1.25), QSize(384, 384));
}

// The template's size may be more than the screen's free area (at 125 % on a
// 1920 x 1200 screen, as CTest runs this once more): the window then opens
// within it and its scroll bars reach the rest of the content.
TEST_F(MainWindowTest, OpensWithinTheScreensFreeArea) {
  TestMainWindow window(0, TRUE, config(kAllPages));
  window.OnInitDialog();
  window.show();
  // A zero wait lets queued move, resize and layout events run before geometry is read.
  QTest::qWait(0);
  const QRect available = window.screen()->availableGeometry();
  EXPECT_TRUE(available.contains(window.frameGeometry()))
      << window.frameGeometry().width() << "x" << window.frameGeometry().height() << " on " << available.width()
      << "x" << available.height();
  // The client area is shorter when the free area could not hold the template's height.
  const bool shorter = window.clientArea()->height() < window.initialClientSize().height();
  EXPECT_EQ(window.verticalBar()->isVisible(), shorter);
  EXPECT_FALSE(window.horizontalBar()->isVisible());
  if (shorter) {
    // The last line step shows the content's bottom.
    for (int step = 0; step <= window.verticalInfo().nMax; ++step) {
      window.OnVScroll(DialogGeometry::kLineDown, 0);
    }
    EXPECT_GE(window.content()->geometry().bottom(), window.clientArea()->height() - 1);
    // Maps the tab control into client coordinates by adding the content's offset.
    const QRect tabs = window.tabControl()->geometry().translated(window.content()->pos());
    EXPECT_LE(tabs.bottom(), window.clientArea()->height() - 1);
  }
}

TEST_F(MainWindowTest, ResizingMovesTheHeaderAndLogoAndScrollsWhenSmaller) {
  TestMainWindow window(0, TRUE, config(kAllPages));
  window.OnInitDialog();
  window.show();
  QTest::qWait(0);
  const QRect header = window.deviceHeader()->geometry();
  const QRect logo = window.logo()->geometry();
  const QRect tabs = window.tabControl()->geometry();
  EXPECT_FALSE(window.verticalBar()->isVisible());
  EXPECT_FALSE(window.horizontalBar()->isVisible());

  // Narrowing by 100 shrinks the header's right edge, shifts the logo and leaves the tabs in
  // place, so content overflows sideways.
  window.resize(window.width() - 100, window.height());
  QTest::qWait(0);
  EXPECT_EQ(window.deviceHeader()->geometry(), header.adjusted(0, 0, -100, 0));
  EXPECT_EQ(window.logo()->geometry(), logo.translated(-100, 0));
  EXPECT_EQ(window.tabControl()->geometry(), tabs);
  EXPECT_TRUE(window.horizontalBar()->isVisible());
  EXPECT_FALSE(window.verticalBar()->isVisible());

  // Width is restored and height cut, swapping which bar is needed.
  window.resize(window.width() + 100, window.height() - 100);
  QTest::qWait(0);
  EXPECT_FALSE(window.horizontalBar()->isVisible());
  ASSERT_TRUE(window.verticalBar()->isVisible());
  const int initial = window.initialClientSize().height();
  const int current = window.clientArea()->height();
  const DialogGeometry::ScrollInfo info = window.verticalInfo();
  // nPage is the visible share of the initial height on a 101-position scale: 400 of 500 gives 0.8
  // × 101 = 80.8, truncated to 80.
  EXPECT_EQ(info.nPage, static_cast<int>(static_cast<double>(current) / initial * 101));
  const int range = info.nMax - info.nPage + 1;
  // Pixels per line step, negative: with initial 500, current 400, nMax 100 and nPage 80, range is
  // 21 and the step is int(-100 / 21) = -4. One line down then puts the content at y -4 and the
  // offset at 4.
  const int step = static_cast<int>((initial - current) * (-1.0 / range));
  window.OnVScroll(DialogGeometry::kLineDown, 0);
  EXPECT_EQ(window.scrollOffsetY(), -step);
  EXPECT_EQ(window.content()->y(), step);
  // The bar's own buttons drive the same steps.
  window.verticalBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(window.scrollOffsetY(), -2 * step);
  // The slider's value counts line positions, so two steps read 2.
  EXPECT_EQ(window.verticalBar()->value(), 2);
  window.OnVScroll(DialogGeometry::kLineUp, 0);
  window.OnVScroll(DialogGeometry::kLineUp, 0);
  EXPECT_EQ(window.scrollOffsetY(), 0);
  EXPECT_EQ(window.content()->y(), 0);
}

TEST_F(MainWindowTest, LanguageSwitchRenamesTheMenuTellsEveryPageAndMovesTheMark) {
  // The window starts in Traditional Chinese because it follows the thread's language.
  SetThreadUILanguage(StringTable::kChineseTraditional);
  TestMainWindow window(0, TRUE, config(kAllPages));
  window.OnInitDialog();
  ASSERT_EQ(window.logs.size(), 5u);
  // Pages are built when first shown.
  for (int i = 4; i >= 0; --i) {
    window.tabBar()->setCurrentIndex(i);
  }
  auto menuTexts = [&window]() {
    return std::make_pair(window.settingMenu()->menuAction()->text(), window.languageMenu()->menuAction()->text());
  };
  // Start: the thread's language; the mark goes by the primary language.
  EXPECT_EQ(menuTexts(), std::make_pair(QString::fromUtf8("設定"), QString::fromUtf8("語言")));
  EXPECT_TRUE(window.languageAction(CQZWinDialogDlg::kLanguageSimplified)->isChecked());
  for (const auto& log : window.logs) {
    EXPECT_TRUE(log->initialised);
    EXPECT_EQ(log->languageUpdates, 1);
    EXPECT_EQ(log->lastText, QString::fromUtf8("重新整理"));
  }
  const QString about = window.aboutAction()->text();
  EXPECT_EQ(about, QString::fromUtf8("&關於 QZWinDialog..."));

  struct Step {
    UINT item;
    const char* setting;
    const char* language;
    const char* pageText;
    const char* qtTranslation; // Qt's own texts (none: English)
  };
  // Cycles through every language and back to English, so a Chinese Qt translation must also be
  // removed again.
  const Step steps[] = {
      {CQZWinDialogDlg::kLanguageEnglish, "Setting", "Language", "Refresh", nullptr},
      {CQZWinDialogDlg::kLanguageSimplified, "设置", "语言", "刷新", "qtbase_zh_CN"},
      {CQZWinDialogDlg::kLanguageTraditional, "設定", "語言", "重新整理", "qtbase_zh_TW"},
      {CQZWinDialogDlg::kLanguageEnglish, "Setting", "Language", "Refresh", nullptr},
  };
  // Qt's own texts (an edit field's context menu) follow the chosen language
  // at once, before any message box was shown.
  const auto qtUndo = [](const char* translation) {
    QTranslator qt;
    if (translation == nullptr) {
      return QStringLiteral("&Undo");
    }
    EXPECT_TRUE(qt.load(QString::fromLatin1(translation), QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    return qt.translate("QLineEdit", "&Undo");
  };
  // Every page starts with the one update it got when built.
  int updates = 1;
  for (const Step& step : steps) {
    window.languageAction(step.item)->trigger();
    ++updates;
    EXPECT_EQ(menuTexts(), std::make_pair(QString::fromUtf8(step.setting), QString::fromUtf8(step.language)));
    EXPECT_TRUE(window.languageAction(step.item)->isChecked());
    EXPECT_EQ(QCoreApplication::translate("QLineEdit", "&Undo"), qtUndo(step.qtTranslation)) << step.setting;
    // Keeps the comparison meaningful: a missing catalogue would make both sides plain "&Undo".
    EXPECT_TRUE(step.qtTranslation == nullptr || qtUndo(step.qtTranslation) != QStringLiteral("&Undo"));
    EXPECT_TRUE(m_boxes.boxes().empty());
    for (const auto& log : window.logs) {
      EXPECT_EQ(log->languageUpdates, updates);
      EXPECT_EQ(log->lastText, QString::fromUtf8(step.pageText));
    }
    // Fixed: the language items, the window caption, the tab names, the About item.
    EXPECT_EQ(window.languageAction(CQZWinDialogDlg::kLanguageSimplified)->text(), QString::fromUtf8("简体中文"));
    EXPECT_EQ(window.languageAction(CQZWinDialogDlg::kLanguageTraditional)->text(), QString::fromUtf8("繁體中文"));
    EXPECT_EQ(window.windowTitle(), QString("Kelvarine Netvise"));
    EXPECT_EQ(window.tabBar()->tabText(0), QString("eFUSE"));
    EXPECT_EQ(window.aboutAction()->text(), about);
  }
  // An id of the range without an item of its own means English.
  window.OnMenuLanguage(32780);
  EXPECT_TRUE(window.languageAction(CQZWinDialogDlg::kLanguageEnglish)->isChecked());
  // Choosing a language also sets the thread's UI language.
  EXPECT_EQ(GetThreadUILanguage(), StringTable::kEnglish);
}

TEST_F(MainWindowTest, TheChosenLanguageHoldsForTheNextWindowWhoseMarkFollowsTheRule) {
  {
    TestMainWindow first(0, TRUE, config(kAllPages));
    first.OnInitDialog();
    // The first window is destroyed at the scope's end; only the chosen language carries over.
    first.languageAction(CQZWinDialogDlg::kLanguageTraditional)->trigger();
  }
  TestMainWindow second(1, TRUE, config(kAllPages));
  second.OnInitDialog();
  EXPECT_EQ(second.settingMenu()->menuAction()->text(), QString::fromUtf8("設定"));
  EXPECT_TRUE(second.languageAction(CQZWinDialogDlg::kLanguageSimplified)->isChecked());
  // The second window's first page is built in Traditional Chinese.
  EXPECT_EQ(second.logs[0]->lastText, QString::fromUtf8("重新整理"));
}

TEST_F(MainWindowTest, EnterAndEscapeNeverCloseTheWindow) {
  TestMainWindow window(0, TRUE, config(kAllPages));
  window.OnInitDialog();
  window.show();
  QTest::qWait(0);
  // Keys go to the window, the tab bar and a page, since a QDialog treats Return and Enter as its
  // default button and Escape as reject.
  for (QWidget* target : {static_cast<QWidget*>(&window), static_cast<QWidget*>(window.tabBar()),
                          static_cast<QWidget*>(window.tabPages()[0].second)}) {
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
      QTest::keyClick(target, key);
      EXPECT_TRUE(window.isVisible()) << key;
      EXPECT_TRUE(window.tabPages()[0].second->isVisible()) << key << " to " << target->metaObject()->className();
    }
  }
  // Result 0 shows that no accept or reject happened.
  EXPECT_EQ(window.result(), 0);
}

TEST_F(MainWindowTest, ClosingAsksOnlyTheSelectedPageAndBackNeverAsks) {
  TestMainWindow window(0, TRUE, config(kAllPages));
  window.OnInitDialog();
  window.show();
  // A page that refuses to exit vetoes closing only while it is selected.
  window.logs[4]->canExit = false;
  window.tabBar()->setCurrentIndex(4);
  window.close();
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(window.logs[4]->destroyed);

  // With a page that allows exiting selected, the close goes through even though page 4 still
  // refuses.
  window.tabBar()->setCurrentIndex(1);
  window.close();
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(window.result(), IDCANCEL);
  // Closing frees the pages.
  for (const auto& log : window.logs) {
    EXPECT_TRUE(log->destroyed);
  }

  TestMainWindow back(0, TRUE, config(kAllPages));
  back.OnInitDialog();
  back.show();
  // The back button ignores the first page's refusal and ends with IDOK.
  back.logs[0]->canExit = false;
  QTest::mouseClick(back.backButton(), Qt::LeftButton);
  EXPECT_FALSE(back.isVisible());
  EXPECT_EQ(back.result(), IDOK);
}

TEST_F(MainWindowTest, AWindowWithoutPagesClosesWithoutAsking) {
  TestMainWindow window(0, TRUE, config("[TAB]\ntab1=Nothing\n"));
  window.OnInitDialog();
  window.show();
  // Resizing with no pages must not fail before the close.
  window.resize(600, 600);
  window.close();
  EXPECT_EQ(window.result(), IDCANCEL);
}

// A worker's result reaches the page on the GUI thread; closing waits for it
// with the event loop running and frees the page only afterwards.
TEST_F(MainWindowTest, ClosingWaitsForPageWorkersWhoseResultsStillArrive) {
  TestMainWindow window(0, TRUE, config("[TAB]\ntab1=eFUSE\n"));
  window.OnInitDialog();
  window.show();
  // Switching to Simplified lets the box text show which language it was shown in.
  window.languageAction(CQZWinDialogDlg::kLanguageSimplified)->trigger();
  CDialogBaseTab* page = window.tabPages()[0].second;
  const std::shared_ptr<PageLog> log = window.logs[0];

  // The worker blocks on this future until the timer releases it, which happens only after close
  // has begun.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::thread::id workerThread;
  bool resultSeenAlive = false;
  // The worker posts its result to the page and asks for a message box from its own thread.
  ASSERT_TRUE(page->StartWorker([&, page]() {
    workerThread = std::this_thread::get_id();
    released.wait();
    page->PostToPage([&]() { resultSeenAlive = !log->destroyed; });
    showMessageById(page, IDS_SUCCESS, IDS_OPERATION_SUCCEEDED, MB_ICONINFORMATION);
  }));
  EXPECT_TRUE(page->HasRunningWorkers());
  // The release fires only if close runs the event loop while it waits; otherwise the worker never
  // ends.
  QTimer::singleShot(20, [&release]() { release.set_value(); });
  window.close();
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(log->destroyed);
  EXPECT_TRUE(resultSeenAlive);
  EXPECT_NE(workerThread, std::this_thread::get_id());
  const auto boxes = m_boxes.boxes();
  ASSERT_EQ(boxes.size(), 1u);
  // Shown by the GUI thread, in the language the user chose there.
  EXPECT_EQ(boxes[0].thread, std::this_thread::get_id());
  EXPECT_EQ(boxes[0].caption, L"成功");
  EXPECT_EQ(boxes[0].text, L"操作成功！");
  EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_ICONINFORMATION));
}

TEST_F(MainWindowTest, AboutBoxShowsTheVersionOnceEachTime) {
  std::wstring version;
  // The expected line carries the version only when getProductVersion returns 0.
  const bool hasVersion = getProductVersion(version) == 0;
  const QString expected = QString("Kelvarine Netvise Version ") + (hasVersion ? QString::fromStdWString(version) : "");
  // Two dialogs in turn show that the version is not appended again on the second.
  for (int i = 0; i < 2; ++i) {
    CAboutDlg about;
    EXPECT_EQ(about.versionLine()->text(), expected);
    EXPECT_EQ(about.windowTitle(), QString("About Kelvarine Netvise"));
  }

  TestMainWindow window(0, TRUE, config(kAllPages));
  window.OnInitDialog();
  window.show();
  QString seen;
  bool wasModal = false;
  // The zero timer fires inside the modal loop that the about action starts, reads the box and
  // accepts it so the trigger returns.
  QTimer::singleShot(0, [&]() {
    auto* box = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget());
    if (box != nullptr) {
      seen = box->versionLine()->text();
      wasModal = box->isModal();
      box->accept();
    }
  });
  window.aboutAction()->trigger();
  EXPECT_EQ(seen, expected);
  EXPECT_TRUE(wasModal);
}

} // namespace
