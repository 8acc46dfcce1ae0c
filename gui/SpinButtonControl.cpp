/*
 * Up and down arrow buttons, and the Up and Down keys in the buddy line edit, step the buddy's
 * number by one within a range, writing it back as text.
 */
#include "SpinButtonControl.h"

#include "OuterBlanks.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>

SpinButtonControl::SpinButtonControl(QWidget* parent)
    : QWidget(parent), m_up(new QToolButton(this)), m_down(new QToolButton(this)) {
  m_up->setArrowType(Qt::UpArrow);
  m_down->setArrowType(Qt::DownArrow);
  for (QToolButton* arrow : {m_up, m_down}) {
    arrow->setAutoRepeat(true);
    // Without focus the arrows leave the caret in the buddy, and auto-repeat steps again while one
    // is held.
    arrow->setFocusPolicy(Qt::NoFocus);
    arrow->setIconSize(QSize(6, 6));
  }
  connect(m_up, &QToolButton::clicked, this, [this]() { step(1); });
  connect(m_down, &QToolButton::clicked, this, [this]() { step(-1); });
}

void SpinButtonControl::setBuddy(QLineEdit* buddy) {
  if (m_buddy != nullptr) {
    m_buddy->removeEventFilter(this);
  }
  m_buddy = buddy;
  if (m_buddy != nullptr) {
    m_buddy->installEventFilter(this);
  }
}

void SpinButtonControl::setRange(int lower, int upper) {
  // Bounds given in either order are sorted.
  m_lower = std::min(lower, upper);
  m_upper = std::max(lower, upper);
}

void SpinButtonControl::step(int steps) {
  if (m_buddy == nullptr || !isEnabled()) {
    return;
  }
  // The value read from the text is first clamped into the range: with range 0 to 100, "70000"
  // reads as 4464 (70000 mod 65536), clamps to 100, and Up stays at 100.
  const int current = std::clamp<int>(lowWordOfText(m_buddy->text()), m_lower, m_upper);
  const int next = std::clamp(current + steps, m_lower, m_upper);
  m_buddy->setText(QString::number(next));
}

uint16_t SpinButtonControl::lowWordOfText(const QString& whole) {
  const std::wstring wide = whole.toStdWString();
  // Arithmetic modulo 2^16 gives the low 16 bits of numbers of any length.
  uint16_t value = 0;
  for (const wchar_t c : withoutOuterBlanks(wide)) {
    // Digits stop at the first other character: "12ab" reads 12, "abc" reads 0.
    if (c < L'0' || c > L'9') {
      break;
    }
    value = static_cast<uint16_t>(value * 10u + static_cast<unsigned>(c - L'0'));
  }
  return value;
}

bool SpinButtonControl::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_buddy && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      step(key == Qt::Key_Up ? 1 : -1);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void SpinButtonControl::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // An odd height gives the extra pixel to the down arrow: 21 splits into 10 and 11.
  const int half = height() / 2;
  m_up->setGeometry(0, 0, width(), half);
  m_down->setGeometry(0, half, width(), height() - half);
}
