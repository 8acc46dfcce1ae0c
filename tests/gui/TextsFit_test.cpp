// What a user sees in each language: every label, button, check box, radio
// button and group title of every window shows its whole text, and every menu
// of the main window's menu bar is on the bar (not behind its extension
// button). The main window reaches each language through its language menu,
// from another language, as a user switches.
#include "CAboutDlg.h"
#include "CDialogDeviceList.h"
#include "CDialogPHYTemplateCalibration.h"
#include "DeviceCatalog.h"
#include "GuiTestSupport.h"
#include "RecordingMessageBoxService.h"
#include "StringTable.h"
#include "TempSimRoot.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <memory>
#include <gtest/gtest.h>

namespace {

// What the style gives a push button's text: its contents rectangle, where the
// text is drawn centred and cut at the edges.
bool pushButtonShowsText(const QPushButton* button) {
  QStyleOptionButton option;
  option.initFrom(button);
  if (button->autoDefault()) {
    option.features |= QStyleOptionButton::AutoDefaultButton;
  }
  const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
  const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
  const QSize text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
  return text.width() + icon <= room.width() && text.height() <= room.height();
}

// Empty when the control shows its whole text (or has none), else what is cut.
QString cutText(const QWidget* control) {
  const auto fits = [control](QSize hint) {
    return hint.width() <= control->width() && hint.height() <= control->height();
  };
  QString text;
  bool whole = true;
  if (const auto* label = qobject_cast<const QLabel*>(control)) {
    text = label->text();
    whole = label->wordWrap() ? label->heightForWidth(label->width()) <= label->height() : fits(label->sizeHint());
  } else if (const auto* push = qobject_cast<const QPushButton*>(control)) {
    text = push->text();
    whole = pushButtonShowsText(push);
  } else if (qobject_cast<const QCheckBox*>(control) != nullptr ||
             qobject_cast<const QRadioButton*>(control) != nullptr) {
    text = static_cast<const QAbstractButton*>(control)->text();
    whole = fits(control->sizeHint());
  } else if (const auto* group = qobject_cast<const QGroupBox*>(control)) {
    text = group->title();
    whole = group->minimumSizeHint().width() <= group->width();
  }
  if (text.isEmpty() || whole) {
    return {};
  }
  return QStringLiteral("\"%1\" (%2 x %3)").arg(text).arg(control->width()).arg(control->height());
}

// Every cut text among the controls of root; controls that are hidden now but
// shown in another state of the window (Cancel Simulate) count too.
QStringList cutTexts(const QWidget* root) {
  QStringList cut;
  for (const QWidget* control : root->findChildren<QWidget*>()) {
    if (const QString what = cutText(control); !what.isEmpty()) {
      cut << what;
    }
  }
  return cut;
}

QStringList hiddenMenus(const QMenuBar* bar) {
  QStringList hidden;
  for (QAction* menu : bar->actions()) {
    const QRect place = bar->actionGeometry(menu);
    if (place.isEmpty() || !bar->rect().contains(place)) {
      hidden << menu->text();
    }
  }
  const auto* extension = bar->findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
  if (extension != nullptr && extension->isVisible()) {
    hidden << QStringLiteral("(extension button shown)");
  }
  return hidden;
}

struct Language {
  LANGID id;
  UINT menuItem;
  const char* name;
};

const Language kLanguages[] = {
    {StringTable::kEnglish, CQZWinDialogDlg::kLanguageEnglish, "English"},
    {StringTable::kChineseSimplified, CQZWinDialogDlg::kLanguageSimplified, "SimplifiedChinese"},
    {StringTable::kChineseTraditional, CQZWinDialogDlg::kLanguageTraditional, "TraditionalChinese"},
};

enum class Window { MainWindow, DeviceList, CalibrationDialog, AboutBox };

struct Case {
  Window window;
  Language language;
};

std::string describe(const Case& c) {
  static const char* const windows[] = {"MainWindow", "DeviceList", "CalibrationDialog", "AboutBox"};
  return std::string(windows[static_cast<int>(c.window)]) + "In" + c.language.name;
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) { return describe(info.param); }

void PrintTo(const Case& c, std::ostream* out) { *out << describe(c); }

class TextsFit : public ::testing::TestWithParam<Case> {
protected:
  void SetUp() override {
    m_previousDir = QDir::currentPath();
    QDir::setCurrent(QStringLiteral(QZ_BIN_DIR)); // where res/ lies, as when Netvise is started
    DeviceCatalog::current().release();
    std::string out;
    ASSERT_EQ(qztest::runCommand(QZ_BIN_DIR "/qzsim init --controllers 2 --force", out, true), 0) << out;
    ASSERT_EQ(DeviceCatalog::current().initialize(), 0);
  }
  void TearDown() override {
    DeviceCatalog::current().release();
    QDir::setCurrent(m_previousDir);
  }

