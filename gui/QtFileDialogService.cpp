/*
 * Shows Qt file dialogs modally on the stack, one per call, and turns the accepted selection into
 * a wide string.
 */
#include "QtFileDialogService.h"

#include <QFileDialog>

namespace {

std::optional<std::wstring> run(QFileDialog& dialog) {
  // A dialog that was cancelled or returned no file gives nullopt; otherwise the first selected
  // file is the answer.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return std::nullopt;
  }
  return dialog.selectedFiles().constFirst().toStdWString();
}

} // namespace

std::optional<std::wstring> QtFileDialogService::askSaveFileName(QWidget* owner, const std::wstring& defaultExtension,
                                                                 const std::wstring& fileName,
                                                                 const std::wstring& filter,
                                                                 bool askBeforeReplacing) {
  QFileDialog dialog(owner, QString(), QString(), QString::fromStdWString(filter));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // The option is the inverse of the flag: asking before replacing means the overwrite question
  // stays on.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !askBeforeReplacing);
  // AnyFile accepts a name that does not exist yet, as a new file needs.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setDefaultSuffix(QString::fromStdWString(defaultExtension));
  dialog.selectFile(QString::fromStdWString(fileName));
  return run(dialog);
}

std::optional<std::wstring> QtFileDialogService::askOpenFileName(QWidget* owner, const std::wstring& filter) {
  QFileDialog dialog(owner, QString(), QString(), QString::fromStdWString(filter));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  return run(dialog);
}
