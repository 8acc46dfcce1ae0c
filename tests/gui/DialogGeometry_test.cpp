#include "DialogGeometry.h"
#include "DialogLayoutResizer.h"

#include <cmath>
#include <tuple>
#include <gtest/gtest.h>

namespace {

using DialogGeometry::Rect;
using DialogGeometry::ScrollInfo;
using DialogGeometry::Size;

TEST(DialogUnits, ConvertAtOneAndAHalfAcrossAndOnePointSixTwoFiveDown) {
  EXPECT_EQ(DialogGeometry::dialogUnitsX(100), 150);
  EXPECT_EQ(DialogGeometry::dialogUnitsY(100), 163); // 162.5 rounds up
  EXPECT_EQ(DialogGeometry::dialogUnitsY(8), 13);
  // Corners are mapped, so adjacent rectangles stay adjacent.
  EXPECT_EQ(DialogGeometry::dialogRect(7, 9, 23, 39), (Rect{11, 15, 45, 78}));
  EXPECT_EQ(DialogGeometry::dialogRect(0, 0, 812, 644), (Rect{0, 0, 1218, 1047}));
}

struct ResizeCase {
  UINT hA, hB, vA, vB;
  Rect first;
  Rect initial;
  Rect current;
  Rect expected;
};

TEST(DialogLayoutResizer, PlacesByTheCodePairs) {
  const Rect start{0, 0, 1000, 800};
  const Rect wider{0, 0, 1250, 1000}; // ratios 1.25 and 1.25
  const Rect smaller{0, 0, 900, 700};
  const ResizeCase cases[] = {
      // (1, 1): left 100 -> 125, right 1250 - trunc(700 * 1.25) = 375.
      {1, 1, 1, 1, {100, 100, 300, 200}, start, wider, {125, 125, 375, 250}},
      {0, 0, 0, 0, {100, 100, 300, 200}, start, wider, {100, 100, 550, 400}},
      {0, 1, 0, 1, {100, 100, 300, 200}, start, wider, {100, 100, 375, 250}},
      {1, 0, 1, 0, {100, 100, 300, 200}, start, wider, {125, 125, 550, 400}},
      {1, 2, 1, 2, {100, 100, 300, 200}, start, wider, {125, 125, 325, 225}},
      {2, 0, 2, 0, {100, 100, 300, 200}, start, wider, {350, 300, 550, 400}},
      {2, 1, 2, 1, {100, 100, 300, 200}, start, wider, {175, 150, 375, 250}},
      // Codes without a rule keep the first-seen rectangle.
      {0, 2, 2, 2, {100, 100, 300, 200}, start, wider, {100, 100, 300, 200}},
      {3, 0, 0, 7, {100, 100, 300, 200}, start, wider, {100, 100, 300, 200}},
      // The main window's three controls shrinking by 100 in each direction.
      {0, 0, 2, 2, {48, 16, 1022, 78}, start, smaller, {48, 16, 922, 78}},
      {2, 0, 2, 2, {1035, 16, 1191, 76}, start, smaller, {935, 16, 1091, 76}},
      // Never narrower than 50 nor lower than 25.
      {0, 0, 0, 0, {100, 100, 300, 200}, start, {0, 0, 820, 690}, {100, 100, 150, 125}},
      // Minimised (0 x 0): ratios 0, stretched controls fall to the minimum size.
      {1, 1, 0, 0, {100, 100, 300, 200}, start, {0, 0, 0, 0}, {0, 100, 50, 125}},
      // No initial size yet: the ratio is 0 rather than a division by zero.
      {1, 1, 1, 1, {10, 10, 100, 100}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 50, 25}},
  };
  for (const ResizeCase& c : cases) {
    EXPECT_EQ(DialogLayoutResizer::place(c.first, c.hA, c.hB, c.vA, c.vB, c.initial, c.current), c.expected)
        << c.hA << c.hB << c.vA << c.vB << " to " << c.current.right << "x" << c.current.bottom;
  }
}

TEST(DialogLayoutResizer, FirstNonEmptySizeIsTheInitialOneForGood) {
  DialogLayoutResizer resizer;
  resizer.setClientSize(0, 0);
  resizer.setClientSize(1000, 800);
  resizer.setClientSize(0, 0); // minimised
  resizer.setClientSize(1250, 400);
  EXPECT_EQ(resizer.initialRect(), (Rect{0, 0, 1000, 800}));
  EXPECT_EQ(resizer.currentRect(), (Rect{0, 0, 1250, 400}));
  EXPECT_DOUBLE_EQ(resizer.ratioX(), 1.25);
  EXPECT_DOUBLE_EQ(resizer.ratioY(), 0.5);
  int left = 100, right = 300;
  resizer.adjustHorizontal(1, 1, left, right);
  EXPECT_EQ(left, 125);
  EXPECT_EQ(right, 375);
}

