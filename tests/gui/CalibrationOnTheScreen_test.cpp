// The calibration dialog on the screen it opens on, in each language: within
// the screen's free area, its buttons in view and answering clicks, and Tab
// bringing every control it stops at into view. CTest runs it once more on
// screens smaller than the dialog's template: at 150 % on a 1920 x 1080 screen
// and at 125 % on a 1366 x 768 one. The dialog as it opened there is drawn
// into the screenshots folder.
#include "CDialogPHYTemplateCalibration.h"
#include "PhyPageFixture.h"
#include "StringTable.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <ostream>

namespace {

using Dialog = CDialogPHYTemplateCalibration;

struct Language {
  LANGID id;
  const char* tag;
};

void PrintTo(const Language& language, std::ostream* out) { *out << language.tag; }

class CalibrationOnTheScreen : public PhyPageTest, public ::testing::WithParamInterface<Language> {
protected:
  void SetUp() override {
    PhyPageTest::SetUp();
    m_previousDir = QDir::currentPath();
    QDir::setCurrent(QStringLiteral(QZ_BIN_DIR)); // where res/ lies, as when Netvise is started
    SetThreadUILanguage(GetParam().id);
    m_dialog = std::make_unique<Dialog>(0);
    m_dialog->Create();
    m_dialog->show();
    m_dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_dialog.get()));
  }
  void TearDown() override {
    m_dialog.reset();
    QDir::setCurrent(m_previousDir);
    PhyPageTest::TearDown();
  }

  QPushButton* button(int id) const { return m_dialog->DlgItem<QPushButton>(id); }

  // Whether the template, in its frame, has room on the screen.
  bool templateFits() const {
    const QRect available = m_dialog->screen()->availableGeometry();
    const QSize frame = m_dialog->frameGeometry().size() - m_dialog->size();
    const QSize whole = m_dialog->content()->size() + frame;
    return whole.width() <= available.width() && whole.height() <= available.height();
  }

  // The picture of the dialog as it opened, named after the screen when it
  // is not the usual one (calibration-en-1366x768-125pct.png).
  void savePicture() const {
    const QSize screen = m_dialog->screen()->geometry().size() * m_dialog->devicePixelRatioF();
    QString name = QStringLiteral("calibration-%1").arg(QString::fromLatin1(GetParam().tag));
    if (screen != QSize(1920, 1200)) {
      name += QStringLiteral("-%1x%2").arg(screen.width()).arg(screen.height());
    }
    if (const qreal ratio = m_dialog->devicePixelRatioF(); ratio != 1.0) {
      name += QStringLiteral("-%1pct").arg(qRound(ratio * 100));
    }
    QDir().mkpath(QStringLiteral(QZ_SCREENSHOT_DIR));
    EXPECT_TRUE(m_dialog->grab().save(QStringLiteral(QZ_SCREENSHOT_DIR "/") + name + QStringLiteral("-opened.png")));
  }

  ThreadLanguageGuard m_language;
  QString m_previousDir;
  std::unique_ptr<Dialog> m_dialog;
};

constexpr int kButtons[] = {Dialog::IDC_BUTTON_IMPORT, Dialog::IDC_BUTTON_EXPORT, Dialog::IDC_BUTTON_APPLY,
                            Dialog::IDC_BUTTON_REFRESH};

// Within the free area, as large as the template where it has room, else
// scrolling its controls (the scroll bars reach all of them).
TEST_P(CalibrationOnTheScreen, OpensWithinTheScreensFreeArea) {
  savePicture();
  const QRect available = m_dialog->screen()->availableGeometry();
  EXPECT_TRUE(available.contains(m_dialog->frameGeometry()))
      << m_dialog->frameGeometry().width() << "x" << m_dialog->frameGeometry().height() << " at "
      << m_dialog->frameGeometry().x() << "," << m_dialog->frameGeometry().y() << " on " << available.width() << "x"
      << available.height();
  const QWidget* content = m_dialog->content();
  const QWidget* viewport = m_dialog->scrollArea()->viewport();
  EXPECT_EQ(m_dialog->size() == content->size(), templateFits());
  EXPECT_EQ(m_dialog->buttonRow()->isVisible(), !templateFits());
  const QScrollBar* across = m_dialog->scrollArea()->horizontalScrollBar();
  const QScrollBar* down = m_dialog->scrollArea()->verticalScrollBar();
  for (const auto& [bar, hidden] : {std::pair{across, content->width() - viewport->width()},
                                    std::pair{down, content->height() - viewport->height()}}) {
    EXPECT_EQ(bar->isVisible(), hidden > 0);
    EXPECT_EQ(bar->maximum(), std::max(0, hidden));
  }
  // A bar only where the screen leaves no room to grow that way.
  if (m_dialog->frameGeometry().width() < available.width()) {
    EXPECT_FALSE(across->isVisible());
  }
  if (m_dialog->frameGeometry().height() < available.height()) {
    EXPECT_FALSE(down->isVisible());
  }
}

