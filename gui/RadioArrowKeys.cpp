#include "RadioArrowKeys.h"

#include "RadioTabStop.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QRadioButton>

namespace {

bool isArrow(const QKeyEvent* key) {
  switch (key->key()) {
  case Qt::Key_Up:
  case Qt::Key_Down:
  case Qt::Key_Left:
  case Qt::Key_Right:
    return (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  default:
    return false;
  }
}

} // namespace

RadioArrowKeys::RadioArrowKeys(QObject* parent) : QObject(parent) {}

void RadioArrowKeys::follow(QRadioButton* radio) { radio->installEventFilter(this); }

// The button takes the key first, as it would without this filter (it moves
// the focus within its set, and checks the next button when it was checked
// itself); then the button the focus went to is clicked, so its handlers run
// as for a click, unless it is checked already.
bool RadioArrowKeys::eventFilter(QObject* watched, QEvent* event) {
  auto* from = qobject_cast<QRadioButton*>(watched);
  if (from == nullptr || event->type() != QEvent::KeyPress || !isArrow(static_cast<QKeyEvent*>(event))) {
    return QObject::eventFilter(watched, event);
  }
  const QList<QRadioButton*> set = RadioTabStop::setOf(from);
  const QPointer<QRadioButton> guard(from);
  static_cast<QObject*>(from)->event(event);
  auto* to = qobject_cast<QRadioButton*>(QApplication::focusWidget());
  if (guard != nullptr && to != nullptr && to != from && !to->isChecked() && set.contains(to)) {
    to->click();
  }
  // Handled here; a key the button ignored still goes on to its parent.
  return true;
}
