#include "CQZWinDialogApp.h"

#include "CDialogDeviceList.h"
#include "DeviceCatalog.h"
#include "KoraDeviceCatalog.h"
#include "QtTranslation.h"
#include "qz/platform.h"

#include <QApplication>
#include <QFontMetrics>
#include <QIcon>

int CQZWinDialogApp::Run(int argc, char** argv, const std::function<void(CDialogDeviceList&)>& before) {
  DeviceCatalog::deviceManagerCatalog().beginInitialize();
  QApplication app(argc, argv);
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/netvise/icon.png")));
  QtTranslation::follow(GetThreadUILanguage());
  // The first text measured loads the font configuration, which takes a few
  // milliseconds: do it now, while the controllers are being enumerated.
  QFontMetrics(QApplication::font()).height();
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
