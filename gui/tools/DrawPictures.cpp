// Draws Netvise's pictures (all our own): the program icon and the button
// bitmaps built into the program, the logo and the calibration pictures read
// from res/ at run time. Run it from the source tree's root after a change:
//   build/default/gui/netvise_drawings res
#include <QApplication>
#include <QDir>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

const QColor kBlue(0x1F, 0x5F, 0xA8);
const QColor kTeal(0x1E, 0x9C, 0x9A);
const QColor kInk(0x33, 0x33, 0x33);
const QColor kRed(0xC8, 0x32, 0x32);

bool save(const QString& path, int width, int height, const std::function<void(QPainter&)>& draw,
          bool transparent = true) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(transparent ? Qt::transparent : Qt::white);
  {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    draw(p);
  }
  QDir().mkpath(QFileInfo(path).absolutePath());
  if (!image.save(path)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
  }
  return true;
}

void arrowHead(QPainter& p, QPointF tip, QPointF from, double size) {
  const QLineF line(tip, from);
  QLineF a = line;
  a.setLength(size);
  a.setAngle(line.angle() + 25);
  QLineF b = line;
  b.setLength(size);
  b.setAngle(line.angle() - 25);
  QPolygonF head({tip, a.p2(), b.p2()});
  p.setBrush(p.pen().color());
  p.drawPolygon(head);
}

// An Ethernet port inside a rounded square: the program's icon.
void drawIcon(QPainter& p, int s) {
  QLinearGradient g(0, 0, 0, s);
  g.setColorAt(0, kBlue.lighter(130));
  g.setColorAt(1, kBlue);
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawRoundedRect(QRectF(s * 0.04, s * 0.04, s * 0.92, s * 0.92), s * 0.18, s * 0.18);
  p.setBrush(Qt::white);
  QPainterPath port;
  const double l = s * 0.22, r = s * 0.78, t = s * 0.28, b = s * 0.74;
  port.moveTo(l, t);
  port.lineTo(r, t);
  port.lineTo(r, b - s * 0.12);
  port.lineTo(r - s * 0.12, b - s * 0.12);
  port.lineTo(r - s * 0.12, b);
  port.lineTo(l + s * 0.12, b);
  port.lineTo(l + s * 0.12, b - s * 0.12);
  port.lineTo(l, b - s * 0.12);
  port.closeSubpath();
  p.drawPath(port);
  p.setBrush(kTeal);
  for (int i = 0; i < 6; ++i) {
    p.drawRect(QRectF(l + s * 0.06 + i * s * 0.075, t + s * 0.05, s * 0.045, s * 0.12));
  }
}

