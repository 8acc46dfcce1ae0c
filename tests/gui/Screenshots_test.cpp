// Pictures of the device list and of the main window in each language, written
// to the build folder (screenshots/) for people to look at; the test checks
// only that they were drawn and written.
#include "CDialogDeviceList.h"
#include "GuiTestSupport.h"
#include "StringTable.h"
#include "TempSimRoot.h"

#include <QDir>
#include <QPixmap>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Full size, and half size for documents.
bool save(QWidget& widget, const QString& name) {
  QDir().mkpath(QStringLiteral(QZ_SCREENSHOT_DIR));
  const QPixmap picture = widget.grab();
  const QString path = QStringLiteral(QZ_SCREENSHOT_DIR "/") + name;
  const QPixmap half = picture.scaledToWidth(picture.width() / 2, Qt::SmoothTransformation);
  return !picture.isNull() && picture.save(path) && half.save(QString(path).replace(".png", "-small.png"));
}

TEST(Screenshots, DeviceListAndMainWindowInEachLanguage) {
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
  }
  QDir::setCurrent(previous);
}

} // namespace
