// The application's style: the platform's, with the frames of framed
// controls (panels, lists, text boxes) drawn whole at every display scale.
//
// On a display scaled by a fraction (125 %, 150 %) a control at a whole
// logical position often starts and ends at fractional device pixels, while
// it may paint only the device pixels between those positions rounded. The
// style draws a frame as lines one logical pixel wide centred on the edges of
// its first and last logical pixels; scaled by a fraction, the left or top
// line then falls before the control's area (clipped away) and the right or
// bottom one on the pixel before its last, where the control's scroll bar or
// contents paint over it. Each such frame is therefore drawn with its first
// and last logical pixels put on the first and last device pixels of the
// control's area; at a whole scale nothing changes.
//
// Boxes of several lines of text get the frame of a one-line edit, which
// shows that the box has the focus.
#pragma once
#include <QProxyStyle>

class PixelAlignedStyle : public QProxyStyle {
public:
  // Over the platform's default style.
  PixelAlignedStyle();

  // Makes a new one the application's style (after the QApplication exists).
  static void install();

  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget = nullptr) const override;
};
