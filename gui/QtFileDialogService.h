// The file dialogs of the running program: Qt's own.
#pragma once
#include "FileDialogService.h"

// Each method builds its own QFileDialog and blocks in it until it closes; nothing is kept between
// calls.
class QtFileDialogService : public FileDialogService {
public:
  std::optional<std::wstring> askSaveFileName(QWidget* owner, const std::wstring& defaultExtension,
                                              const std::wstring& fileName, const std::wstring& filter,
                                              bool askBeforeReplacing) override;
  std::optional<std::wstring> askOpenFileName(QWidget* owner, const std::wstring& filter) override;
};
