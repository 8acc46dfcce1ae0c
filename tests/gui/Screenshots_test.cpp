// Pictures of the device list, the main window and the calibration dialog in
// each language, written to the build folder (screenshots/) for people to look
// at. The test checks that they were drawn and written, and that every frame
// in them (panels, lists, group boxes, edits, buttons) has its four edges: at
// a fractional scale a line drawn from a fractional device pixel can be lost;
// and that no control stands on a group box's frame line. CTest runs it at
// 100 %, 125 % and 150 %.
#include "CDialogDeviceList.h"
#include "CDialogPHYTemplateCalibration.h"
#include "GuiTestSupport.h"
#include "StringTable.h"
#include "TempSimRoot.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>
#include <gtest/gtest.h>

namespace {

// Full size, and half size for documents; on a scaled screen the name says
// the scale (main-window-en-125pct.png), beside the pictures at 100 %.
QPixmap save(QWidget& widget, QString name) {
  QDir().mkpath(QStringLiteral(QZ_SCREENSHOT_DIR));
  const QPixmap picture = widget.grab();
  if (const qreal ratio = picture.devicePixelRatio(); ratio != 1.0) {
    name.replace(QStringLiteral(".png"), QStringLiteral("-%1pct.png").arg(qRound(ratio * 100)));
  }
  const QString path = QStringLiteral(QZ_SCREENSHOT_DIR "/") + name;
  const QPixmap half = picture.scaledToWidth(picture.width() / 2, Qt::SmoothTransformation);
  const bool saved = !picture.isNull() && picture.save(path) && half.save(QString(path).replace(".png", "-small.png"));
  return saved ? picture : QPixmap();
}

// Whether the style draws an outline along the control's own edges; a group
// box's frame lies on three of them (its top runs below the title).
bool outlined(const QWidget* control) {
  const auto* frame = qobject_cast<const QFrame*>(control);
  const auto* edit = qobject_cast<const QLineEdit*>(control);
  return (frame != nullptr && frame->frameShape() != QFrame::NoFrame && frame->frameWidth() > 0) ||
         (edit != nullptr && edit->hasFrame()) || qobject_cast<const QGroupBox*>(control) != nullptr ||
         qobject_cast<const QPushButton*>(control) != nullptr || qobject_cast<const QComboBox*>(control) != nullptr ||
         qobject_cast<const QAbstractSpinBox*>(control) != nullptr;
}

// Every edge of every visible outline in picture (a grab of window) that is
// not drawn. A control paints only within its own device pixels, so a line
// on its edge must be in the first device pixels inside it: along the middle
// half of the edge they must be darker than what lies beside the control and
// than the control's inside a little further in.
std::vector<std::string> missingEdges(QWidget& window, const QPixmap& grabbed) {
  const QImage picture = grabbed.toImage();
  const double ratio = grabbed.devicePixelRatio();
  struct Edge {
    const char* name;
    bool vertical; // a left or right edge
    int inward;    // the way into the control, in device pixels
  };
  std::vector<std::string> missing;
  for (QWidget* control : window.findChildren<QWidget*>()) {
    if (!control->isVisible() || !outlined(control) || control->width() < 8 || control->height() < 8) {
      continue;
    }
    const QPoint origin = control->mapTo(&window, QPoint(0, 0));
    const QRect area(origin, control->size());
    const QRegion visible = control->visibleRegion();
    for (const Edge edge : {Edge{"left", true, 1}, Edge{"top", false, 1}, Edge{"right", true, -1},
                            Edge{"bottom", false, -1}}) {
      if (edge.inward > 0 && !edge.vertical && qobject_cast<const QGroupBox*>(control) != nullptr) {
        continue;
      }
      // The control's first device row or column on this side.
      const double boundary = edge.vertical ? (edge.inward > 0 ? area.left() : area.right() + 1) * ratio
                                            : (edge.inward > 0 ? area.top() : area.bottom() + 1) * ratio;
      const int first = static_cast<int>(std::lround(boundary)) - (edge.inward > 0 ? 0 : 1);
      const int length = edge.vertical ? area.height() : area.width();
      const int depth = static_cast<int>(std::ceil(2 * ratio)) + 1;
      int drawn = 0;
      int samples = 0;
      for (int along = length / 4; along < length * 3 / 4; ++along) {
        const QPoint local = edge.vertical ? QPoint(edge.inward > 0 ? 0 : control->width() - 1, along)
                                           : QPoint(along, edge.inward > 0 ? 0 : control->height() - 1);
        if (!visible.contains(local)) {
          continue;
        }
        const int across = static_cast<int>(std::floor(((edge.vertical ? area.top() : area.left()) + along + 0.5) * ratio));
        // Lightness at offset device pixels from the first, inward; over a
        // range, the darkest (a line) or the lightest (between text strokes).
        const auto light = [&](int offset) {
          const int at = first + edge.inward * offset;
          const QPoint p = edge.vertical ? QPoint(at, across) : QPoint(across, at);
          return picture.valid(p) ? picture.pixelColor(p).lightness() : -1;
        };
        const auto range = [&](int from, int to, bool darkest) {
          int result = darkest ? 256 : -1;
          for (int offset = from; offset <= to; ++offset) {
            const int value = light(offset);
            if (value < 0) {
              return -1;
            }
            result = darkest ? std::min(result, value) : std::max(result, value);
          }
          return result;
        };
        const int outside = range(-3, -1, false);
        const int inside = range(depth, depth + 3, false);
        if (outside < 0 || inside < 0) {
          continue;
        }
        ++samples;
        const int line = range(0, static_cast<int>(std::ceil(ratio)), true);
        if (line + 12 <= outside && line + 6 <= inside) {
          ++drawn;
        }
      }
      if (samples > 0 && drawn * 4 < samples * 3) {
        missing.push_back(std::string(control->metaObject()->className()) + " " + control->objectName().toStdString() +
                          " at " + std::to_string(area.x()) + "," + std::to_string(area.y()) + " " +
                          std::to_string(area.width()) + "x" + std::to_string(area.height()) + ": no " + edge.name +
                          " edge (" + std::to_string(drawn) + " of " + std::to_string(samples) + ")");
      }
    }
  }
  return missing;
}

// The device rows and columns of a group box's four frame lines, found in a
// picture of the box alone (its background and frame, without the controls
// drawn over it): the first line in from each side, darker than the lightest
// there along most of the sampled part of that side.
struct FrameLines {
  int top = -1;
  int bottom = -1;
  int left = -1;
  int right = -1;
};

FrameLines frameLines(QGroupBox* box) {
  const double ratio = box->devicePixelRatioF();
  QPixmap pixmap(box->size() * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  box->render(&pixmap, QPoint(), QRegion(), QWidget::DrawWindowBackground);
  const QImage picture = pixmap.toImage();
  const int width = picture.width();
  const int height = picture.height();
  QStyleOptionGroupBox option;
  option.initFrom(box);
  option.text = box->title();
  option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
  const QRect title = box->title().isEmpty()
                          ? QRect()
                          : box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
  // Along a side, away from its corners and from the title.
  const int firstColumn = std::max(width / 4, static_cast<int>((title.right() + 4) * ratio));
  const auto find = [&](bool vertical, bool fromEnd, int alongFrom, int alongTo) {
    const int extent = vertical ? width : height;
    const auto light = [&](int across, int along) {
      const int at = fromEnd ? extent - 1 - across : across;
      return picture.pixelColor(vertical ? QPoint(at, along) : QPoint(along, at)).lightness();
    };
    std::vector<int> lightest;
    for (int along = alongFrom; along < alongTo; ++along) {
      int most = 0;
      for (int across = 0; across < extent / 2; ++across) {
        most = std::max(most, light(across, along));
      }
      lightest.push_back(most);
    }
    for (int across = 0; across < extent / 2; ++across) {
      int dark = 0;
      for (int along = alongFrom; along < alongTo; ++along) {
        dark += light(across, along) + 12 <= lightest[static_cast<size_t>(along - alongFrom)] ? 1 : 0;
      }
      if (alongTo > alongFrom && dark * 4 >= (alongTo - alongFrom) * 3) {
        return fromEnd ? extent - 1 - across : across;
      }
    }
    return -1;
  };
  return {find(false, false, firstColumn, width - width / 8), find(false, true, width / 4, width * 3 / 4),
          find(true, false, height / 2, height * 7 / 8), find(true, true, height / 2, height * 7 / 8)};
}

// Every visible control beside or in a group box (its siblings and children)
// that reaches into the box but not wholly between its frame lines. What
// stands on the title's line (a check box in front of the title, buttons
// beside it) is the caption's, not the inside's.
std::vector<std::string> controlsOnGroupFrames(QWidget& window) {
  std::vector<std::string> crossing;
  for (QGroupBox* box : window.findChildren<QGroupBox*>()) {
    if (!box->isVisible() || box->width() < 16 || box->height() < 16) {
      continue;
    }
    const FrameLines lines = frameLines(box);
    if (lines.top < 0 || lines.bottom < 0 || lines.left < 0 || lines.right < 0) {
      crossing.push_back("no frame lines found on \"" + box->title().toStdString() + "\"");
      continue;
    }
    const double ratio = box->devicePixelRatioF();
    QList<QWidget*> near = box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    if (box->parentWidget() != nullptr) {
      near += box->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    }
    for (const QWidget* control : near) {
      if (control == box || !control->isVisible() || control->isWindow()) {
        continue;
      }
      // The control in the box's device pixels: its first and last.
      const QRect place(control->mapTo(&window, QPoint(0, 0)) - box->mapTo(&window, QPoint(0, 0)), control->size());
      if (!place.intersects(box->rect()) || place.contains(box->rect()) ||
          (place.top() + place.bottom() + 1) * ratio / 2 < lines.top) {
        continue;
      }
      const int top = static_cast<int>(std::floor(place.top() * ratio));
      const int left = static_cast<int>(std::floor(place.left() * ratio));
      const int bottom = static_cast<int>(std::ceil((place.bottom() + 1) * ratio)) - 1;
      const int right = static_cast<int>(std::ceil((place.right() + 1) * ratio)) - 1;
      if (top > lines.top && bottom < lines.bottom && left > lines.left && right < lines.right) {
        continue;
      }
      crossing.push_back(std::string(control->metaObject()->className()) + " " +
                         control->objectName().toStdString() + " (device pixels " + std::to_string(left) + "," +
                         std::to_string(top) + " to " + std::to_string(right) + "," + std::to_string(bottom) +
                         ") on the frame of \"" + box->title().toStdString() + "\" (lines at " +
                         std::to_string(lines.left) + "," + std::to_string(lines.top) + " to " +
                         std::to_string(lines.right) + "," + std::to_string(lines.bottom) + ")");
    }
  }
  return crossing;
}

// Saves the picture and checks its frames, and that no control stands on a
// group box's frame line.
void saveAndCheck(QWidget& widget, const QString& name) {
  const QPixmap picture = save(widget, name);
  EXPECT_FALSE(picture.isNull()) << name.toStdString();
  if (!picture.isNull()) {
    const std::vector<std::string> missing = missingEdges(widget, picture);
    EXPECT_TRUE(missing.empty()) << name.toStdString() << ": " << ::testing::PrintToString(missing);
  }
  const std::vector<std::string> crossing = controlsOnGroupFrames(widget);
  EXPECT_TRUE(crossing.empty()) << name.toStdString() << ": " << ::testing::PrintToString(crossing);
}

TEST(Screenshots, DeviceListMainWindowAndCalibrationInEachLanguage) {
  qztest::TempSimRoot root;
  ThreadLanguageGuard language;
  std::string out;
  ASSERT_EQ(qztest::runCommand(QZ_BIN_DIR "/qzsim init --controllers 2 --force", out, true), 0) << out;
  const QString previous = QDir::currentPath();
  QDir::setCurrent(QStringLiteral(QZ_BIN_DIR)); // where res/ lies, as when Netvise is started

  CDialogDeviceList list;
  list.OnInitDialog();
  list.show();
  QTest::qWait(0);
  saveAndCheck(list, "device-list.png");

  const std::pair<LANGID, const char*> languages[] = {
      {StringTable::kEnglish, "en"}, {StringTable::kChineseSimplified, "zh-CN"}, {StringTable::kChineseTraditional, "zh-TW"}};
  for (const auto& [id, tag] : languages) {
    SetThreadUILanguage(id);
    TestMainWindow window(1, TRUE, writeConfig(root.path(), kAllPages), false);
    window.OnInitDialog();
    window.show();
    QTest::qWait(0);
    saveAndCheck(window, QStringLiteral("main-window-%1.png").arg(tag));
    for (int tab = 1; tab < window.tabBar()->count(); ++tab) {
      window.tabBar()->setCurrentIndex(tab);
      QTest::qWait(0);
      saveAndCheck(window, QStringLiteral("main-window-%1-page%2.png").arg(tag).arg(tab + 1));
    }
    // With one controller the header takes the back button's place.
    TestMainWindow single(0, FALSE, writeConfig(root.path(), kAllPages), false);
    single.OnInitDialog();
    single.show();
    QTest::qWait(0);
    saveAndCheck(single, QStringLiteral("main-window-one-controller-%1.png").arg(tag));
    CDialogPHYTemplateCalibration calibration(1);
    calibration.Create();
    calibration.show();
    QTest::qWait(0);
    saveAndCheck(calibration, QStringLiteral("calibration-%1.png").arg(tag));
  }
  QDir::setCurrent(previous);
}

} // namespace
