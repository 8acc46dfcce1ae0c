// Helpers that the pages share: message boxes and texts by string id, list
// headers and selection, the vertical placement of an edit's text.
#pragma once
#include "MessageBoxService.h"
#include "qz/win32.h"
#include "StringIds.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <string>
#include <vector>

class QLineEdit;
class QTableWidget;
class QWidget;

// The string of an id in the calling thread's UI language, as Qt text.
QString loadText(UINT id);

// A dialog template's rectangle (dialog units) in pixels.
QRect dialogQRect(int x, int y, int cx, int cy);

// Loads caption and text in the calling thread's language and shows the box
// owned by owner; returns the answer. Called from a worker thread, the box is
// handed to the GUI thread instead (strings loaded there, in the language the
// user chose) and 0 is returned at once: a worker never waits for the user.
int showMessageById(QWidget* owner, UINT captionId, UINT textId, UINT type);
int showMessageWithCaptionId(QWidget* owner, UINT captionId, std::wstring text, UINT type);

// Sets one column header of a list from the string table; FALSE when the list
// is null or the string is empty (the header then keeps its text).
BOOL setListColumnTextById(QTableWidget* list, int column, UINT stringId);

// Sets a group box's title or a button's or label's text; FALSE when the
// control is null or of another kind or the text is empty (the control then
// keeps its text).
BOOL setControlText(QWidget* control, const QString& text);
// The same with the string of an id in the calling thread's UI language.
BOOL setControlTextById(QWidget* control, UINT stringId);

// Selects exactly the given rows, focuses the last one and scrolls it into view.
BOOL selectListItems(QTableWidget* list, const std::vector<int>& indexes);

// One line of text in the vertical middle of the edit.
BOOL centerEditTextVertically(QLineEdit* edit);

// The free area of the screen the window is on (or the primary screen), and
// the size its frame adds to it: known once the window is shown, the style's
// title bar standing for it until then. FALSE when there is no screen.
BOOL screenRoomOf(const QWidget& window, QRect* available, QSize* frame);

// Moves a shown window that reaches past available back within it.
void keepWithin(QWidget& window, const QRect& available);
