#include "PixelAlignedStyle.h"

#include <QApplication>
#include <QFrame>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyleOption>
#include <QTextEdit>
#include <cmath>

namespace {

// The frames the style draws as lines on the control's edges (a plain box or
// line is drawn in device pixels by Qt itself).
bool styleDrawsFrame(const QStyleOption* option) {
  const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
  return frame != nullptr && (frame->frameShape == QFrame::StyledPanel || frame->frameShape == QFrame::Panel ||
                              frame->frameShape == QFrame::WinPanel);
}

// Where the first and last logical pixels of rect start, in device pixels
// (x and y at once: the top-left and bottom-right pixels).
struct PixelStarts {
  QPointF first;
  QPointF last;
};

// The painter's mapping changed so that the first logical pixel of rect
// starts on the first device pixel of the control's area (its left and top
// edges rounded) and the last one on the last (its right and bottom edges
// rounded, less one); the identity when they already do.
QTransform fitToDevicePixels(const QTransform& toDevice, const QRect& rect) {
  const QRectF device = toDevice.mapRect(QRectF(rect));
  const QPointF logicalPixel(toDevice.m11(), toDevice.m22());
  const PixelStarts now{device.topLeft(), device.bottomRight() - logicalPixel};
  const PixelStarts wanted{QPointF(std::round(device.left()), std::round(device.top())),
                           QPointF(std::round(device.right()) - 1, std::round(device.bottom()) - 1)};
  const QPointF span = now.last - now.first;
  if (span.x() <= 0 || span.y() <= 0) {
    return {};
  }
  const double scaleX = (wanted.last.x() - wanted.first.x()) / span.x();
  const double scaleY = (wanted.last.y() - wanted.first.y()) / span.y();
  const QTransform inDevice(scaleX, 0, 0, scaleY, wanted.first.x() - scaleX * now.first.x(),
                            wanted.first.y() - scaleY * now.first.y());
  return toDevice * inDevice * toDevice.inverted();
}

// A box of several lines of text is an edit as a one-line one is: it gets
// the same frame, which shows the focus as theirs does.
bool isTextBox(const QWidget* widget) {
  return qobject_cast<const QPlainTextEdit*>(widget) != nullptr || qobject_cast<const QTextEdit*>(widget) != nullptr;
}

} // namespace

PixelAlignedStyle::PixelAlignedStyle() = default;

void PixelAlignedStyle::install() { QApplication::setStyle(new PixelAlignedStyle); }

void PixelAlignedStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                    const QWidget* widget) const {
  const QTransform toDevice = painter->deviceTransform();
  const bool fit = element == CE_ShapedFrame && styleDrawsFrame(option) && option->rect.width() > 1 &&
                   option->rect.height() > 1 && toDevice.type() <= QTransform::TxScale;
  const QTransform fitted = fit ? fitToDevicePixels(toDevice, option->rect) : QTransform();
  const bool textBox = fit && isTextBox(widget);
  if (fitted.isIdentity() && !textBox) {
    QProxyStyle::drawControl(element, option, painter, widget);
    return;
  }
  painter->save();
  painter->setWorldTransform(fitted, true);
  if (textBox) {
    proxy()->drawPrimitive(PE_FrameLineEdit, option, painter, widget);
  } else {
    QProxyStyle::drawControl(element, option, painter, widget);
  }
  painter->restore();
}
