// Pictures of the device list, the main window and the calibration dialog in
// each language, written to the build folder (screenshots/) for people to look
// at; the test checks only that they were drawn and written.
#include "CDialogDeviceList.h"
#include "CDialogPHYTemplateCalibration.h"
#include "GuiTestSupport.h"
#include "StringTable.h"
#include "TempSimRoot.h"

#include <QDir>
#include <QPixmap>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Full size, and half size for documents; on a scaled screen the name says
// the scale (main-window-en-125pct.png), beside the pictures at 100 %.
bool save(QWidget& widget, QString name) {
  QDir().mkpath(QStringLiteral(QZ_SCREENSHOT_DIR));
  const QPixmap picture = widget.grab();
  if (const qreal ratio = picture.devicePixelRatio(); ratio != 1.0) {
    name.replace(QStringLiteral(".png"), QStringLiteral("-%1pct.png").arg(qRound(ratio * 100)));
  }
  const QString path = QStringLiteral(QZ_SCREENSHOT_DIR "/") + name;
  const QPixmap half = picture.scaledToWidth(picture.width() / 2, Qt::SmoothTransformation);
  return !picture.isNull() && picture.save(path) && half.save(QString(path).replace(".png", "-small.png"));
}

TEST(Screenshots, DeviceListMainWindowAndCalibrationInEachLanguage) {
  qztest::TempSimRoot root;
  ThreadLanguageGuard language;
  std::string out;
  ASSERT_EQ(qztest::runCommand(QZ_BIN_DIR "/qzsim init --controllers 2 --force", out, true), 0) << out;
  const QString previous = QDir::currentPath();
  QDir::setCurrent(QStringLiteral(QZ_BIN_DIR)); // where res/ lies, as when Netvise is started

  CDialogDeviceList list;
  list.OnInitDialog();
  list.show();
  QTest::qWait(0);
  EXPECT_TRUE(save(list, "device-list.png"));

  const std::pair<LANGID, const char*> languages[] = {
      {StringTable::kEnglish, "en"}, {StringTable::kChineseSimplified, "zh-CN"}, {StringTable::kChineseTraditional, "zh-TW"}};
  for (const auto& [id, tag] : languages) {
    SetThreadUILanguage(id);
    TestMainWindow window(1, TRUE, writeConfig(root.path(), kAllPages), false);
    window.OnInitDialog();
    window.show();
    QTest::qWait(0);
    EXPECT_TRUE(save(window, QStringLiteral("main-window-%1.png").arg(tag))) << tag;
    for (int tab = 1; tab < window.tabBar()->count(); ++tab) {
      window.tabBar()->setCurrentIndex(tab);
      QTest::qWait(0);
      EXPECT_TRUE(save(window, QStringLiteral("main-window-%1-page%2.png").arg(tag).arg(tab + 1))) << tag;
    }
    CDialogPHYTemplateCalibration calibration(1);
    calibration.Create();
    calibration.show();
    QTest::qWait(0);
    EXPECT_TRUE(save(calibration, QStringLiteral("calibration-%1.png").arg(tag))) << tag;
  }
  QDir::setCurrent(previous);
}

} // namespace