TEST(WindowSizeLimits, MaximumFollowsTheDpiInQuarterSteps) {
  const std::tuple<int, int, Size> cases[] = {
      {96, 96, {1226, 989}},  {110, 110, {1226, 989}}, {119, 120, {1226, 989}}, {120, 120, {1532, 1236}},
      {144, 144, {1839, 1483}}, {192, 192, {2452, 1978}}, {72, 72, {1226, 989}},  {96, 144, {1532, 1236}},
  };
  for (const auto& [x, y, expected] : cases) {
    EXPECT_EQ(DialogGeometry::maximumTrackSize(x, y), expected) << x << "x" << y;
  }
  EXPECT_EQ(DialogGeometry::minimumTrackSize(), (Size{480, 480}));
}

TEST(WindowSizeLimits, QtScaledScreensGetThePhysicalRuleInDeviceIndependentPixels) {
  // A 125 % display: Qt keeps 96 logical DPI and scales by 1.25, which is 120 DPI.
  EXPECT_EQ(DialogGeometry::effectiveDpi(96.0, 1.25), 120);
  // Qt scales a limit back by the ratio, rounded to the nearest pixel: the
  // maximum never comes out above the rule's physical size, the minimum never
  // below it, and each is the closest whole size that keeps to that.
  const auto back = [](int value, double ratio) { return static_cast<int>(std::lround(value * ratio)); };
  const Size physicalSizes[] = {{1532, 1236}, {1226, 989}, {1839, 1483}, {2452, 1978}, {480, 480}};
  for (const double ratio : {1.0, 1.25, 1.5, 1.75, 2.0, 2.25}) {
    for (const Size& physical : physicalSizes) {
      const Size maximum = DialogGeometry::maximumToDeviceIndependent(physical, ratio);
      const Size minimum = DialogGeometry::minimumToDeviceIndependent(physical, ratio);
      for (const auto& [limit, most, least] : {std::tuple{physical.cx, maximum.cx, minimum.cx},
                                               std::tuple{physical.cy, maximum.cy, minimum.cy}}) {
        EXPECT_LE(back(most, ratio), limit) << ratio << " " << limit;
        EXPECT_GT(back(most + 1, ratio), limit) << ratio << " " << limit;
        EXPECT_GE(back(least, ratio), limit) << ratio << " " << limit;
        EXPECT_LT(back(least - 1, ratio), limit) << ratio << " " << limit;
      }
    }
  }
  // At 125 %: 1236 physical rows are 989 exactly; 1532 columns lie between
  // 1225 (1531) and 1226 (1533).
  EXPECT_EQ(DialogGeometry::maximumToDeviceIndependent({1532, 1236}, 1.25), (Size{1225, 989}));
  EXPECT_EQ(DialogGeometry::minimumToDeviceIndependent({480, 480}, 1.25), (Size{384, 384}));
  EXPECT_EQ(DialogGeometry::maximumToDeviceIndependent({1226, 989}, 1.0), (Size{1226, 989}));
}

TEST(DeviceListLayout, ButtonsShareTheHeightUpToThreeThenKeepTheSpacingOfThree) {
  const Rect client{0, 0, 600, 400};
  EXPECT_EQ(DialogGeometry::deviceButtonRects(2, client),
            (std::vector<Rect>{{100, 66, 500, 166}, {100, 232, 500, 332}}));
  const std::vector<Rect> five = DialogGeometry::deviceButtonRects(5, client);
  ASSERT_EQ(five.size(), 5u);
  const int tops[] = {25, 150, 275, 400, 525};
  for (size_t i = 0; i < five.size(); ++i) {
    EXPECT_EQ(five[i], (Rect{100, tops[i], 500, tops[i] + 100})) << i;
  }
  EXPECT_TRUE(DialogGeometry::deviceButtonRects(0, client).empty());
}

TEST(DeviceListLayout, ScrollPageHidesTheBarUpToThreeControllers) {
  const std::pair<unsigned, int> pages[] = {{1, 101}, {2, 101}, {3, 101}, {4, 75}, {5, 60}, {6, 50}, {7, 42}, {8, 37}};
  for (const auto& [n, page] : pages) {
    const ScrollInfo info = DialogGeometry::deviceListScrollInfo(n);
    EXPECT_EQ(info.nPage, page) << n;
    EXPECT_EQ(info.visible(), n > 3) << n;
  }
}

