// The Package Counter page of the main window.
#pragma once
#include "CDialogBaseTab.h"

class CDialogPackageCounter : public CDialogBaseTab {
  Q_OBJECT
public:
  CDialogPackageCounter(QWidget* parent, uint8_t deviceIndex);

  BOOL UpdateLanguage() override;
  BOOL InitData() override;
};
