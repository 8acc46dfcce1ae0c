/*
 * Computes window geometry and scroll steps as integer arithmetic on plain structs. Dialog units
 * convert to pixels, the main window's size limits scale with DPI, and device-list buttons are
 * stacked with equal gaps. Each scroll function takes a ScrollInfo by reference, updates its
 * position and returns the pixel shift. windowScroll also updates the content offset, and
 * positionShowing replays it on copies to choose a position. The device-independent conversions
 * search from a quotient for the whole value that Qt's rounding maps back onto the physical limit.
 */
#include "DialogGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <tuple>

namespace DialogGeometry {

namespace {
constexpr int kButtonHeight = 100;
constexpr int kButtonInset = 100;
constexpr unsigned kVisibleButtons = 3;
} // namespace

// Example: 7 units across give lround(10.5) = 11 pixels, and 8 units down give 13.
int dialogUnitsX(int units) { return static_cast<int>(std::lround(units * 1.5)); }

int dialogUnitsY(int units) { return static_cast<int>(std::lround(units * 1.625)); }

Rect dialogRect(int x, int y, int cx, int cy) {
  // The far corner is converted from x + cx rather than by adding a converted cx, so rectangles
  // that meet in units also meet in pixels: x 7 and cx 7 give left 11 and right 21.
  return {dialogUnitsX(x), dialogUnitsY(y), dialogUnitsX(x + cx), dialogUnitsY(y + cy)};
}

Size minimumTrackSize() { return {480, 480}; }

Size maximumTrackSize(int dpiX, int dpiY) {
  // At 144 by 144 DPI quarters is 2 and the factor 1.5, giving 1839 by 1483; at or below 96 DPI
  // the factor stays 1.
  const int average = static_cast<int>((static_cast<float>(dpiX) + static_cast<float>(dpiY)) / 2.0f);
  const int quarters = (average - 96) / 24;
  const double factor = std::max(1.0, quarters * 0.25 + 1.0);
  return {static_cast<int>(factor * 1226.0), static_cast<int>(factor * 989.0)};
}

std::vector<Rect> deviceButtonRects(unsigned n, const Rect& client) {
  std::vector<Rect> rects;
  if (n == 0) {
    return rects;
  }
  const int count = static_cast<int>(n);
  // Up to three buttons share the height in count + 1 equal gaps; with more, the gap is that of
  // three buttons (300 is three button heights), so the extra buttons fall below and are scrolled
  // to. Example: height 500 and two buttons give gap (500 - 200) / 3 = 100.
  const int gap = n <= kVisibleButtons ? (client.bottom - count * kButtonHeight - client.top) / (count + 1)
                                       : (client.bottom - client.top - 300) / 4;
  const int width = client.right - client.left;
  int y = gap;
  for (unsigned i = 0; i < n; ++i) {
    // Buttons are laid out from 0 rather than from client.left or client.top, inset by 100 pixels
    // on both sides.
    rects.push_back({kButtonInset, y, width - kButtonInset, y + kButtonHeight});
    y += kButtonHeight + gap;
  }
  return rects;
}

ScrollInfo deviceListScrollInfo(unsigned n) {
  ScrollInfo info;
  info.nMax = 100;
  // With more than three buttons the page is the visible share of 100, so six buttons give 50;
  // otherwise page 101 exceeds nMax and hides the bar.
  info.nPage = n > kVisibleButtons ? static_cast<int>(3.0 / n * 100.0) : 101;
  return info;
}

int deviceListScroll(ScrollInfo& info, int code, int position, unsigned n, int clientHeight) {
  if (n == 0 || info.nMax == 0) {
    return 0;
  }
  // One line is one button's share of the range: 16 with six buttons.
  const int line = static_cast<int>((1.0 / n) * info.nMax);
  int d = 0;
  switch (code) {
  case kLineUp:
    d = std::max(-line, -info.nPos);
    break;
  case kLineDown:
    d = line;
    if (info.nPos + info.nPage + line > info.nMax) {
      d = info.nMax - info.nPage - info.nPos + 1;
    }
    break;
  case kThumbPosition:
    d = info.nTrackPos - info.nPos;
    break;
  case kThumbTrack:
    d = position - info.nPos;
    break;
  default:
    break;
  }
  if (d == 0) {
    return 0;
  }
  info.nPos += d;
  // Pixels scale the step against a content height of n / 3 client heights: six buttons, client
  // 400 and step 16 move by -(800 * 0.16) = -128.
  const int total = static_cast<int>(clientHeight * (n / 3.0));
  return static_cast<int>(total * -(static_cast<double>(d) / info.nMax));
}

void updateWindowScrollInfo(ScrollInfo& info, int initialClient, int currentClient, int initialWindow,
                            int currentWindow) {
  // An unchanged window size, or a zero initial client extent, gives page nMax + 1, which hides
  // the bar; otherwise a client shrunk from 400 to 300 gives page 75.
  if (currentWindow == initialWindow || initialClient == 0) {
    info.nPage = info.nMax + 1;
  } else {
    info.nPage = static_cast<int>(static_cast<double>(currentClient) / initialClient * (info.nMax + 1));
  }
  info.nPos = 0;
}

int windowScroll(ScrollInfo& info, int& offset, int code, int position, int initialClient, int currentClient) {
  // range is the highest position; zero or less means the bar is hidden and nothing scrolls.
  const int range = info.nMax - info.nPage + 1;
  if (range <= 0) {
    return 0;
  }
  // hidden is the client extent lost since the start, and each position step moves about hidden /
  // range pixels: hidden 100 and range 26 give 3 pixels per line.
  const int hidden = initialClient - currentClient;
  int d = 0;
  switch (code) {
  case kLineUp:
    if (info.nPos <= 0) {
      return 0;
    }
    info.nPos -= 1;
    d = static_cast<int>(hidden * (1.0 / range));
    break;
  case kLineDown:
    if (info.nPos + info.nPage > info.nMax) {
      return 0;
    }
    info.nPos += 1;
    d = static_cast<int>(hidden * (-1.0 / range));
    break;
  case kThumbPosition:
    // A thumb move shifts by the position difference: from 0 to 13 with hidden 100 and range 26
    // gives d = -50.
    d = static_cast<int>(hidden * (static_cast<double>(info.nPos - position) / range));
    info.nPos = info.nTrackPos;
    break;
  case kThumbTrack:
    d = static_cast<int>(hidden * (static_cast<double>(info.nPos - position) / range));
    info.nPos = position;
    break;
  default:
    return 0;
  }
  if (d == 0) {
    return 0;
  }
  // The offset never goes below 0: a step that would pass the start moves only by what remains of
  // the offset.
  if (offset - d < 0) {
    const int moved = offset;
    offset = 0;
    return moved;
  }
  offset -= d;
  return d;
}

int positionShowing(const ScrollInfo& info, int offset, int first, int last, int initialClient, int currentClient) {
  // Of an extent longer than the client area, its start: a text box's frame,
  // its first characters and (as it opens) its caret.
  last = std::min(last, first + std::max(0, currentClient));
  int best = info.nPos;
  bool bestShowsStart = false;
  int bestShown = -1;
  // Every position from nMin to maxPosition is tried on copies, so neither info nor the offset is
  // changed.
  for (int position = info.nMin; position <= std::max(info.nMin, info.maxPosition()); ++position) {
    ScrollInfo trial = info;
    int scrolled = offset;
    windowScroll(trial, scrolled, kThumbTrack, position, initialClient, currentClient);
    const bool showsStart = scrolled <= first && first < scrolled + currentClient;
    const int shown = std::min(last, scrolled + currentClient) - std::max(first, scrolled);
    const bool nearer = std::abs(position - info.nPos) < std::abs(best - info.nPos);
    // A position showing the extent's start beats one that does not, then more pixels shown win;
    // among equals the one nearer info's position wins, so the current position is kept when
    // nothing is better.
    if (std::tie(showsStart, shown) > std::tie(bestShowsStart, bestShown) ||
        (showsStart == bestShowsStart && shown == bestShown && nearer)) {
      best = position;
      bestShowsStart = showsStart;
      bestShown = shown;
    }
  }
  return best;
}

} // namespace DialogGeometry

