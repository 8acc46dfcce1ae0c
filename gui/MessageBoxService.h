// Where Netvise's message boxes go: the Qt boxes of a running program, or a
// replacement that a test installs to record and answer them.
#pragma once
#include "qz/win32.h"

#include <string>

class QWidget;

// Message-box styles and answers, valued as the Windows ones.
#ifndef MB_OK
#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_RETRYCANCEL 0x00000005L
#define MB_ICONERROR 0x00000010L
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONWARNING 0x00000030L
#define MB_ICONINFORMATION 0x00000040L
#define IDOK 1
#define IDCANCEL 2
#define IDRETRY 4
#define IDYES 6
#define IDNO 7
#endif

class MessageBoxService {
public:
  virtual ~MessageBoxService() = default;

  // Shows one box on the GUI thread and returns the answer (IDOK, IDCANCEL,
  // IDYES, IDNO, ...).
  virtual int show(QWidget* owner, const std::wstring& caption, const std::wstring& text, UINT type) = 0;

  // The service in use; the Qt boxes unless a replacement is installed.
  static MessageBoxService& current();

  // Installs a replacement (not owned); nullptr restores the Qt boxes.
  static void install(MessageBoxService* service);

  // A box through the service in use, on the GUI thread; after the session's
  // end, none: nobody is there to answer it, and a box would hold the program
  // until the system ends it. Its answer is then its close button's.
  static int ask(QWidget* owner, const std::wstring& caption, const std::wstring& text, UINT type);

  // What a box's close button (and Escape) answers, as on Windows: Cancel or
  // No where the box has one, else OK; never a yes.
  static int closeAnswer(UINT type);

  // The session has ended under the program: no box is shown from now on.
  // (A test that ends a session of its own sets it back.)
  static void setSessionEnded(bool ended);
  static bool sessionEnded();
};
