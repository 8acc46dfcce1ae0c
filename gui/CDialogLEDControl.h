// The LED Control page of the main window.
#pragma once
#include "CDialogBaseTab.h"

class CDialogLEDControl : public CDialogBaseTab {
  Q_OBJECT
public:
  CDialogLEDControl(QWidget* parent, uint8_t deviceIndex);

  BOOL UpdateLanguage() override;
  BOOL InitData() override;
};