namespace DialogGeometry {

int effectiveDpi(double logicalDpi, double devicePixelRatio) {
  // Example: logical DPI 96 and ratio 1.5 give 144.
  return static_cast<int>(std::lround(logicalDpi * devicePixelRatio));
}

namespace {

// Qt scales a size in device-independent pixels to physical ones by the ratio,
// rounded to the nearest pixel: the whole value whose scaled size is the
// physical one, or, where no whole value gives it, the nearest one on the
// limit's side (rounding the other way would move the limit past the rule).
int toDeviceIndependent(int physical, double ratio, bool atMost) {
  const auto scaled = [ratio](int value) { return static_cast<int>(std::lround(value * ratio)); };
  // Starts from the truncated quotient and steps up until the rounded scaled value reaches the
  // physical size, then for a maximum steps back while it overshoots. Physical 1483 at ratio 1.5:
  // 988 scales to 1482 and 989 to 1484, so the maximum is 988 and the minimum 989.
  int value = static_cast<int>(physical / ratio);
  while (scaled(value) < physical) {
    ++value;
  }
  while (atMost && value > 0 && scaled(value) > physical) {
    --value;
  }
  return value;
}

Size toDeviceIndependent(const Size& physical, double devicePixelRatio, bool atMost) {
  // A zero or negative ratio leaves the size as it is.
  if (devicePixelRatio <= 0.0) {
    return physical;
  }
  return {toDeviceIndependent(physical.cx, devicePixelRatio, atMost),
          toDeviceIndependent(physical.cy, devicePixelRatio, atMost)};
}

} // namespace

Size maximumToDeviceIndependent(const Size& physical, double devicePixelRatio) {
  return toDeviceIndependent(physical, devicePixelRatio, true);
}

Size minimumToDeviceIndependent(const Size& physical, double devicePixelRatio) {
  return toDeviceIndependent(physical, devicePixelRatio, false);
}

} // namespace DialogGeometry
