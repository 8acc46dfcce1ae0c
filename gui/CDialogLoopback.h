// The Loopback Test page of the main window.
#pragma once
#include "CDialogBaseTab.h"

class CDialogLoopback : public CDialogBaseTab {
  Q_OBJECT
public:
  CDialogLoopback(QWidget* parent, uint8_t deviceIndex);

  BOOL UpdateLanguage() override;
  BOOL InitData() override;
};
