#include "RadioTabStop.h"

#include <QButtonGroup>
#include <QEvent>
#include <QRadioButton>

RadioTabStop::RadioTabStop(QObject* parent) : QObject(parent) {}

void RadioTabStop::follow(QRadioButton* radio) {
  m_radios.append(radio);
  radio->installEventFilter(this);
  connect(radio, &QRadioButton::toggled, this, [this]() { settleLater(); });
  settleLater();
}

QList<QRadioButton*> RadioTabStop::setOf(const QRadioButton* radio) {
  QList<QRadioButton*> set;
  if (const QButtonGroup* group = radio->group()) {
    for (QAbstractButton* button : group->buttons()) {
      if (auto* member = qobject_cast<QRadioButton*>(button)) {
        set.append(member);
      }
    }
    return set;
  }
  if (radio->autoExclusive() && radio->parentWidget() != nullptr) {
    for (QRadioButton* sibling : radio->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly)) {
      if (sibling->autoExclusive() && sibling->group() == nullptr) {
        set.append(sibling);
      }
    }
    return set;
  }
  set.append(const_cast<QRadioButton*>(radio));
  return set;
}

// Qt moves the stop to a button when it takes the focus; a button's check or
// state may change in steps (a page clears both Wake-on-LAN buttons by making
// them non-exclusive for a moment). The stop is set once all that is done.
bool RadioTabStop::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
  case QEvent::FocusIn:
  case QEvent::FocusOut:
  case QEvent::EnabledChange:
  case QEvent::ShowToParent:
  case QEvent::HideToParent:
    settleLater();
    break;
  default:
    break;
  }
  return QObject::eventFilter(watched, event);
}

void RadioTabStop::settleLater() {
  if (m_settling) {
    return;
  }
  m_settling = true;
  QMetaObject::invokeMethod(this, [this]() { settle(); }, Qt::QueuedConnection);
}

void RadioTabStop::settle() {
  m_settling = false;
  for (const QPointer<QRadioButton>& radio : m_radios) {
    if (radio != nullptr) {
      moveStop(radio);
    }
  }
}

// One button of the set takes Tab: the one with the focus while the focus is
// in the set (so that Tab and Shift+Tab leave it), else the checked one, else
// (none checked, or the checked one disabled or hidden) the first that can
// take the focus, where a Windows dialog enters a group without a checked
// button.
void RadioTabStop::moveStop(const QRadioButton* radio) {
  const QList<QRadioButton*> set = setOf(radio);
  const auto usable = [](const QRadioButton* member) { return member->isEnabled() && !member->isHidden(); };
  const QRadioButton* stop = nullptr;
  for (const QRadioButton* member : set) {
    if (member->hasFocus()) {
      stop = member;
    }
  }
  for (const QRadioButton* member : set) {
    if (stop == nullptr && member->isChecked() && usable(member)) {
      stop = member;
    }
  }
  for (const QRadioButton* member : set) {
    if (stop == nullptr && usable(member)) {
      stop = member;
    }
  }
  if (stop == nullptr) {
    return;
  }
  for (QRadioButton* member : set) {
    const Qt::FocusPolicy policy = member->focusPolicy();
    member->setFocusPolicy(member == stop ? Qt::FocusPolicy(policy | Qt::TabFocus)
                                          : Qt::FocusPolicy(policy & ~Qt::TabFocus));
  }
}
