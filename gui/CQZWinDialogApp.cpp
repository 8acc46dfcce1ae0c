#include "CQZWinDialogApp.h"

#include "CDialogDeviceList.h"

int CQZWinDialogApp::InitInstance() {
  CDialogDeviceList deviceList;
  return deviceList.Run();
}
