// The GUI tests need one QApplication for the whole process, on the offscreen
// platform unless the caller chose another. The offscreen screen is the
// 1920 x 1200 one Netvise is tried on (its own default is 800 x 600, smaller
// than the main window's template), or the size QZ_TEST_SCREEN gives
// ("1366x768").
#include "PixelAlignedStyle.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

namespace {

QSize screenSize() {
  const QString wanted = qEnvironmentVariable("QZ_TEST_SCREEN");
  const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("^(\\d+)x(\\d+)$")).match(wanted);
  return size.hasMatch() ? QSize(size.captured(1).toInt(), size.captured(2).toInt()) : QSize(1920, 1200);
}

// The platform with a screen of that size, described in a file of the test's own.
QByteArray offscreenWithScreen(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    return "offscreen";
  }
  const QSize size = screenSize();
  file.write(QStringLiteral(R"({"screens": [{"name": "Screen", "x": 0, "y": 0, "width": %1, "height": %2,
                 "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                 .arg(size.width())
                 .arg(size.height())
                 .toUtf8());
  return "offscreen:configfile=" + path.toLocal8Bit();
}

} // namespace

int main(int argc, char** argv) {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  QString screenFile;
  if (platform == nullptr || std::strcmp(platform, "offscreen") == 0) {
    screenFile = QDir::temp().filePath(QStringLiteral("netvise-gui-tests-screen-%1.json").arg(::getpid()));
    ::setenv("QT_QPA_PLATFORM", offscreenWithScreen(screenFile).constData(), 1);
  }
  QApplication app(argc, argv);
  PixelAlignedStyle::install(); // as Netvise draws
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  if (!screenFile.isEmpty()) {
    QFile::remove(screenFile);
  }
  return result;
}
