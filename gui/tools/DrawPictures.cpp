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

void drawDriverCurrent(QPainter& p, int w, int h) {
  p.setPen(QPen(kInk, 2));
  p.drawLine(w / 2, 8, w / 2, 30);
  p.drawEllipse(QPointF(w / 2.0, 48), 18, 18);
  p.drawLine(w / 2, 66, w / 2, h - 12);
  p.drawLine(w / 2 - 14, h - 12, w / 2 + 14, h - 12);
  p.setPen(QPen(kRed, 2));
  p.drawLine(QPointF(w / 2.0, 60), QPointF(w / 2.0, 38));
  arrowHead(p, QPointF(w / 2.0, 34), QPointF(w / 2.0, 60), 8);
  p.setPen(kInk);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(14);
  font.setItalic(true);
  p.setFont(font);
  p.drawText(QRectF(w / 2.0 + 22, 36, 40, 24), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("I"));
}

void drawOutputAmplitude(QPainter& p, int w, int h) {
  p.setPen(QPen(kInk.lighter(180), 1, Qt::DashLine));
  p.drawLine(10, h / 2, w - 10, h / 2);
  p.setPen(QPen(kBlue, 2));
  QPainterPath path;
  const double top = 18, bottom = h - 18;
  path.moveTo(10, bottom);
  double x = 10;
  for (int i = 0; i < 3; ++i) {
    path.lineTo(x + 12, bottom);
    path.lineTo(x + 20, top);
    path.lineTo(x + 38, top);
    path.lineTo(x + 46, bottom);
    x += 46;
  }
  path.lineTo(w - 40, bottom);
  p.drawPath(path);
  p.setPen(QPen(kRed, 2));
  const double ax = w - 22;
  p.drawLine(QPointF(ax, top + 6), QPointF(ax, bottom - 6));
  arrowHead(p, QPointF(ax, top), QPointF(ax, bottom), 7);
  arrowHead(p, QPointF(ax, bottom), QPointF(ax, top), 7);
}

void drawRiseFallNote(QPainter& p, int w, int h) {
  p.setPen(QPen(kBlue, 2));
  QPainterPath stairs;
  const double stepW = (w - 40) / 8.0, stepH = (h - 24) / 8.0;
  stairs.moveTo(10, h - 10);
  double x = 20, y = h - 10;
  stairs.lineTo(x, y);
  for (int i = 0; i < 8; ++i) {
    y -= stepH;
    stairs.lineTo(x, y);
    x += stepW;
    stairs.lineTo(x, y);
  }
  stairs.lineTo(w - 8, y);
  p.drawPath(stairs);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(9);
  p.setFont(font);
  p.setPen(kInk);
  for (int i = 0; i < 8; ++i) {
    const double sx = 20 + i * stepW;
    const double sy = h - 10 - (i + 1) * stepH;
    p.drawText(QRectF(sx + 1, sy + 1, stepW, stepH), Qt::AlignLeft | Qt::AlignTop, QString::number(i + 1));
  }
}

void drawVerticalArrow(QPainter& p, int w, int h) {
  p.setPen(QPen(kRed, 2));
  p.drawLine(QPointF(w / 2.0, h - 6), QPointF(w / 2.0, 12));
  arrowHead(p, QPointF(w / 2.0, 4), QPointF(w / 2.0, h - 6), 8);
}

void drawRightArrow(QPainter& p, int w, int h) {
  p.setPen(QPen(kRed, 2));
  p.drawLine(QPointF(4, h / 2.0), QPointF(w - 10, h / 2.0));
  arrowHead(p, QPointF(w - 3, h / 2.0), QPointF(4, h / 2.0), 8);
}

void drawLowPassFilter(QPainter& p, int w, int h) {
  p.setPen(QPen(kInk, 1));
  p.drawLine(16, h - 16, w - 8, h - 16);
  p.drawLine(16, h - 16, 16, 8);
  arrowHead(p, QPointF(w - 4, h - 16), QPointF(16, h - 16), 6);
  arrowHead(p, QPointF(16, 4), QPointF(16, h - 16), 6);
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(10);
  p.setFont(font);
  p.drawText(QRectF(w - 20, h - 15, 18, 14), Qt::AlignCenter, QStringLiteral("f"));
  const QColor shades[] = {kBlue, kTeal, kBlue.lighter(140), kTeal.lighter(140)};
  for (int i = 0; i < 4; ++i) {
    p.setPen(QPen(shades[i], 2));
    const double corner = 40 + i * 22;
    QPainterPath curve;
    curve.moveTo(18, 24);
    curve.lineTo(corner - 10, 24);
    curve.cubicTo(corner + 6, 24, corner + 4, h - 40, corner + 30, h - 20);
    p.drawPath(curve);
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
  ok &= save(phy + "driver_current.png", 120, 100, [](QPainter& p) { drawDriverCurrent(p, 120, 100); });
  ok &= save(phy + "output_amplitude.png", 220, 100, [](QPainter& p) { drawOutputAmplitude(p, 220, 100); });
  ok &= save(phy + "rise_fall_time_step_note.png", 240, 90, [](QPainter& p) { drawRiseFallNote(p, 240, 90); });
  ok &= save(phy + "rise_fall_time_step_arrow.png", 20, 170, [](QPainter& p) { drawVerticalArrow(p, 20, 170); });
  ok &= save(phy + "arrow.png", 40, 20, [](QPainter& p) { drawRightArrow(p, 40, 20); });
  ok &= save(phy + "low_pass_filter.png", 170, 110, [](QPainter& p) { drawLowPassFilter(p, 170, 110); });
  return ok ? 0 : 1;
}
