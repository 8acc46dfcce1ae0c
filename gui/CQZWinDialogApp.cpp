#include "CQZWinDialogApp.h"

#include "BuiltinPictures.h"
#include "CDialogDeviceList.h"
#include "DeviceCatalog.h"
#include "KoraDeviceCatalog.h"
#include "PixelAlignedStyle.h"
#include "QtTranslation.h"
#include "qz/platform.h"

#include <QApplication>
#include <QFontMetrics>
#include <QIcon>

int CQZWinDialogApp::Run(int argc, char** argv, const std::function<void(CDialogDeviceList&)>& before) {
  DeviceCatalog::deviceManagerCatalog().beginInitialize();
  QApplication app(argc, argv);
  PixelAlignedStyle::install();
  std::jthread pictures = BuiltinPictures::decodeInBackground();
  QtTranslation::follow(GetThreadUILanguage());
  // The first text measured loads the font configuration, which takes a few
  // milliseconds: do it now, while the controllers are being enumerated and
  // the pictures decoded.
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