// Each button whole in the window, over everything else there, and a click
// on it does what it does: Apply and Refresh report success, Import and
// Export ask for a file.
TEST_P(CalibrationOnTheScreen, ItsButtonsCanBeSeenAndClicked) {
  for (const int id : kButtons) {
    QPushButton* pushButton = button(id);
    ASSERT_NE(pushButton, nullptr);
    const QRect place(pushButton->mapTo(m_dialog.get(), QPoint(0, 0)), pushButton->size());
    EXPECT_TRUE(m_dialog->rect().contains(place)) << pushButton->text().toStdString();
    EXPECT_EQ(pushButton->visibleRegion(), QRegion(pushButton->rect())) << pushButton->text().toStdString();
    EXPECT_EQ(m_dialog->childAt(place.center()), pushButton) << pushButton->text().toStdString();
  }
  for (const int id : {Dialog::IDC_BUTTON_APPLY, Dialog::IDC_BUTTON_REFRESH}) {
    const size_t before = m_boxes.boxes().size();
    QTest::mouseClick(button(id), Qt::LeftButton);
    ASSERT_EQ(m_boxes.boxes().size(), before + 1) << button(id)->text().toStdString();
    EXPECT_EQ(m_boxes.boxes().back().type, static_cast<UINT>(MB_ICONINFORMATION)) << button(id)->text().toStdString();
  }
  for (const int id : {Dialog::IDC_BUTTON_IMPORT, Dialog::IDC_BUTTON_EXPORT}) {
    const size_t before = m_files.requests.size();
    QTest::mouseClick(button(id), Qt::LeftButton);
    EXPECT_EQ(m_files.requests.size(), before + 1) << button(id)->text().toStdString();
  }
}

// Twice round the focus chain from the scrolled area's far corner: every
// control Tab stops at is in view, from its top left corner on.
TEST_P(CalibrationOnTheScreen, TabBringsEveryControlIntoView) {
  QScrollArea* area = m_dialog->scrollArea();
  area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
  area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
  const QWidget* viewport = area->viewport();
  int stops = 0;
  for (QWidget* control : m_dialog->findChildren<QWidget*>()) {
    stops += control->isVisible() && control->isEnabled() && (control->focusPolicy() & Qt::TabFocus) != 0 ? 1 : 0;
  }
  ASSERT_GT(stops, 4);
  for (int i = 0; i < 2 * stops; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    const QWidget* now = QApplication::focusWidget();
    ASSERT_NE(now, nullptr);
    ASSERT_EQ(now->window(), m_dialog.get());
    const std::string what = std::string(now->metaObject()->className()) + " #" + now->objectName().toStdString() +
                             " after " + std::to_string(i + 1) + " Tab";
    if (!m_dialog->content()->isAncestorOf(now)) {
      EXPECT_EQ(now->visibleRegion(), QRegion(now->rect())) << what;
      continue;
    }
    const QRect place(now->mapTo(viewport, QPoint(0, 0)), now->size());
    const QRect shown = place.intersected(viewport->rect());
    EXPECT_EQ(shown.topLeft(), place.topLeft()) << what;
    EXPECT_TRUE(shown.right() == place.right() || shown.right() == viewport->rect().right()) << what;
    EXPECT_TRUE(shown.bottom() == place.bottom() || shown.bottom() == viewport->rect().bottom()) << what;
  }
}

INSTANTIATE_TEST_SUITE_P(EachLanguage, CalibrationOnTheScreen,
                         ::testing::Values(Language{StringTable::kEnglish, "en"},
                                           Language{StringTable::kChineseSimplified, "zh-CN"},
                                           Language{StringTable::kChineseTraditional, "zh-TW"}),
                         [](const auto& info) {
                           std::string name = info.param.tag;
                           std::erase(name, '-');
                           return name;
                         });

} // namespace
