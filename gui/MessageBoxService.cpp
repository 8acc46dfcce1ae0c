#include "MessageBoxService.h"

#include "QtMessageBoxService.h"

#include <atomic>

namespace {
std::atomic<MessageBoxService*> g_installed{nullptr};
}

MessageBoxService& MessageBoxService::current() {
  static QtMessageBoxService qtBoxes;
  MessageBoxService* installed = g_installed.load();
  return installed != nullptr ? *installed : qtBoxes;
}

void MessageBoxService::install(MessageBoxService* service) { g_installed.store(service); }
