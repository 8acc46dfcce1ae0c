/*
 * Builds one controller's file name: number 2 gives "qz6295_2.cfg".
 */
#include "ControllerConfigFile.h"

#include <cwchar>

std::wstring ControllerConfigFile::perControllerName(int number) {
  wchar_t name[32] = {};
  std::swprintf(name, 32, L"%ls_%d.%ls", BASE_NAME, number, EXTENSION);
  return name;
}
