#include "TextFit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <algorithm>

namespace {

constexpr int kCaptionGap = 3;  // pixels between a caption's check box and its text
constexpr int kMostAddedBlanks = 32;

// A push button draws its text centred in the style's contents rectangle and
// cuts what does not fit; the style's button margin keeps the text off the
// edges. Its size hint also holds the style's minimum button width, which has
// nothing to do with the text.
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
  const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, button);
  QSize text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text()) + QSize(margin, margin);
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

// Where a group's title text starts, in its parent's coordinates.
int titleTextLeft(const QGroupBox* box) {
  QStyleOptionGroupBox option;
  option.initFrom(box);
  option.text = box->title();
  option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
  const QRect label = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
  const QString title = box->title();
  const qsizetype blanks = title.size() - QString(title).remove(QRegularExpression(QStringLiteral("^ +"))).size();
  return box->x() + label.x() + box->fontMetrics().horizontalAdvance(title.left(blanks));
}

// The check box without text that stands on the group's caption line, in
// front of a title that starts with blanks for it; null for none.
const QCheckBox* captionCheckBox(const QGroupBox* box) {
  if (!box->title().startsWith(QLatin1Char(' ')) || box->parentWidget() == nullptr) {
    return nullptr;
  }
  const int captionBottom = box->y() + box->fontMetrics().height();
  for (const QCheckBox* check : box->parentWidget()->findChildren<const QCheckBox*>(Qt::FindDirectChildrenOnly)) {
    const QRect r = check->geometry();
    if (check->text().isEmpty() && r.left() >= box->x() && r.left() < box->geometry().right() &&
        r.top() < captionBottom && r.bottom() >= box->y()) {
      return check;
    }
  }
  return nullptr;
}

} // namespace

void makeRoomForCaptionCheckBox(QGroupBox* box) {
  const QCheckBox* check = captionCheckBox(box);
  if (check == nullptr) {
    return;
  }
  QStyleOptionButton option;
  option.initFrom(check);
  const QRect indicator = check->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, check);
  const int clear = check->x() + indicator.right() + 1 + kCaptionGap;
  // A font with narrow blanks gets more of them; a title is never shortened.
  for (int added = 0; titleTextLeft(box) < clear && added < kMostAddedBlanks; ++added) {
    box->setTitle(QLatin1Char(' ') + box->title());
  }
}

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
  for (QGroupBox* box : root->findChildren<QGroupBox*>()) {
    makeRoomForCaptionCheckBox(box);
  }
}
