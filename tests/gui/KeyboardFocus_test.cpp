// The keyboard alone reaches every control of every page: Tab walks the whole
// focus chain and leaves each control for the next, tables included (whose
// cells the arrow keys walk instead), as on every dialog of the platform.
#include "CDialogBaseTab.h"
#include "DeviceCatalog.h"
#include "GuiTestSupport.h"
#include "RecordingMessageBoxService.h"
#include "TempSimRoot.h"

#include <QAbstractItemView>
#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QButtonGroup>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QTextEdit>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <gtest/gtest.h>

namespace {

class KeyboardFocus : public ::testing::TestWithParam<const char*> {
protected:
  void SetUp() override {
    std::string out;
    ASSERT_EQ(qztest::runCommand(QZ_BIN_DIR "/qzsim init --force", out, true), 0) << out;
    DeviceCatalog::current().initialize();
    m_window = std::make_unique<TestMainWindow>(0, FALSE, writeConfig(m_root.path(), kAllPages), false);
    m_window->OnInitDialog();
    m_window->show();
    m_window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    for (int tab = 0; tab < m_window->tabBar()->count(); ++tab) {
      if (m_window->tabBar()->tabText(tab) == QString::fromUtf8(GetParam())) {
        m_window->tabBar()->setCurrentIndex(tab);
        m_page = m_window->tabPages()[static_cast<size_t>(tab)].second;
      }
    }
    ASSERT_NE(m_page, nullptr);
    QTest::qWait(0);
  }

  void TearDown() override {
    m_window.reset();
    DeviceCatalog::current().release();
  }

  static bool takesTab(const QWidget* control) {
    return control->isVisible() && control->isEnabled() && (control->focusPolicy() & Qt::TabFocus) != 0 &&
           control->focusProxy() == nullptr;
  }

  // Where Tab should stop: each control, but one stop for a set of radio
  // buttons (Tab enters the set, the arrow keys choose within it).
  static const QObject* stopOf(const QWidget* control) {
    const auto* radio = qobject_cast<const QRadioButton*>(control);
    return radio != nullptr && radio->autoExclusive() ? radio->parent() : control;
  }

  std::map<const QObject*, QString> tabStops() const {
    std::map<const QObject*, QString> stops;
    for (QWidget* control : m_page->findChildren<QWidget*>()) {
      if (takesTab(control)) {
        stops[stopOf(control)] = QStringLiteral("%1 %2 at %3,%4")
                                     .arg(control->metaObject()->className(), control->objectName())
                                     .arg(control->x())
                                     .arg(control->y());
      }
    }
    return stops;
  }

  static QWidget* pressTab() {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    return QApplication::focusWidget();
  }