  // Shows the window and lets it lay itself out, as it is when the user sees it.
  static void showAndSettle(QWidget& window) {
    window.show();
    QTest::qWait(0);
    window.grab();
  }

  void expectWholeTexts(const QWidget& window, const QString& where) {
    const QStringList cut = cutTexts(&window);
    EXPECT_TRUE(cut.isEmpty()) << where.toStdString() << ": " << cut.join(QStringLiteral(", ")).toStdString();
  }

  qztest::TempSimRoot m_root;
  RecordingMessageBoxService m_boxes;
  ThreadLanguageGuard m_languageGuard;
  QString m_previousDir;
};

TEST_P(TextsFit, EveryTextIsWholeAndEveryMenuOnTheBar) {
  const Language& language = GetParam().language;
  switch (GetParam().window) {
  case Window::MainWindow: {
    // Started in another language, switched by the menu.
    SetThreadUILanguage(language.id == StringTable::kEnglish ? StringTable::kChineseSimplified
                                                              : StringTable::kEnglish);
    // The simulation file in force, so that Cancel Simulate is on the LED page.
    const std::filesystem::path drivers = m_root.path() / "system32" / "drivers";
    std::filesystem::create_directories(drivers);
    std::ofstream(drivers / "qz6295.cfg") << "";
    TestMainWindow window(0, TRUE, writeConfig(m_root.path(), kAllPages), false);
    window.OnInitDialog();
    showAndSettle(window);
    window.OnMenuLanguage(language.menuItem);
    for (int tab = 0; tab < window.tabBar()->count(); ++tab) {
      window.tabBar()->setCurrentIndex(tab);
      showAndSettle(window);
      expectWholeTexts(window, window.tabBar()->tabText(tab));
    }
    const QStringList hidden = hiddenMenus(window.windowMenuBar());
    EXPECT_TRUE(hidden.isEmpty()) << hidden.join(QStringLiteral(", ")).toStdString();
    break;
  }
  case Window::DeviceList: {
    SetThreadUILanguage(language.id);
    CDialogDeviceList list;
    list.OnInitDialog();
    showAndSettle(list);
    expectWholeTexts(list, QStringLiteral("device list"));
    break;
  }
  case Window::CalibrationDialog: {
    SetThreadUILanguage(language.id);
    CDialogPHYTemplateCalibration dialog(0);
    dialog.Create();
    showAndSettle(dialog);
    expectWholeTexts(dialog, QStringLiteral("calibration dialog"));
    break;
  }
  case Window::AboutBox: {
    SetThreadUILanguage(language.id);
    CAboutDlg about;
    showAndSettle(about);
    expectWholeTexts(about, QStringLiteral("About box"));
    break;
  }
  }
}

std::vector<Case> allCases() {
  std::vector<Case> cases;
  for (Window window : {Window::MainWindow, Window::DeviceList, Window::CalibrationDialog, Window::AboutBox}) {
    for (const Language& language : kLanguages) {
      cases.push_back({window, language});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryWindow, TextsFit, ::testing::ValuesIn(allCases()), caseName);

} // namespace
