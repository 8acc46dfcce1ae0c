// What a user sees in each language: every label, button, check box, radio
// button and group title of every window shows its whole text, no control
// touches or covers another, every control lies inside its group and its
// window, and every menu of the main window's menu bar is on the bar (not
// behind its extension button). The main window reaches each language through
// its language menu, from another language, as a user switches. CTest runs
// these once more at a scale of 1.25, where fonts round otherwise.
#include "CAboutDlg.h"
#include "CDialogBaseTab.h"
#include "CDialogDeviceList.h"
#include "CDialogPHYTemplateCalibration.h"
#include "DeviceCatalog.h"
#include "GuiTestSupport.h"
#include "RecordingMessageBoxService.h"
#include "StringTable.h"
#include "TempSimRoot.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include "SpinButtonControl.h"
#include <functional>
#include <memory>
#include <gtest/gtest.h>

namespace {

// What the style gives a push button's text: its contents rectangle, where the
// text is drawn centred and cut at the edges, less the style's button margin,
// which keeps a text off the button's edges (a text that fills its button
// edge to edge looks cut).
bool pushButtonShowsText(const QPushButton* button) {
  QStyleOptionButton option;
  option.initFrom(button);
  if (button->autoDefault()) {
    option.features |= QStyleOptionButton::AutoDefaultButton;
  }
  const QRect room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
  const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, button);
  const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
  const QSize text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
  return text.width() + icon + margin <= room.width() && text.height() + margin <= room.height();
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

// ---- Controls that touch, cover or stick out ----

// What the user takes for one control: the pages and the main window's
// scrolled area are only where controls lie; a control's own parts (a list's
// scroll bars, a spin box's arrows) belong to it.
bool isControl(const QWidget* widget) {
  return qobject_cast<const QLabel*>(widget) != nullptr || qobject_cast<const QAbstractButton*>(widget) != nullptr ||
         qobject_cast<const QLineEdit*>(widget) != nullptr || qobject_cast<const QGroupBox*>(widget) != nullptr ||
         qobject_cast<const QComboBox*>(widget) != nullptr || qobject_cast<const QAbstractSpinBox*>(widget) != nullptr ||
         qobject_cast<const QAbstractScrollArea*>(widget) != nullptr || qobject_cast<const QTabBar*>(widget) != nullptr ||
         qobject_cast<const SpinButtonControl*>(widget) != nullptr;
}

// A widget inside a control other than a group box is a part of that control.
bool isPartOfControl(const QWidget* widget, const QWidget* window) {
  for (const QWidget* up = widget->parentWidget(); up != nullptr && up != window; up = up->parentWidget()) {
    if (isControl(up) && qobject_cast<const QGroupBox*>(up) == nullptr) {
      return true;
    }
  }
  return false;
}

QRect inWindow(const QWidget* control, const QWidget* window, const QRect& local) {
  return QRect(control->mapTo(window, local.topLeft()), local.size());
}

// Where a group box draws its title text (without the blanks that make room
// for a check box in front of it), in the box's coordinates.
QRect groupTitleInk(const QGroupBox* box) {
  QStyleOptionGroupBox option;
  option.initFrom(box);
  option.text = box->title();
  option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
  if (box->isCheckable()) {
    option.subControls |= QStyle::SC_GroupBoxCheckBox;
  }
  const QRect label = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
  const QString title = box->title();
  const qsizetype blanks = title.size() - QString(title).remove(QRegularExpression(QStringLiteral("^ +"))).size();
  const int indent = box->fontMetrics().horizontalAdvance(title.left(blanks));
  return label.adjusted(indent, 0, 0, 0);
}

bool showsText(const QWidget* control) {
  if (const auto* label = qobject_cast<const QLabel*>(control)) {
    return label->pixmap().isNull() && !label->text().trimmed().isEmpty() && !label->wordWrap() &&
           label->frameShape() == QFrame::NoFrame;
  }
  return (qobject_cast<const QCheckBox*>(control) != nullptr || qobject_cast<const QRadioButton*>(control) != nullptr) &&
         !static_cast<const QAbstractButton*>(control)->text().isEmpty();
}

// The part of a control that shows something: a label's text where its
// alignment puts it, a check box's or radio button's box and caption, else
// the whole control.
QRect ink(const QWidget* control) {
  if (const auto* label = qobject_cast<const QLabel*>(control)) {
    if (showsText(label)) {
      const QSize text = label->sizeHint().boundedTo(label->size());
      return QStyle::alignedRect(label->layoutDirection(), label->alignment(), text, label->rect());
    }
    return label->rect();
  }
  if (qobject_cast<const QCheckBox*>(control) != nullptr || qobject_cast<const QRadioButton*>(control) != nullptr) {
    const auto* button = static_cast<const QAbstractButton*>(control);
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const bool check = qobject_cast<const QCheckBox*>(control) != nullptr;
    QRect r = button->style()->subElementRect(check ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator,
                                             &option, button);
    if (!button->text().isEmpty()) {
      r = r.united(QRect(QPoint(0, 0), button->sizeHint().boundedTo(button->size())));
    }
    return r;
  }
  return control->rect();
}

QString describeControl(const QWidget* control) {
  QString text;
  if (const auto* label = qobject_cast<const QLabel*>(control)) {
    text = label->text();
  } else if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
    text = button->text();
  } else if (const auto* group = qobject_cast<const QGroupBox*>(control)) {
    text = group->title();
  }
  const QString id = control->objectName().isEmpty() ? QString() : QStringLiteral("#") + control->objectName();
  return QStringLiteral("%1%2 \"%3\"").arg(QString::fromLatin1(control->metaObject()->className()), id,
                                             text.simplified().left(30));
}