  qztest::TempSimRoot m_root;
  RecordingMessageBoxService m_boxes;
  ThreadLanguageGuard m_language;
  std::unique_ptr<TestMainWindow> m_window;
  CDialogBaseTab* m_page = nullptr;
};

TEST_P(KeyboardFocus, TabReachesEveryControlOfThePage) {
  const std::map<const QObject*, QString> stops = tabStops();
  ASSERT_FALSE(stops.empty());
  m_window->tabBar()->setFocus(Qt::TabFocusReason);
  std::set<const QObject*> reached;
  // Twice round the window's whole chain is more than enough.
  const int presses = 2 * static_cast<int>(m_window->findChildren<QWidget*>().size());
  for (int i = 0; i < presses && reached.size() < stops.size(); ++i) {
    if (const QObject* now = stopOf(pressTab()); stops.count(now) != 0) {
      reached.insert(now);
    }
  }
  for (const auto& [stop, what] : stops) {
    EXPECT_EQ(reached.count(stop), 1u) << what.toStdString() << " never reached";
  }
}

TEST_P(KeyboardFocus, TabLeavesEveryTableAndTheArrowKeysWalkItsCells) {
  for (QAbstractItemView* table : m_page->findChildren<QAbstractItemView*>()) {
    if (!takesTab(table) || table->model() == nullptr || table->model()->rowCount() < 2) {
      continue;
    }
    table->setFocus(Qt::TabFocusReason);
    table->setCurrentIndex(table->model()->index(0, 1));
    QTest::keyClick(table, Qt::Key_Down);
    EXPECT_EQ(table->currentIndex().row(), 1);
    EXPECT_EQ(QApplication::focusWidget(), table);
    for (const Qt::KeyboardModifier modifier : {Qt::NoModifier, Qt::ShiftModifier}) {
      table->setFocus(Qt::TabFocusReason);
      QTest::keyClick(table, modifier == Qt::ShiftModifier ? Qt::Key_Backtab : Qt::Key_Tab, modifier);
      EXPECT_NE(QApplication::focusWidget(), table) << (modifier == Qt::ShiftModifier ? "Shift+Tab" : "Tab");
    }
  }
}

// As from a Windows dialog's multi-line edit: Tab and Shift+Tab move on and
// type nothing into the box.
TEST_P(KeyboardFocus, TabAndShiftTabLeaveEveryMultiLineBox) {
  const auto leaves = [](auto* box) {
    const QString before = box->toPlainText();
    for (const Qt::KeyboardModifier modifier : {Qt::NoModifier, Qt::ShiftModifier}) {
      box->setFocus(Qt::TabFocusReason);
      QTest::keyClick(box, modifier == Qt::ShiftModifier ? Qt::Key_Backtab : Qt::Key_Tab, modifier);
      EXPECT_NE(QApplication::focusWidget(), box) << (modifier == Qt::ShiftModifier ? "Shift+Tab" : "Tab");
      EXPECT_EQ(box->toPlainText(), before);
    }
  };
  for (QPlainTextEdit* box : m_page->findChildren<QPlainTextEdit*>()) {
    if (takesTab(box)) {
      leaves(box);
    }
  }
  for (QTextEdit* box : m_page->findChildren<QTextEdit*>()) {
    if (takesTab(box)) {
      leaves(box);
    }
  }
}

// The radio buttons that exclude each other: those of one button group, or
// the automatic ones beside each other outside any group; in Tab order.
std::vector<std::vector<QRadioButton*>> radioSets(const QWidget* page) {
  std::map<const QObject*, std::vector<QRadioButton*>> sets;
  for (QRadioButton* radio : page->findChildren<QRadioButton*>()) {
    const QObject* set = radio->group() != nullptr ? static_cast<const QObject*>(radio->group()) : radio->parent();
    sets[set].push_back(radio);
  }
  std::vector<std::vector<QRadioButton*>> result;
  for (auto& [set, radios] : sets) {
    result.push_back(std::move(radios));
  }
  return result;
}

// The next control from `from` that Tab (or Shift+Tab) stops at outside set.
QWidget* nextStopOutside(QWidget* from, const std::vector<QRadioButton*>& set, bool forward) {
  for (QWidget* w = forward ? from->nextInFocusChain() : from->previousInFocusChain(); w != from;
       w = forward ? w->nextInFocusChain() : w->previousInFocusChain()) {
    if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) != 0 && w->focusProxy() == nullptr &&
        std::find(set.begin(), set.end(), w) == set.end()) {
      return w;
    }
  }
  return nullptr;
}

std::string nameOf(const QWidget* control) {
  if (control == nullptr) {
    return "nothing";
  }
  const auto* button = qobject_cast<const QAbstractButton*>(control);
  return std::string(control->metaObject()->className()) + " #" + control->objectName().toStdString() +
         (button != nullptr ? " \"" + button->text().toStdString() + "\"" : std::string());
}

// As on a Windows dialog, Tab and Shift+Tab enter a set of radio buttons at
// the checked one, whichever it is and whichever had the focus before, and
// the next Tab leaves the set: first as the page opens, then with each
// button checked in turn, as a refresh checks it.
TEST_P(KeyboardFocus, TabEntersEveryRadioSetAtItsCheckedRadio) {
  for (const std::vector<QRadioButton*>& set : radioSets(m_page)) {
    std::vector<QRadioButton*> checks{nullptr};
    checks.insert(checks.end(), set.begin(), set.end());
    for (QRadioButton* check : checks) {
      if (check != nullptr) {
        check->setChecked(true);
        QTest::qWait(0);
      }
      const auto checked = std::find_if(set.begin(), set.end(), [](const QRadioButton* r) { return r->isChecked(); });
      if (checked == set.end() || !(*checked)->isVisible() || !(*checked)->isEnabled()) {
        continue;
      }
      QWidget* radio = *checked;
      QWidget* before = nextStopOutside(set.front(), set, false);
      QWidget* after = nextStopOutside(set.back(), set, true);
      ASSERT_NE(before, nullptr);
      ASSERT_NE(after, nullptr);
      SCOPED_TRACE(nameOf(radio) + (check == nullptr ? " checked as the page opened" : " checked"));
      before->setFocus(Qt::TabFocusReason);
      EXPECT_EQ(nameOf(pressTab()), nameOf(radio)) << "Tab into the set";
      EXPECT_EQ(nameOf(pressTab()), nameOf(after)) << "Tab out of the set";
      after->setFocus(Qt::BacktabFocusReason);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
      EXPECT_EQ(nameOf(QApplication::focusWidget()), nameOf(radio)) << "Shift+Tab into the set";
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
      EXPECT_EQ(nameOf(QApplication::focusWidget()), nameOf(before)) << "Shift+Tab out of the set";
    }
  }
}

