#include "CQZWinDialogApp.h"

#include "BuiltinPictures.h"
#include "CDialogDeviceList.h"
#include "DeviceCatalog.h"
#include "KoraDeviceCatalog.h"
#include "PixelAlignedStyle.h"
#include "QtTranslation.h"
#include "qz/fonts.h"
#include "qz/platform.h"

#include <QApplication>
#include <QFontMetrics>
#include <QIcon>
#include <QThreadPool>

int CQZWinDialogApp::Run(int argc, char** argv, const std::function<void(CDialogDeviceList&)>& before) {
  DeviceCatalog::deviceManagerCatalog().beginInitialize();
  // The font configuration takes milliseconds to read: it is read while Qt
  // starts, and the first text measured below waits for it.
  std::jthread fonts = qz::loadFontConfigurationInBackground();
  QApplication app(argc, argv);
  PixelAlignedStyle::install();
  // Qt's raster engine cuts every fill more than about a hundred lines tall (a
  // scroll bar's gradient, a frame's long edge) into pieces for the global
  // thread pool, one thread per core, and waits for them all: the first paint
  // then waited for eight threads to be made and scheduled, for fills of a few
  // microseconds each. One pool thread takes the pieces in turn.
  QThreadPool::globalInstance()->setMaxThreadCount(1);
  std::jthread pictures = BuiltinPictures::decodeInBackground();
  QtTranslation::follow(GetThreadUILanguage());
  // The first text measured loads Qt's font database, which takes a few
  // milliseconds: do it now, while the controllers are being enumerated and
  // the pictures decoded.
  fonts = {};
  QFontMetrics(QApplication::font()).height();
  pictures = {};
  QApplication::setWindowIcon(BuiltinPictures::icon(QStringLiteral("icon.png")));
  CQZWinDialogApp theApp;
  return theApp.InitInstance(before);
}

int CQZWinDialogApp::InitInstance(const std::function<void(CDialogDeviceList&)>& before) {
  CDialogDeviceList deviceList;
  if (before) {
    before(deviceList);
  }
  return deviceList.Run();
}
