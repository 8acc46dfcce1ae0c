// The automation object of the main window. The program carries its class
// factory description but never registers it, and creates no object during a
// run: the only trace it leaves is the main window's hide-instead-of-close
// branch, which therefore is never taken.
#pragma once

class CQZWinDialogDlg;

class CQZWinDialogDlgAutoProxy {
public:
  struct Factory {
    const char* classId;
    const char* programId;
    bool multipleInstances;
  };
  // Described, never registered.
  static const Factory factory;
  static constexpr const char* kInterfaceId = "C83F2A17-49D6-4B05-9E3C-71A4D5B08E26";
  static constexpr const char* kLibraryId = "2E94B6D0-1C7F-4A83-B5E2-9F06C3D871A4";

  // Attaches to the application's main window when that is a main window of a
  // controller (it never is: the device list is).
  explicit CQZWinDialogDlgAutoProxy(CQZWinDialogDlg* mainWindow);
  ~CQZWinDialogDlgAutoProxy();
  CQZWinDialogDlgAutoProxy(const CQZWinDialogDlgAutoProxy&) = delete;
  CQZWinDialogDlgAutoProxy& operator=(const CQZWinDialogDlgAutoProxy&) = delete;

  CQZWinDialogDlg* m_pDialog = nullptr;
};