// Nothing checked in a set, as the Remote Loopback speeds are when the page
// opens: exclusion is lifted for a moment, as a page clears a set.
void clearChecks(const std::vector<QRadioButton*>& set) {
  for (QRadioButton* radio : set) {
    QButtonGroup* group = radio->group();
    const bool exclusive = group != nullptr ? group->exclusive() : radio->autoExclusive();
    group != nullptr ? group->setExclusive(false) : radio->setAutoExclusive(false);
    radio->setChecked(false);
    group != nullptr ? group->setExclusive(exclusive) : radio->setAutoExclusive(exclusive);
  }
}

// As the automatic radio buttons of a Windows dialog: the arrow key that
// moves the focus from a button of a set to another checks that one, in a set
// with nothing checked too (where Qt moved the focus only). From each button
// in turn, with nothing checked; the first arrow that moves the focus counts.
TEST_P(KeyboardFocus, AnArrowKeyChecksTheRadioItMovesTo) {
  const auto usable = [](const QRadioButton* radio) { return radio->isVisible() && radio->isEnabled(); };
  for (const std::vector<QRadioButton*>& set : radioSets(m_page)) {
    if (std::count_if(set.begin(), set.end(), usable) < 2) {
      continue;
    }
    for (QRadioButton* from : set) {
      if (!usable(from)) {
        continue;
      }
      clearChecks(set);
      from->setFocus(Qt::TabFocusReason);
      ASSERT_EQ(QApplication::focusWidget(), from) << nameOf(from);
      QWidget* to = from;
      for (const Qt::Key arrow : {Qt::Key_Down, Qt::Key_Right, Qt::Key_Up, Qt::Key_Left}) {
        QTest::keyClick(from, arrow);
        to = QApplication::focusWidget();
        if (to != from) {
          break;
        }
      }
      ASSERT_NE(std::find(set.begin(), set.end(), to), set.end())
          << "the arrows left " << nameOf(from) << "'s set for " << nameOf(to);
      ASSERT_NE(to, from) << "no arrow moves the focus from " << nameOf(from);
      EXPECT_TRUE(static_cast<QRadioButton*>(to)->isChecked()) << nameOf(from) << " to " << nameOf(to);
      EXPECT_FALSE(from->isChecked()) << nameOf(from) << " to " << nameOf(to);
      QTest::qWait(0);
    }
  }
}

// The ring of pixels along a control's edges, where a text box draws its frame.
QImage frameRing(QWidget* control) {
  QImage image = control->grab().toImage();
  const int ring = static_cast<int>(std::ceil(2 * control->devicePixelRatioF()));
  for (int y = ring; y < image.height() - ring; ++y) {
    for (int x = ring; x < image.width() - ring; ++x) {
      image.setPixel(x, y, 0);
    }
  }
  return image;
}

// Every text box the user can type into, one line or many, shows on its frame
// that it has the focus (the caret alone, blinking, is easily missed).
TEST_P(KeyboardFocus, EveryTextBoxShowsTheFocusOnItsFrame) {
  std::vector<QWidget*> boxes;
  for (QWidget* control : m_page->findChildren<QWidget*>()) {
    const auto* line = qobject_cast<const QLineEdit*>(control);
    const auto* lines = qobject_cast<const QPlainTextEdit*>(control);
    if (takesTab(control) && ((line != nullptr && !line->isReadOnly() && line->parentWidget() == m_page) ||
                              (lines != nullptr && !lines->isReadOnly()))) {
      boxes.push_back(control);
    }
  }
  for (QWidget* box : boxes) {
    m_window->tabBar()->setFocus(Qt::TabFocusReason);
    const QImage unfocused = frameRing(box);
    box->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), box);
    EXPECT_NE(frameRing(box), unfocused) << nameOf(box);
  }
}

