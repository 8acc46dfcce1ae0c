// A top-level window's pixel buffer (a few megabytes for the main window) is
// fresh memory, and the system hands it out page by page as the first paint
// first touches it; on some machines (virtual ones above all) that costs more
// than the paint itself. The warmer has the buffer made and touched on another
// thread while the GUI thread builds the window's contents, so the first paint
// finds it ready.
#pragma once
#include <thread>

class QWidget;

class BackingStoreWarmer {
public:
  // Starts at once for the window's present size; a window resized before it
  // is shown just gets another buffer, as it would have anyway.
  explicit BackingStoreWarmer(QWidget* window);
  // Waits for the other thread: the buffer is the GUI thread's again.
  ~BackingStoreWarmer();
  BackingStoreWarmer(const BackingStoreWarmer&) = delete;
  BackingStoreWarmer& operator=(const BackingStoreWarmer&) = delete;

private:
  std::thread m_toucher;
};
