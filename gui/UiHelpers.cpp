/*
 * Helpers the dialogs share to turn string ids into control, header and message-box texts, to
 * select table rows, and to keep windows on a screen. The message functions call
 * MessageBoxService::ask directly on the GUI thread. From any other thread they queue that call to
 * the GUI thread and return 0 at once. The text setters return FALSE and change nothing when the
 * target is null, the loaded text is empty, or the control or column cannot take the text.
 */
#include "UiHelpers.h"

#include "DialogGeometry.h"

#include "StringTable.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTableWidget>
#include <QThread>
#include <algorithm>

namespace {

// True only when an application object exists and the caller runs on that object's thread.
bool onGuiThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return app != nullptr && QThread::currentThread() == app->thread();
}

// A box asked for off the GUI thread: shown there, later, if its owner still exists.
void postToGuiThread(QWidget* owner, UINT captionId, std::wstring text, bool textIsId, UINT textId, UINT type) {
  // The queued call runs on the owner's thread, or on the application's thread when there is no
  // owner.
  QObject* context = owner != nullptr ? static_cast<QObject*>(owner) : QCoreApplication::instance();
  // The QPointer turns null if the owner is deleted before the call runs. hadOwner tells that case
  // apart from a box that never had an owner, which is still shown.
  QPointer<QWidget> guardedOwner(owner);
  const bool hadOwner = owner != nullptr;
  QMetaObject::invokeMethod(
      context,
      [guardedOwner, hadOwner, captionId, text = std::move(text), textIsId, textId, type]() {
        if (hadOwner && guardedOwner.isNull()) {
          return;
        }
        // An id is loaded here, on the GUI thread, so the text follows that thread's UI language.
        // The caption is loaded here in both cases.
        const std::wstring shown = textIsId ? StringTable::load(textId) : text;
        MessageBoxService::ask(guardedOwner.data(), StringTable::load(captionId), shown, type);
      },
      Qt::QueuedConnection);
}

} // namespace

QRect dialogQRect(int x, int y, int cx, int cy) {
  const DialogGeometry::Rect r = DialogGeometry::dialogRect(x, y, cx, cy);
  return QRect(r.left, r.top, r.width(), r.height());
}

QString loadText(UINT id) { return QString::fromStdWString(StringTable::load(id)); }

int showMessageById(QWidget* owner, UINT captionId, UINT textId, UINT type) {
  if (!onGuiThread()) {
    // The box appears later, and the 0 returned here is not a button the user chose.
    postToGuiThread(owner, captionId, {}, true, textId, type);
    return 0;
  }
  return MessageBoxService::ask(owner, StringTable::load(captionId), StringTable::load(textId), type);
}

// The text is taken by value so that it can be moved into the queued call.
int showMessageWithCaptionId(QWidget* owner, UINT captionId, std::wstring text, UINT type) {
  if (!onGuiThread()) {
    postToGuiThread(owner, captionId, std::move(text), false, 0, type);
    return 0;
  }
  return MessageBoxService::ask(owner, StringTable::load(captionId), text, type);
}

BOOL setListColumnTextById(QTableWidget* list, int column, UINT stringId) {
  if (list == nullptr) {
    return FALSE;
  }
  const QString text = loadText(stringId);
  // An id outside the table loads an empty text, which leaves the header unchanged and returns
  // FALSE.
  if (text.isEmpty() || column < 0 || column >= list->columnCount()) {
    return FALSE;
  }
  QTableWidgetItem* header = list->horizontalHeaderItem(column);
  // A column with no header item gets a new one, which the table takes over.
  if (header == nullptr) {
    list->setHorizontalHeaderItem(column, new QTableWidgetItem(text));
  } else {
    header->setText(text);
  }
  return TRUE;
}

BOOL setControlText(QWidget* control, const QString& text) {
  if (control == nullptr || text.isEmpty()) {
    return FALSE;
  }
  // Group boxes get their title set; buttons, check boxes and radio buttons their text; labels
  // their text.
  if (auto* box = qobject_cast<QGroupBox*>(control)) {
    box->setTitle(text);
  } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
    button->setText(text);
  } else if (auto* label = qobject_cast<QLabel*>(control)) {
    label->setText(text);
  } else {
    return FALSE;
  }
  return TRUE;
}

BOOL setControlTextById(QWidget* control, UINT stringId) { return setControlText(control, loadText(stringId)); }

BOOL selectListItems(QTableWidget* list, const std::vector<int>& indexes) {
  if (list == nullptr) {
    return FALSE;
  }
  // Example: with 10 rows and indexes {2, 99, 5}, rows 2 and 5 become selected, 5 is current, and
  // the view scrolls to row 5. With {2, 99}, no scroll happens, because the last index is out of
  // range.
  list->setFocus();
  list->clearSelection();
  QItemSelectionModel* selection = list->selectionModel();
  for (int row : indexes) {
    if (row < 0 || row >= list->rowCount()) {
      continue;
    }
    const QModelIndex index = list->model()->index(row, 0);
    selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
  }
  if (!indexes.empty() && indexes.back() >= 0 && indexes.back() < list->rowCount()) {
    list->scrollTo(list->model()->index(indexes.back(), 0), QAbstractItemView::EnsureVisible);
  }
  return TRUE;
}

BOOL centerEditTextVertically(QLineEdit* edit) {
  if (edit == nullptr) {
    return FALSE;
  }
  // Keeps the horizontal alignment bits and replaces only the vertical ones.
  edit->setAlignment((edit->alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
  return TRUE;
}

// A hidden window, or one that reports no frame, is given at least a title bar's height from the
// style, so placement leaves room for a frame not yet drawn.
BOOL screenRoomOf(const QWidget& window, QRect* available, QSize* frame) {
  const QScreen* screen = window.screen() != nullptr ? window.screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) {
    return FALSE;
  }
  *available = screen->availableGeometry();
  *frame = window.frameGeometry().size() - window.size();
  if (!window.isVisible() || frame->isEmpty()) {
    *frame = frame->expandedTo(QSize(0, window.style()->pixelMetric(QStyle::PM_TitleBarHeight)));
  }
  return TRUE;
}

void keepWithin(QWidget& window, const QRect& available) {
  // A hidden window, or one already inside the area, is not moved.
  if (!window.isVisible() || available.contains(window.frameGeometry())) {
    return;
  }
  const QRect outer = window.frameGeometry();
  // Example: in an area 1920 wide starting at 0, an 800-wide window at x 1500 moves to 1120. A
  // 2000-wide window is pinned to x 0, because the upper bound never drops below the area's left
  // edge.
  window.move(
      std::clamp(outer.x(), available.left(), std::max(available.left(), available.right() + 1 - outer.width())),
      std::clamp(outer.y(), available.top(), std::max(available.top(), available.bottom() + 1 - outer.height())));
}
