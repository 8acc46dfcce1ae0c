#include "CDialogPackageCounter.h"

CDialogPackageCounter::CDialogPackageCounter(QWidget* parent, uint8_t deviceIndex) : CDialogBaseTab(parent, deviceIndex) {}

BOOL CDialogPackageCounter::UpdateLanguage() { return TRUE; }

BOOL CDialogPackageCounter::InitData() { return TRUE; }
