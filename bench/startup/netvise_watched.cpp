// Netvise as its own main starts it, with a watch on its first main window
// that reports the window's first paint and then closes it.
#include "CDialogDeviceList.h"
#include "CQZWinDialogApp.h"
#include "FirstPaint.h"

int main(int argc, char** argv) {
  return CQZWinDialogApp::Run(argc, argv, [](CDialogDeviceList& list) {
    QObject::connect(&list, &CDialogDeviceList::mainWindowOpened, &list,
                     [](QDialog* window) { new FirstPaint(window); });
  });
}