QString describeRect(const QRect& r) {
  return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

struct Placed {
  const QWidget* control;
  QRect whole;  // in the window's coordinates
  QRect ink;
  QRect title;  // a group box's title text, else empty
  bool group;
  bool text;  // shows a text, which must not even touch what is beside it
};

// Touching counts where a text is concerned: the pixel next to a text's
// extent belongs to it.
bool meet(const QRect& a, bool aText, const QRect& b, bool bText) {
  return (aText || bText) ? a.adjusted(-1, -1, 1, 1).intersects(b) : a.intersects(b);
}

// Where the controls of a page may lie (window coordinates): the page, and a
// page inside a frame lies within the frame's border.
QStringList misplacedPages(const QWidget* window) {
  QStringList wrong;
  for (const CDialogBaseTab* page : window->findChildren<CDialogBaseTab*>()) {
    const auto* frame = qobject_cast<const QFrame*>(page->parentWidget());
    if (!page->isVisibleTo(window) || frame == nullptr || frame->contentsRect().contains(page->geometry())) {
      continue;
    }
    wrong << QStringLiteral("page %1 on the frame's border %2").arg(describeRect(page->geometry()),
                                                                     describeRect(frame->contentsRect()));
  }
  return wrong;
}

QRect pageOf(const QWidget* control, const QWidget* window) {
  for (const QWidget* up = control->parentWidget(); up != nullptr && up != window; up = up->parentWidget()) {
    if (qobject_cast<const CDialogBaseTab*>(up) != nullptr) {
      return inWindow(up, window, up->rect());
    }
  }
  return {};
}

// Every visible control of window that covers, touches or sticks out of
// another, or lies outside area (window coordinates).
QStringList misplacedControls(const QWidget* window, const QRect& area) {
  std::vector<Placed> placed;
  for (const QWidget* control : window->findChildren<QWidget*>()) {
    if (!isControl(control) || !control->isVisibleTo(window) || isPartOfControl(control, window) ||
        control->size().isEmpty()) {
      continue;
    }
    const auto* group = qobject_cast<const QGroupBox*>(control);
    placed.push_back({control, inWindow(control, window, control->rect()), inWindow(control, window, ink(control)),
                      group != nullptr && !group->title().trimmed().isEmpty()
                          ? inWindow(control, window, groupTitleInk(group))
                          : QRect(),
                      group != nullptr, showsText(control)});
  }
  QStringList wrong = misplacedPages(window);
  for (const Placed& a : placed) {
    const QRect page = pageOf(a.control, window);
    if (!area.contains(a.whole) || (!page.isEmpty() && !page.contains(a.whole))) {
      wrong << describeControl(a.control) + QStringLiteral(" ") + describeRect(a.whole) +
                   QStringLiteral(" outside its window ") + describeRect(page.isEmpty() ? area : page);
    }
  }
  for (size_t i = 0; i < placed.size(); ++i) {
    for (size_t j = 0; j < placed.size(); ++j) {
      const Placed& a = placed[i];
      const Placed& b = placed[j];
      if (i == j) {
        continue;
      }
      const QString pair = describeControl(a.control) + QStringLiteral(" ") + describeRect(a.whole) +
                           QStringLiteral(" and ") + describeControl(b.control) + QStringLiteral(" ") +
                           describeRect(b.whole);
      if (b.group) {
        // What reaches into a group lies wholly inside it, clear of its title.
        if (a.whole.intersects(b.whole) && !b.whole.contains(a.whole) && !(a.group && a.whole.contains(b.whole))) {
          wrong << pair + QStringLiteral(": sticks out of the group");
        }
        if (!b.title.isEmpty() && meet(a.ink, true, b.title, true) && !(a.group && a.whole.contains(b.whole))) {
          wrong << pair + QStringLiteral(": covers or touches the group's title");
        }
      } else if (!a.group && i < j && meet(a.ink, a.text, b.ink, b.text)) {
        wrong << pair + QStringLiteral(": covers or touches");
      }
    }
  }
  return wrong;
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

  // area: where the window's controls may lie, in its coordinates.
  void expectControlsApart(const QWidget& window, const QRect& area, const QString& where) {
    const QStringList wrong = misplacedControls(&window, area);
    EXPECT_TRUE(wrong.isEmpty()) << where.toStdString() << ":\n  " << wrong.join(QStringLiteral("\n  ")).toStdString();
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
    // The simulation file in force, so that Cancel Simulate is on the LED page.
    const std::filesystem::path drivers = m_root.path() / "system32" / "drivers";
    std::filesystem::create_directories(drivers);
    std::ofstream(drivers / "qz6295.cfg") << "";
    // With the back button, and without it (one controller: a wider header).
    for (const BOOL multiDevice : {TRUE, FALSE}) {
      // Started in another language, switched by the menu.
      SetThreadUILanguage(language.id == StringTable::kEnglish ? StringTable::kChineseSimplified
                                                                : StringTable::kEnglish);
      TestMainWindow window(0, multiDevice, writeConfig(m_root.path(), kAllPages), false);
      window.OnInitDialog();
      showAndSettle(window);
      window.OnMenuLanguage(language.menuItem);
      for (int tab = 0; tab < window.tabBar()->count(); ++tab) {
        window.tabBar()->setCurrentIndex(tab);
        showAndSettle(window);
        const QString where = window.tabBar()->tabText(tab) + (multiDevice ? QString() : QStringLiteral(", one controller"));
        expectWholeTexts(window, where);
        // The scrolled area at its full size: the window shows it whole, or
        // scrolls to it when the screen is too small.
        const QWidget* content = window.content();
        expectControlsApart(*content, content->rect(), where);
      }
      const QStringList hidden = hiddenMenus(window.windowMenuBar());
      EXPECT_TRUE(hidden.isEmpty()) << hidden.join(QStringLiteral(", ")).toStdString();
    }
    break;
  }
  case Window::DeviceList: {
    SetThreadUILanguage(language.id);
    CDialogDeviceList list;
    list.OnInitDialog();
    showAndSettle(list);
    expectWholeTexts(list, QStringLiteral("device list"));
    expectControlsApart(list, list.rect(), QStringLiteral("device list"));
    break;
  }
  case Window::CalibrationDialog: {
    SetThreadUILanguage(language.id);
    CDialogPHYTemplateCalibration dialog(0);
    dialog.Create();
    showAndSettle(dialog);
    expectWholeTexts(dialog, QStringLiteral("calibration dialog"));
    // The scrolled area at its full size (the whole dialog where the screen
    // has room for it), and the buttons' row where it scrolls.
    expectControlsApart(*dialog.content(), dialog.content()->rect(), QStringLiteral("calibration dialog"));
    if (dialog.buttonRow()->isVisible()) {
      expectControlsApart(*dialog.buttonRow(), dialog.buttonRow()->rect(), QStringLiteral("calibration buttons"));
    }
    break;
  }
  case Window::AboutBox: {
    SetThreadUILanguage(language.id);
    CAboutDlg about;
    showAndSettle(about);
    expectWholeTexts(about, QStringLiteral("About box"));
    expectControlsApart(about, about.rect(), QStringLiteral("About box"));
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
