// The fixed geometry of Netvise's windows as plain arithmetic: dialog units,
// the size limits of the main window, the device list's button layout and the
// scroll steps of both windows. Everything here is pure, so it is tested without
// a display.
#pragma once
#include <cstdint>
#include <vector>

namespace DialogGeometry {

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool operator==(const Rect&) const = default;
};

struct Size {
  int cx = 0;
  int cy = 0;
  bool operator==(const Size&) const = default;
};

// The scroll information of one bar, with the fields and meaning of a Windows
// scroll bar: positions run from nMin to nMax - nPage + 1; a page larger than
// the range hides the bar.
struct ScrollInfo {
  int nMin = 0;
  int nMax = 100;
  int nPage = 101;
  int nPos = 0;
  int nTrackPos = 0;
  bool visible() const { return nPage <= nMax - nMin; }
  int maxPosition() const { return nMax - nPage + 1; }
  bool operator==(const ScrollInfo&) const = default;
};

// Scroll request codes, numbered as the Windows scroll messages number them.
enum ScrollCode : int {
  kLineUp = 0,
  kLineDown = 1,
  kPageUp = 2,
  kPageDown = 3,
  kThumbPosition = 4,
  kThumbTrack = 5,
  kTop = 6,
  kBottom = 7,
  kEndScroll = 8,
};

// Dialog units of the 8-point dialog font at 96 DPI: 1.5 px across, 1.625 px down,
// rounded to the nearest pixel as Windows maps dialog rectangles.
int dialogUnitsX(int units);
int dialogUnitsY(int units);
Rect dialogRect(int x, int y, int cx, int cy);

// The main window's size limits, in physical pixels of a display with the given
// DPI: the maximum grows in quarter steps for every 24 DPI above 96.
Size minimumTrackSize();
Size maximumTrackSize(int dpiX, int dpiY);

// Device list: the buttons' rectangles for n controllers in a client rectangle.
std::vector<Rect> deviceButtonRects(unsigned n, const Rect& client);
// The device list's vertical bar for n controllers (page 101 hides it).
ScrollInfo deviceListScrollInfo(unsigned n);
// The step of one scroll request on the device list, applied to info; returns
// the number of pixels by which the buttons move (negative: up).
int deviceListScroll(ScrollInfo& info, int code, int position, unsigned n, int clientHeight);

// Main window: the page of one bar after a resize, from the initial and current
// extents of the client area and of the whole window (position back to 0).
void updateWindowScrollInfo(ScrollInfo& info, int initialClient, int currentClient, int initialWindow,
                            int currentWindow);
// The step of one scroll request on the main window, applied to info and to the
// content's offset (pixels scrolled away, never negative); returns the number of
// pixels by which the content moves (negative: up or left).
int windowScroll(ScrollInfo& info, int& offset, int code, int position, int initialClient, int currentClient);
// The scroll position whose thumb-track step from info's brings the content
// extent [first, last) (in pixels from the content's start) into the client
// area, or as much of it as the positions reach, its start first (all of an
// extent longer than the client area cannot be seen: its start is); the one
// nearest info's position among equals, so a control already in view keeps
// the position.
int positionShowing(const ScrollInfo& info, int offset, int first, int last, int initialClient, int currentClient);

} // namespace DialogGeometry

namespace DialogGeometry {
// The effective DPI of a screen whose Qt logical DPI and device pixel ratio are
// given (Qt scales by the ratio and keeps the logical DPI near 96), and a
// physical size limit in Qt's device-independent pixels on that screen: Qt
// scales the result back to the physical size where a whole number of
// device-independent pixels gives it, else to the nearest size that keeps the
// limit (a maximum never grows past it, a minimum never shrinks below it).
int effectiveDpi(double logicalDpi, double devicePixelRatio);
Size maximumToDeviceIndependent(const Size& physical, double devicePixelRatio);
Size minimumToDeviceIndependent(const Size& physical, double devicePixelRatio);
} // namespace DialogGeometry
