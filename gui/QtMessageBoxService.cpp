#include "QtMessageBoxService.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

QMessageBox::Icon iconOf(UINT type) {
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

int answerOf(int button) {
  switch (button) {
  case QMessageBox::Cancel:
    return IDCANCEL;
  case QMessageBox::Yes:
    return IDYES;
  case QMessageBox::No:
    return IDNO;
  case QMessageBox::Retry:
    return IDRETRY;
  default:
    return IDOK;
  }
}

} // namespace

int QtMessageBoxService::show(QWidget* owner, const std::wstring& caption, const std::wstring& text, UINT type) {
  QMessageBox box(iconOf(type), QString::fromStdWString(caption), QString::fromStdWString(text), buttonsOf(type),
                  owner);
  const QMessageBox::StandardButtons buttons = buttonsOf(type);
  // Escape answers as the Windows box does: Cancel or No where there is one, else OK.
  if (buttons.testFlag(QMessageBox::Cancel)) {
    box.setEscapeButton(QMessageBox::Cancel);
  } else if (buttons.testFlag(QMessageBox::No)) {
    box.setEscapeButton(QMessageBox::No);
  } else {
    box.setEscapeButton(QMessageBox::Ok);
  }
  return answerOf(box.exec());
}