TEST(DeviceListLayout, ScrollStepsStopAtBothEnds) {
  ScrollInfo info = DialogGeometry::deviceListScrollInfo(5);
  // Line up at the top does nothing.
  EXPECT_EQ(DialogGeometry::deviceListScroll(info, DialogGeometry::kLineUp, 0, 5, 400), 0);
  EXPECT_EQ(info.nPos, 0);
  // Line down: 20 positions, trunc(666 * 0.2) = 133 pixels up.
  EXPECT_EQ(DialogGeometry::deviceListScroll(info, DialogGeometry::kLineDown, 0, 5, 400), -133);
  EXPECT_EQ(info.nPos, 20);
  EXPECT_EQ(DialogGeometry::deviceListScroll(info, DialogGeometry::kLineDown, 0, 5, 400), -133);
  EXPECT_EQ(info.nPos, 40);
  // The last step only reaches nMax - nPage + 1.
  EXPECT_EQ(DialogGeometry::deviceListScroll(info, DialogGeometry::kLineDown, 0, 5, 400), -6);
  EXPECT_EQ(info.nPos, 41);
  EXPECT_EQ(DialogGeometry::deviceListScroll(info, DialogGeometry::kLineDown, 0, 5, 400), 0);
  EXPECT_EQ(DialogGeometry::deviceListScroll(info, DialogGeometry::kThumbTrack, 10, 5, 400), 206);
  EXPECT_EQ(info.nPos, 10);
  EXPECT_EQ(DialogGeometry::deviceListScroll(info, DialogGeometry::kLineUp, 0, 5, 400), 66);
  EXPECT_EQ(info.nPos, 0);
  EXPECT_EQ(DialogGeometry::deviceListScroll(info, DialogGeometry::kPageDown, 0, 5, 400), 0);
}

TEST(MainWindowScrolling, ShrinkingShowsABarWhosePageIsTheVisibleShare) {
  ScrollInfo info;
  DialogGeometry::updateWindowScrollInfo(info, 600, 500, 650, 550);
  EXPECT_EQ(info.nPage, 84);
  EXPECT_EQ(info.maxPosition(), 17);
  EXPECT_TRUE(info.visible());
  // Back at the initial window size the bar hides, even with another client size.
  DialogGeometry::updateWindowScrollInfo(info, 600, 590, 650, 650);
  EXPECT_EQ(info.nPage, 101);
  EXPECT_FALSE(info.visible());
}

TEST(MainWindowScrolling, LineStepsMoveByTheHiddenShareAndNeverPastTheStart) {
  ScrollInfo info;
  DialogGeometry::updateWindowScrollInfo(info, 600, 500, 650, 550);
  int offset = 0;
  for (int step = 0; step < 17; ++step) {
    EXPECT_EQ(DialogGeometry::windowScroll(info, offset, DialogGeometry::kLineDown, 0, 600, 500), -5) << step;
  }
  EXPECT_EQ(info.nPos, 17);
  EXPECT_EQ(offset, 85);
  EXPECT_EQ(DialogGeometry::windowScroll(info, offset, DialogGeometry::kLineDown, 0, 600, 500), 0);
  EXPECT_EQ(info.nPos, 17);
  EXPECT_EQ(DialogGeometry::windowScroll(info, offset, DialogGeometry::kLineUp, 0, 600, 500), 5);
  EXPECT_EQ(offset, 80);
  // A thumb drag to the top moves back by at most the offset.
  EXPECT_EQ(DialogGeometry::windowScroll(info, offset, DialogGeometry::kThumbTrack, 0, 600, 500), 80);
  EXPECT_EQ(offset, 0);
  EXPECT_EQ(info.nPos, 0);
  EXPECT_EQ(DialogGeometry::windowScroll(info, offset, DialogGeometry::kLineUp, 0, 600, 500), 0);
  EXPECT_EQ(DialogGeometry::windowScroll(info, offset, DialogGeometry::kPageDown, 0, 600, 500), 0);
}

// 100 of 600 pixels hidden over 17 positions (5 pixels each): the position
// that shows an extent, the nearest where several do, the current one where
// the extent is already in view; of an extent longer than the client, the
// position that shows its start.
TEST(MainWindowScrolling, ThePositionShowingAnExtentIsTheNearestThatShowsIt) {
  struct Case {
    int position;
    int offset;
    int first;
    int last;
    int expected;
  };
  const Case cases[] = {
      {0, 0, 100, 200, 0},   // in view
      {0, 0, 480, 520, 4},   // below: 20 pixels down
      {0, 0, 560, 600, 17},  // at the very bottom
      {17, 85, 0, 30, 2},    // above: the nearest that reaches the top
      {17, 85, 60, 90, 12},  // above, partly: up to 60
      {0, 0, 0, 600, 0},     // taller than the client: the most of it, nearest
      // Taller than the client, seen from below: its top, the nearest that
      // shows it (offset 50) rather than the most of it as it was (offset 85).
      {17, 85, 50, 590, 11},
      {17, 85, 52, 590, 11},
      {0, 0, 30, 580, 5},    // from above: down to its top (offset 29)
  };
  for (const Case& c : cases) {
    ScrollInfo info;
    DialogGeometry::updateWindowScrollInfo(info, 600, 500, 650, 550);
    info.nPos = c.position;
    EXPECT_EQ(DialogGeometry::positionShowing(info, c.offset, c.first, c.last, 600, 500), c.expected)
        << c.first << "-" << c.last << " from " << c.position;
  }
}

} // namespace