void drawBack(QPainter& p, int w, int h) {
  p.setPen(QPen(kBlue, w * 0.14, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawLine(QPointF(w * 0.82, h * 0.5), QPointF(w * 0.25, h * 0.5));
  p.drawPolyline(QPolygonF({QPointF(w * 0.5, h * 0.22), QPointF(w * 0.2, h * 0.5), QPointF(w * 0.5, h * 0.78)}));
}

void drawRefresh(QPainter& p, int s) {
  p.setPen(QPen(kTeal, s * 0.11, Qt::SolidLine, Qt::RoundCap));
  const QRectF ring(s * 0.2, s * 0.2, s * 0.6, s * 0.6);
  p.drawArc(ring, 60 * 16, 280 * 16);
  p.setPen(QPen(kTeal, 1));
  p.setBrush(kTeal);
  p.drawPolygon(QPolygonF({QPointF(s * 0.58, s * 0.06), QPointF(s * 0.86, s * 0.2), QPointF(s * 0.6, s * 0.38)}));
}

void drawLogo(QPainter& p, int w, int h) {
  p.setPen(QPen(kTeal, 3, Qt::SolidLine, Qt::RoundCap));
  QPainterPath wave;
  wave.moveTo(4, h * 0.5);
  for (int x = 4; x <= 24; x += 10) {
    wave.quadTo(x + 2.5, h * 0.2, x + 5, h * 0.5);
    wave.quadTo(x + 7.5, h * 0.8, x + 10, h * 0.5);
  }
  p.drawPath(wave);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(h * 0.3);
  font.setBold(true);
  p.setFont(font);
  p.setPen(kBlue);
  p.drawText(QRectF(42, 0, w - 42, h * 0.62), Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("Kelvarine"));
  font.setBold(false);
  font.setPixelSize(h * 0.2);
  p.setFont(font);
  p.setPen(kInk);
  p.drawText(QRectF(43, h * 0.62, w - 43, h * 0.32), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Netvise"));
}

QFont pictureFont(int pixels, bool bold = false) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

// The line driver's output stage: a current source feeding the transmit pair,
// the current I marked; its setting scales the current that drives the line.
void drawDriverCurrent(QPainter& p, int w, int h) {
  const double cx = w / 2.0;
  p.setPen(QPen(kInk, 2));
  p.drawLine(QPointF(cx, 16), QPointF(cx, 70));              // from the supply
  p.drawLine(QPointF(cx - 26, 16), QPointF(cx + 26, 16));    // supply rail
  p.drawEllipse(QPointF(cx, 98), 26, 26);                    // current source
  p.drawLine(QPointF(cx, 124), QPointF(cx, 150));
  p.drawLine(QPointF(cx - 40, 150), QPointF(cx + 40, 150));  // to the pair
  p.drawLine(QPointF(cx - 40, 150), QPointF(cx - 40, 176));
  p.drawLine(QPointF(cx + 40, 150), QPointF(cx + 40, 176));
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRectF(cx - 52, 176, 24, 14));                   // the line's load
  p.drawRect(QRectF(cx + 28, 176, 24, 14));
  p.setPen(QPen(kRed, 3));
  p.drawLine(QPointF(cx, 116), QPointF(cx, 86));
  arrowHead(p, QPointF(cx, 78), QPointF(cx, 116), 11);
  p.setPen(kInk);
  p.setFont(pictureFont(18, true));
  p.drawText(QRectF(cx + 32, 84, 30, 28), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("I"));
  p.setFont(pictureFont(11));
  p.drawText(QRectF(0, 0, w, 14), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("VDD"));
  p.drawText(QRectF(0, h - 22, w, 20), Qt::AlignHCenter | Qt::AlignBottom, QStringLiteral("TX+ / TX-"));
}

// One transmit pulse at its present amplitude, and the outlines one coarse
// step (about +25%) and one fine step (about +6%) higher.
void drawOutputAmplitude(QPainter& p, int w, int h) {
  const double base = h - 30;
  const double left = 40, right = w - 110;
  auto pulse = [&](double height) {
    QPainterPath path;
    path.moveTo(left, base);
    path.lineTo(left + 30, base);
    path.lineTo(left + 50, base - height);
    path.lineTo(right - 50, base - height);
    path.lineTo(right - 30, base);
    path.lineTo(right, base);
    return path;
  };
  const double amplitude = (h - 70) / 1.25;
  p.setPen(QPen(kInk.lighter(170), 1));
  p.drawLine(QPointF(20, base), QPointF(w - 10, base));
  p.setPen(QPen(kTeal, 2, Qt::DashLine));
  p.drawPath(pulse(amplitude * 1.25));
  p.setPen(QPen(kBlue.lighter(150), 2, Qt::DotLine));
  p.drawPath(pulse(amplitude * 1.06));
  p.setPen(QPen(kBlue, 3));
  p.drawPath(pulse(amplitude));

  // The amplitude and the two steps, measured at the right.
  const double ax = right + 14;
  p.setPen(QPen(kRed, 2));
  p.drawLine(QPointF(ax, base - 4), QPointF(ax, base - amplitude + 4));
  arrowHead(p, QPointF(ax, base - amplitude), QPointF(ax, base), 8);
  arrowHead(p, QPointF(ax, base), QPointF(ax, base - amplitude), 8);
  p.setFont(pictureFont(12, true));
  p.setPen(kTeal.darker(120));
  p.drawText(QRectF(ax + 6, base - amplitude * 1.25 - 9, 90, 18), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("coarse +25%"));
  p.setPen(kBlue);
  p.drawText(QRectF(ax + 6, base - amplitude * 1.06 - 2, 90, 18), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("fine +6%"));
  p.setPen(kRed);
  p.drawText(QRectF(ax + 6, base - amplitude / 2 - 9, 90, 18), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("amplitude"));
  p.setPen(kInk);
  p.setFont(pictureFont(11));
  p.drawText(QRectF(0, h - 24, w, 20), Qt::AlignCenter, QStringLiteral("1000 / 100 / 10 Mbps: coarse and fine tuning"));
}

// An eye graph whose rising and falling edges are cut into eight steps,
// step 1 at the bottom and step 8 at the top, as the rows below list them.
void drawRiseFallNote(QPainter& p, int w, int h) {
  const double top = 10, bottom = h - 10;
  const double rise0 = 44, rise1 = 100;
  const double fall0 = w - 80, fall1 = w - 24;
  p.setBrush(Qt::NoBrush);
  // The other trace of the eye, drawn light.
  p.setPen(QPen(kBlue.lighter(170), 2, Qt::DashLine));
  QPainterPath other;
  other.moveTo(30, top);
  other.lineTo(rise0, top);
  other.lineTo(rise1, bottom);
  other.lineTo(fall0, bottom);
  other.lineTo(fall1, top);
  other.lineTo(w - 4, top);
  p.drawPath(other);
  p.setPen(QPen(kBlue, 2));
  p.drawLine(QPointF(30, bottom), QPointF(rise0, bottom));
  p.drawLine(QPointF(rise1, top), QPointF(fall0, top));
  p.drawLine(QPointF(fall1, bottom), QPointF(w - 4, bottom));
  // Both edges in eight segments, alternately coloured; the numbers at the left.
  p.setFont(pictureFont(10, true));
  for (int i = 0; i < 8; ++i) {
    const double y0 = bottom - (bottom - top) * i / 8.0;
    const double y1 = bottom - (bottom - top) * (i + 1) / 8.0;
    const double rx0 = rise0 + (rise1 - rise0) * i / 8.0, rx1 = rise0 + (rise1 - rise0) * (i + 1) / 8.0;
    const double fx0 = fall1 - (fall1 - fall0) * i / 8.0, fx1 = fall1 - (fall1 - fall0) * (i + 1) / 8.0;
    p.setPen(QPen(kInk.lighter(200), 1, Qt::DotLine));
    p.drawLine(QPointF(16, y1), QPointF(rx1, y1));
    p.setPen(QPen(i % 2 == 0 ? kRed : kTeal, 3));
    p.drawLine(QPointF(rx0, y0), QPointF(rx1, y1));
    p.drawLine(QPointF(fx0, y0), QPointF(fx1, y1));
    p.setPen(kInk);
    p.drawText(QRectF(2, (y0 + y1) / 2 - 6, 14, 12), Qt::AlignCenter, QString::number(i + 1));
  }
}

// Beside the step rows: from step 1 at the bottom up to step 8 at the top.
void drawVerticalArrow(QPainter& p, int w, int h) {
  p.setPen(QPen(kRed, 3));
  p.drawLine(QPointF(w / 2.0, h - 4), QPointF(w / 2.0, 16));
  arrowHead(p, QPointF(w / 2.0, 4), QPointF(w / 2.0, h - 4), 11);
}

// From the edge the steps shape to the filter that smooths it.
void drawRightArrow(QPainter& p, int w, int h) {
  p.setPen(QPen(kRed, 3));
  p.drawLine(QPointF(4, h / 2.0), QPointF(w - 14, h / 2.0));
  arrowHead(p, QPointF(w - 3, h / 2.0), QPointF(4, h / 2.0), 11);
}

// The filter's four settings as the edge they let through: 0 keeps the
// sharpest edge, 3 rounds it most.
void drawLowPassFilter(QPainter& p, int w, int h) {
  const double left = 26, bottom = h - 26, top = 16, right = w - 12;
  p.setPen(QPen(kInk, 1));
  p.drawLine(QPointF(left, bottom), QPointF(right, bottom));
  p.drawLine(QPointF(left, bottom), QPointF(left, top - 6));
  arrowHead(p, QPointF(right + 4, bottom), QPointF(left, bottom), 7);
  arrowHead(p, QPointF(left, top - 10), QPointF(left, bottom), 7);
  p.setFont(pictureFont(10));
  p.drawText(QRectF(right - 20, bottom + 4, 30, 16), Qt::AlignCenter, QStringLiteral("t"));
  p.drawText(QRectF(2, top - 10, 22, 16), Qt::AlignCenter, QStringLiteral("V"));
  const QColor shades[] = {kRed, kBlue, kTeal, kInk.lighter(150)};
  const double start = left + 14;
  p.setBrush(Qt::NoBrush);
  for (int setting = 0; setting < 4; ++setting) {
    const double tau = 2 + setting * 11.0;  // wider rounding for larger settings
    QPainterPath edge;
    edge.moveTo(left, bottom - 4);
    edge.lineTo(start, bottom - 4);
    for (double x = start; x <= right - 8; x += 1) {
      const double t = x - start;
      edge.lineTo(x, bottom - 4 - (bottom - 4 - top) * (1 - std::exp(-t / tau)));
    }
    p.setPen(QPen(shades[setting], 2));
    p.drawPath(edge);
    // Each curve's setting just right of the curve, where it has risen by two thirds.
    const double labelX = start + tau * 1.1 + 4;
    const double labelY = bottom - 4 - (bottom - 4 - top) * (1 - std::exp(-1.1)) + 2;
    p.setFont(pictureFont(12, true));
    p.drawText(QRectF(labelX, labelY, 14, 16), Qt::AlignCenter, QString::number(setting));
  }
}

} // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("res");
  bool ok = true;
  ok &= save(root + "/builtin/icon.png", 64, 64, [](QPainter& p) { drawIcon(p, 64); });
  ok &= save(root + "/builtin/back.png", 28, 48, [](QPainter& p) { drawBack(p, 28, 48); });
  ok &= save(root + "/builtin/refresh.png", 32, 32, [](QPainter& p) { drawRefresh(p, 32); });
  ok &= save(root + "/logo.png", 150, 56, [](QPainter& p) { drawLogo(p, 150, 56); });
  const QString phy = root + "/PHY_Template/";
  // Sizes fit the picture controls of the calibration dialog.
  ok &= save(phy + "driver_current.png", 140, 230, [](QPainter& p) { drawDriverCurrent(p, 140, 230); });
  ok &= save(phy + "output_amplitude.png", 400, 230, [](QPainter& p) { drawOutputAmplitude(p, 400, 230); });
  ok &= save(phy + "rise_fall_time_step_note.png", 225, 105, [](QPainter& p) { drawRiseFallNote(p, 225, 105); });
  ok &= save(phy + "rise_fall_time_step_arrow.png", 24, 272, [](QPainter& p) { drawVerticalArrow(p, 24, 272); });
  ok &= save(phy + "arrow.png", 56, 26, [](QPainter& p) { drawRightArrow(p, 56, 26); });
  ok &= save(phy + "low_pass_filter.png", 200, 180, [](QPainter& p) { drawLowPassFilter(p, 200, 180); });
  return ok ? 0 : 1;
}