// In a window made smaller than its pages, with scroll bars: wherever Tab
// puts the focus on the page, that control is in view; one larger than the
// view (the PHY Template log at 150 %) from its top left corner, where its
// frame, its first characters and its caret are.
TEST_P(KeyboardFocus, TheFocusedControlIsBroughtIntoView) {
  m_window->resize(m_window->minimumSize());
  QTest::qWait(0);
  ASSERT_TRUE(m_window->verticalBar()->isVisible() || m_window->horizontalBar()->isVisible());
  const QWidget* viewport = m_window->clientArea();
  m_window->tabBar()->setFocus(Qt::TabFocusReason);
  const int presses = 2 * static_cast<int>(tabStops().size()) + 10;
  for (int i = 0; i < presses; ++i) {
    const QWidget* now = pressTab();
    if (now == nullptr || !m_page->isAncestorOf(now)) {
      continue;
    }
    const QRect place(now->mapTo(viewport, QPoint(0, 0)), now->size());
    const QRect shown = place.intersected(viewport->rect());
    const std::string what = std::string(now->metaObject()->className()) + " at " + std::to_string(place.x()) + "," +
                             std::to_string(place.y()) + " after " + std::to_string(i + 1) + " Tab";
    EXPECT_EQ(shown.topLeft(), place.topLeft()) << what;
    EXPECT_TRUE(shown.right() == place.right() || shown.right() == viewport->rect().right()) << what;
    EXPECT_TRUE(shown.bottom() == place.bottom() || shown.bottom() == viewport->rect().bottom()) << what;
    if (const auto* box = qobject_cast<const QPlainTextEdit*>(now)) {
      const QRect caret(box->viewport()->mapTo(viewport, box->cursorRect().topLeft()), box->cursorRect().size());
      EXPECT_TRUE(viewport->rect().contains(caret)) << "the caret of " << what;
    }
  }
}

// Tab after the page's last control, with the window scrolled to that
// control, puts the focus on the tab bar: its focused tab comes into view, and
// so does each tab that Right and Left go to from there.
TEST_P(KeyboardFocus, TheTabBarIsBroughtIntoView) {
  m_window->resize(m_window->minimumSize());
  QTest::qWait(0);
  ASSERT_TRUE(m_window->horizontalBar()->isVisible());
  QTabBar* tabs = m_window->tabBar();
  const QWidget* viewport = m_window->clientArea();
  const auto expectTabInView = [&](const char* after) {
    ASSERT_EQ(QApplication::focusWidget(), tabs) << after;
    const QRect tab = tabs->tabRect(tabs->currentIndex());
    const QRect place(tabs->mapTo(viewport, tab.topLeft()), tab.size());
    EXPECT_TRUE(viewport->rect().contains(place))
        << "tab " << tabs->currentIndex() << " at " << place.x() << "," << place.y() << " after " << after;
  };
  // The control farthest right and down, then on with Tab to the tab bar.
  std::vector<QWidget*> stops;
  for (QWidget* control : m_page->findChildren<QWidget*>()) {
    if (takesTab(control)) {
      stops.push_back(control);
    }
  }
  ASSERT_FALSE(stops.empty());
  const auto farthest = std::max_element(stops.begin(), stops.end(), [this](QWidget* a, QWidget* b) {
    const QPoint pa = a->mapTo(m_page, QPoint(a->width(), a->height()));
    const QPoint pb = b->mapTo(m_page, QPoint(b->width(), b->height()));
    return pa.x() + pa.y() < pb.x() + pb.y();
  });
  (*farthest)->setFocus(Qt::TabFocusReason);
  ASSERT_GT(m_window->horizontalBar()->value(), 0);
  const int presses = 2 * static_cast<int>(m_window->findChildren<QWidget*>().size());
  for (int i = 0; i < presses && QApplication::focusWidget() != tabs; ++i) {
    pressTab();
  }
  expectTabInView("Tab");
  // As far right as the tabs go and back, past the page first shown.
  for (int i = 0; i < tabs->count(); ++i) {
    QTest::keyClick(tabs, Qt::Key_Right);
    expectTabInView("Right");
  }
  for (int i = 0; i < tabs->count(); ++i) {
    QTest::keyClick(tabs, Qt::Key_Left);
    expectTabInView("Left");
  }
}

INSTANTIATE_TEST_SUITE_P(EveryPage, KeyboardFocus,
                         ::testing::Values("eFUSE", "PHY Template", "Package Counter", "Loopback Test", "LED Control"),
                         [](const auto& info) {
                           std::string name = info.param;
                           std::erase(name, ' ');
                           return name;
                         });

} // namespace
