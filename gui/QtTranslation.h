// Qt's own texts (the edit fields' context menu, the standard buttons of
// message boxes and file dialogs) in the language the user chose.
#pragma once
#include "qz/win32.h"

class QtTranslation {
public:
  // Installs Qt's translation for the table language that serves language
  // (none for English) in place of the one installed before. Called when the
  // language is chosen: at start and at each switch.
  static void follow(LANGID language);
};
