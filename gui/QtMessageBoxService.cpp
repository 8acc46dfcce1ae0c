/*
 * Maps a Windows-style type to a QMessageBox's icon and buttons, runs it modally, and maps the
 * button it ends with back to an ID answer.
 */
#include "QtMessageBoxService.h"

#include <QMessageBox>
#include <QPushButton>

#include <utility>

namespace {

QMessageBox::Icon iconOf(UINT type) {
  // Bits 4 to 7 choose the icon; an unlisted value shows none.
  switch (type & 0xF0) {
  case MB_ICONERROR:
    return QMessageBox::Critical;
  case MB_ICONQUESTION:
    return QMessageBox::Question;
  case MB_ICONWARNING:
    return QMessageBox::Warning;
  case MB_ICONINFORMATION:
    return QMessageBox::Information;
  default:
    return QMessageBox::NoIcon;
  }
}

QMessageBox::StandardButtons buttonsOf(UINT type) {
  switch (type & 0x0F) {
  case MB_OKCANCEL:
    return QMessageBox::Ok | QMessageBox::Cancel;
  case MB_YESNOCANCEL:
    return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
  case MB_YESNO:
    return QMessageBox::Yes | QMessageBox::No;
  case MB_RETRYCANCEL:
    return QMessageBox::Retry | QMessageBox::Cancel;
  default:
    return QMessageBox::Ok;
  }
}

// The one table both directions use, so a button and its answer match either way.
constexpr std::pair<QMessageBox::StandardButton, int> kAnswers[] = {
    {QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}, {QMessageBox::Yes, IDYES},
    {QMessageBox::No, IDNO}, {QMessageBox::Retry, IDRETRY},
};

QMessageBox::StandardButton buttonOf(int answer) {
  for (const auto& [button, itsAnswer] : kAnswers) {
    if (itsAnswer == answer) {
      return button;
    }
  }
  return QMessageBox::Ok;
}

// A box ended by no button of its own (closed from outside) answers as its
// close button does.
int answerOf(int button, UINT type) {
  for (const auto& [itsButton, answer] : kAnswers) {
    if (itsButton == button) {
      return answer;
    }
  }
  return MessageBoxService::closeAnswer(type);
}

} // namespace

int QtMessageBoxService::show(QWidget* owner, const std::wstring& caption, const std::wstring& text, UINT type) {
  QMessageBox box(iconOf(type), QString::fromStdWString(caption), QString::fromStdWString(text), buttonsOf(type),
                  owner);
  // Escape ends the box on its close answer's button, e.g. MB_YESNO gives IDNO and so the No
  // button; each close answer is a button that buttonsOf adds for the same type.
  box.setEscapeButton(buttonOf(closeAnswer(type)));
  // exec returns the standard button that ended the box, which answerOf turns back into an ID.
  return answerOf(box.exec(), type);
}
