// Where Netvise's file dialogs go: the Qt dialogs of a running program, or a
// replacement that a test installs to answer them.
#pragma once
#include <optional>
#include <string>

class QWidget;

class FileDialogService {
public:
  virtual ~FileDialogService() = default;

  // Asks, on the GUI thread, for a file to write. filter is in Qt's form
  // ("Config File(*.cfg)"); defaultExtension is added to a name typed without
  // one. With askBeforeReplacing an existing file is only taken after the user
  // agreed to replace it; without it (a writer that merges into the file) no
  // such question is asked. nullopt when the user cancelled.
  virtual std::optional<std::wstring> askSaveFileName(QWidget* owner, const std::wstring& defaultExtension,
                                                      const std::wstring& fileName, const std::wstring& filter,
                                                      bool askBeforeReplacing) = 0;

  // Asks, on the GUI thread, for an existing file to read; nullopt when the user cancelled.
  virtual std::optional<std::wstring> askOpenFileName(QWidget* owner, const std::wstring& filter) = 0;

  // The filter of the controller configuration files: "Config File(*.cfg)".
  static std::wstring configFileFilter();

  // The service in use; the Qt dialogs unless a replacement is installed.
  static FileDialogService& current();

  // Installs a replacement (not owned); nullptr restores the Qt dialogs.
  static void install(FileDialogService* service);
};
