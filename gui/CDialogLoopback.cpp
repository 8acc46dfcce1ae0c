#include "CDialogLoopback.h"

CDialogLoopback::CDialogLoopback(QWidget* parent, uint8_t deviceIndex) : CDialogBaseTab(parent, deviceIndex) {}

BOOL CDialogLoopback::UpdateLanguage() { return TRUE; }

BOOL CDialogLoopback::InitData() { return TRUE; }
