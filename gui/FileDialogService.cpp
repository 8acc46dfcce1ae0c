/*
 * Chooses the file dialog service: an installed replacement when one is set, else one Qt service
 * kept for the program's life; also builds the configuration files' filter.
 */
#include "FileDialogService.h"

#include "ControllerConfigFile.h"
#include "QtFileDialogService.h"

#include <atomic>

namespace {
std::atomic<FileDialogService*> g_installed{nullptr};
}

FileDialogService& FileDialogService::current() {
  static QtFileDialogService qtDialogs;
  FileDialogService* installed = g_installed.load();
  return installed != nullptr ? *installed : qtDialogs;
}

void FileDialogService::install(FileDialogService* service) { g_installed.store(service); }

std::wstring FileDialogService::configFileFilter() {
  return std::wstring(L"Config File(*.") + ControllerConfigFile::EXTENSION + L")";
}
