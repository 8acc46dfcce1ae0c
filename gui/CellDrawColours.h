// The colours a list view's custom drawing gives one cell: what a page hands
// the cell-colour delegate, apart from both so that neither includes the other.
#pragma once
#include "qz/win32.h"

typedef DWORD COLORREF; // 0x00BBGGRR, as Windows has it

// `custom` false leaves the control's own colours.
struct CellDrawColours {
  bool custom = false;
  COLORREF textColour = 0;
  COLORREF backgroundColour = 0xFFFFFF;
  bool customText = true;
};
