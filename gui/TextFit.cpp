#include "TextFit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>

namespace {

// A push button draws its text centred in the style's contents rectangle and
// cuts what does not fit; its size hint also holds the style's minimum button
// width, which has nothing to do with the text.
QSize missingPushButtonRoom(const QPushButton* button) {
  QStyleOptionButton option;
  option.initFrom(button);
  if (button->isDefault()) {
    option.features |= QStyleOptionButton::DefaultButton;
  }
  if (button->autoDefault()) {
    option.features |= QStyleOptionButton::AutoDefaultButton;
  }
  const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
  QSize text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
  if (!button->icon().isNull()) {
    text.rwidth() += button->iconSize().width() + 4;
    text.setHeight(std::max(text.height(), button->iconSize().height()));
  }
  return text - contents.size();
}

QSize needed(const QWidget* control) {
  if (const auto* label = qobject_cast<const QLabel*>(control)) {
    if (label->text().isEmpty()) {
      return {};
    }
    return label->wordWrap() ? QSize(label->width(), label->heightForWidth(label->width())) : label->sizeHint();
  }
  if (const auto* box = qobject_cast<const QGroupBox*>(control)) {
    return box->title().isEmpty() ? QSize() : QSize(box->minimumSizeHint().width(), 0);
  }
  if (qobject_cast<const QCheckBox*>(control) != nullptr || qobject_cast<const QRadioButton*>(control) != nullptr) {
    return static_cast<const QAbstractButton*>(control)->text().isEmpty() ? QSize() : control->sizeHint();
  }
  return {};
}

Qt::Alignment textAlignment(const QWidget* control) {
  if (const auto* label = qobject_cast<const QLabel*>(control)) {
    return label->alignment();
  }
  if (qobject_cast<const QPushButton*>(control) != nullptr) {
    return Qt::AlignCenter;
  }
  return Qt::AlignLeft | Qt::AlignVCenter;
}

// Widens or heightens [near, far] by missing pixels away from the aligned side.
void grow(int missing, Qt::Alignment alignment, Qt::Alignment centre, Qt::Alignment farSide, int& near, int& far) {
  if (missing <= 0) {
    return;
  }
  if (alignment & farSide) {
    near -= missing;
  } else if (alignment & centre) {
    near -= missing / 2;
    far += missing - missing / 2;
  } else {
    far += missing;
  }
}

} // namespace

QSize missingTextRoom(const QWidget* control) {
  if (const auto* button = qobject_cast<const QPushButton*>(control)) {
    return button->text().isEmpty() ? QSize() : missingPushButtonRoom(button);
  }
  const QSize need = needed(control);
  return need.isValid() ? need - control->size() : QSize();
}

void fitTextToControl(QWidget* control) {
  const QSize missing = missingTextRoom(control);
  if (missing.width() <= 0 && missing.height() <= 0) {
    return;
  }
  const Qt::Alignment alignment = textAlignment(control);
  const QRect r = control->geometry();
  int left = r.left(), right = r.right(), top = r.top(), bottom = r.bottom();
  grow(missing.width(), alignment, Qt::AlignHCenter, Qt::AlignRight, left, right);
  grow(missing.height(), alignment, Qt::AlignVCenter, Qt::AlignBottom, top, bottom);
  control->setGeometry(QRect(QPoint(left, top), QPoint(right, bottom)));
}

void fitTextsToControls(QWidget* root) {
  for (QWidget* control : root->findChildren<QWidget*>()) {
    fitTextToControl(control);
  }
}
