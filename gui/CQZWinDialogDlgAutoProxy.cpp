/*
 * Links an automation proxy and its dialog both ways: construction registers the proxy with the
 * dialog, and destruction clears that link again, each skipped for a null dialog.
 */
#include "CQZWinDialogDlgAutoProxy.h"

#include "CQZWinDialogDlg.h"

const CQZWinDialogDlgAutoProxy::Factory CQZWinDialogDlgAutoProxy::factory = {
    "5B1C9D42-7E30-4F6A-A1D8-3C92E07B64F1", "QZWinDialog.Application", true};

CQZWinDialogDlgAutoProxy::CQZWinDialogDlgAutoProxy(CQZWinDialogDlg* mainWindow) : m_pDialog(mainWindow) {
  if (m_pDialog != nullptr) {
    m_pDialog->setAutoProxy(this);
  }
}

CQZWinDialogDlgAutoProxy::~CQZWinDialogDlgAutoProxy() {
  if (m_pDialog != nullptr) {
    m_pDialog->setAutoProxy(nullptr);
  }
}
