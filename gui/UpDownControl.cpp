/*
 * Connects two auto-repeating arrow buttons, and the Up and Down keys of the buddy edit, to
 * stepBy. stepBy reads the buddy's text as a decimal number, clamps it to the range, adds the
 * step, clamps again and writes the result back. Nothing steps until setBuddy has been called. The
 * buttons take no focus, so the edit keeps it.
 */
#include "UpDownControl.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>

UpDownControl::UpDownControl(QWidget* parent)
    : QWidget(parent), m_up(new QToolButton(this)), m_down(new QToolButton(this)) {
  m_up->setArrowType(Qt::UpArrow);
  m_down->setArrowType(Qt::DownArrow);
  for (QToolButton* button : {m_up, m_down}) {
    button->setAutoRepeat(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIconSize(QSize(6, 6));
  }
  connect(m_up, &QToolButton::clicked, this, [this]() { stepBy(1); });
  connect(m_down, &QToolButton::clicked, this, [this]() { stepBy(-1); });
}

void UpDownControl::setBuddy(QLineEdit* buddy) {
  // Taking the filter off the previous buddy stops its arrow keys from stepping the new one.
  if (m_buddy != nullptr) {
    m_buddy->removeEventFilter(this);
  }
  m_buddy = buddy;
  if (m_buddy != nullptr) {
    m_buddy->installEventFilter(this);
  }
}

void UpDownControl::setRange(uint32_t minimum, uint32_t maximum) {
  m_minimum = minimum;
  m_maximum = maximum;
}

void UpDownControl::stepBy(int steps) {
  if (m_buddy == nullptr || !isEnabled()) {
    return;
  }
  // A range given backwards still works: setRange(10, 0) steps between 0 and 10.
  const uint32_t low = std::min(m_minimum, m_maximum);
  const uint32_t high = std::max(m_minimum, m_maximum);
  bool ok = false;
  const qlonglong current = m_buddy->text().trimmed().toLongLong(&ok, 10);
  // With the range 0..100, a text of "250" starts from 100, so +1 gives 100. A text such as "abc"
  // fails to parse and starts from 0.
  const qlonglong from = ok ? std::clamp<qlonglong>(current, low, high) : low;
  const qlonglong to = std::clamp<qlonglong>(from + steps, low, high);
  m_buddy->setText(QString::number(to));
}

bool UpDownControl::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_buddy && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      stepBy(key == Qt::Key_Up ? 1 : -1);
      // Returning true consumes the key, so the edit does not also handle it.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void UpDownControl::resizeEvent(QResizeEvent*) {
  // With an odd height the down button gets the extra pixel: a height of 21 gives rows of 10 and
  // 11.
  const int half = height() / 2;
  m_up->setGeometry(0, 0, width(), half);
  m_down->setGeometry(0, half, width(), height() - half);
}
