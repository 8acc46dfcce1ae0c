// The program's frame: one run is the device list, which opens the main
// window of the chosen controller.
#pragma once
#include <functional>

class CDialogDeviceList;

class CQZWinDialogApp {
public:
  // The whole program: the controllers are enumerated while the toolkit
  // starts, then the device list runs. before, when given, sees the list just
  // before it runs. Returns the exit status: 1 when no controller can be used,
  // else 0.
  static int Run(int argc, char** argv, const std::function<void(CDialogDeviceList&)>& before = {});

  // Runs the device list on an existing application object.
  int InitInstance(const std::function<void(CDialogDeviceList&)>& before = {});

  // The session ends under the program: every window closes as its close
  // button closes it, the top one first, so that a running test stops and
  // the controller gets back what the test changed. On the GUI thread: the
  // boxes close at once, the windows once the boxes' loops have returned.
  static void EndSession();

private:
  static void CloseWindows();
};
