// The program's frame: one run is the device list, which opens the main
// window of the chosen controller.
#pragma once

class CQZWinDialogApp {
public:
  // Runs the whole program on the GUI thread; returns the exit status:
  // 1 when no controller can be used, else 0.
  int InitInstance();
};
