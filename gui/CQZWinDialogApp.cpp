#include "CQZWinDialogApp.h"

#include "BuiltinPictures.h"
#include "CDialogDeviceList.h"
#include "DeviceCatalog.h"
#include "KoraDeviceCatalog.h"
#include "MessageBoxService.h"
#include "PixelAlignedStyle.h"
#include "QtTranslation.h"
#include "CQZWinDialogDlg.h"
#include "qz/fonts.h"
#include "qz/platform.h"
#include "qz/sessionend.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QFontMetrics>
#include <QIcon>
#include <QThreadPool>

#include <algorithm>
#include <vector>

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
  qz::onSessionEnd([] { QMetaObject::invokeMethod(qApp, &CQZWinDialogApp::EndSession, Qt::QueuedConnection); });
  CQZWinDialogApp theApp;
  return theApp.InitInstance(before);
}

namespace {

bool isWindow(const QWidget* widget) {
  return qobject_cast<const CQZWinDialogDlg*>(widget) != nullptr ||
         qobject_cast<const CDialogDeviceList*>(widget) != nullptr;
}

} // namespace

void CQZWinDialogApp::EndSession() {
  // Nobody is there to answer a box any more: the open boxes and the smaller
  // dialogs close as by their close buttons (which answer no question with
  // yes), and no other box opens.
  MessageBoxService::setSessionEnded(true);
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<QDialog*>(widget);
    if (dialog != nullptr && dialog->isVisible() && !isWindow(dialog)) {
      dialog->close();
    }
  }
  // The windows close after those boxes' loops have returned, and with them
  // the handlers that opened the boxes: closing now would free the pages
  // under them.
  QMetaObject::invokeMethod(qApp, &CQZWinDialogApp::CloseWindows, Qt::QueuedConnection);
}

void CQZWinDialogApp::CloseWindows() {
  // The main window first, whose close stops and waits for its pages' work,
  // then the device list.
  std::vector<QPointer<QDialog>> windows;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->isVisible() && isWindow(widget)) {
      windows.emplace_back(static_cast<QDialog*>(widget));
    }
  }
  std::stable_partition(windows.begin(), windows.end(),
                        [](const QPointer<QDialog>& dialog) { return qobject_cast<CQZWinDialogDlg*>(dialog) != nullptr; });
  for (const QPointer<QDialog>& window : windows) {
    if (window == nullptr || !window->isVisible()) {
      continue;
    }
    if (auto* mainWindow = qobject_cast<CQZWinDialogDlg*>(window)) {
      mainWindow->EndSession();
    } else {
      window->reject();
    }
  }
}

int CQZWinDialogApp::InitInstance(const std::function<void(CDialogDeviceList&)>& before) {
  CDialogDeviceList deviceList;
  if (before) {
    before(deviceList);
  }
  return deviceList.Run();
}
