// The GUI tests need one QApplication for the whole process, on the offscreen
// platform unless the caller chose another. The offscreen screen is the
// 1920 x 1200 one Netvise is tried on (its own default is 800 x 600, smaller
// than the main window's template).
#include "PixelAlignedStyle.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

namespace {

QByteArray offscreenWithScreen() {
  const QString path = QDir::temp().filePath(QStringLiteral("netvise-gui-tests-screen-%1.json").arg(::getpid()));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    return "offscreen";
  }
  file.write(R"({"screens": [{"name": "Screen", "x": 0, "y": 0, "width": 1920, "height": 1200,
                 "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
  return "offscreen:configfile=" + path.toLocal8Bit();
}

} // namespace

int main(int argc, char** argv) {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform == nullptr || std::strcmp(platform, "offscreen") == 0) {
    ::setenv("QT_QPA_PLATFORM", offscreenWithScreen().constData(), 1);
  }
  QApplication app(argc, argv);
  PixelAlignedStyle::install(); // as Netvise draws
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  if (const QByteArray chosen = qgetenv("QT_QPA_PLATFORM"); chosen.startsWith("offscreen:configfile=")) {
    QFile::remove(QString::fromLocal8Bit(chosen.mid(static_cast<qsizetype>(std::strlen("offscreen:configfile=")))));
  }
  return result;
}
