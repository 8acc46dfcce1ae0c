/*
 * Holds the installed message box service and the session-ended flag in atomics, and answers a box
 * without showing it once the session has ended.
 */
#include "MessageBoxService.h"

#include "QtMessageBoxService.h"

#include <atomic>

namespace {
std::atomic<MessageBoxService*> g_installed{nullptr};
std::atomic<bool> g_sessionEnded{false};
}

MessageBoxService& MessageBoxService::current() {
  static QtMessageBoxService qtBoxes;
  MessageBoxService* installed = g_installed.load();
  return installed != nullptr ? *installed : qtBoxes;
}

void MessageBoxService::install(MessageBoxService* service) { g_installed.store(service); }

int MessageBoxService::ask(QWidget* owner, const std::wstring& caption, const std::wstring& text, UINT type) {
  return sessionEnded() ? closeAnswer(type) : current().show(owner, caption, text, type);
}

int MessageBoxService::closeAnswer(UINT type) {
  // The low four bits name the buttons; for example MB_YESNO | MB_ICONQUESTION is 0x24, masked to
  // 0x04, which gives IDNO.
  switch (type & 0x0F) {
  case MB_OKCANCEL:
  case MB_YESNOCANCEL:
  case MB_RETRYCANCEL:
    return IDCANCEL;
  case MB_YESNO:
    return IDNO;
  default:
    return IDOK;
  }
}

void MessageBoxService::setSessionEnded(bool ended) { g_sessionEnded.store(ended); }

bool MessageBoxService::sessionEnded() { return g_sessionEnded.load(); }
