#include "CAboutDlg.h"

#include "BuiltinPictures.h"
#include "KoraUtility.h"
#include "TextFit.h"
#include "UiHelpers.h"

#include <QIcon>
#include <QLabel>
#include <QPushButton>

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("About Kelvarine Netvise"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  const QRect client = dialogQRect(0, 0, 247, 85);
  setFixedSize(client.size());

  auto* icon = new QLabel(this);
  const QRect iconRect = dialogQRect(26, 21, 21, 20);
  icon->setGeometry(iconRect);
  // The pixmap is requested at the label's pixel size, so the icon follows the dialog-unit
  // scaling.
  icon->setPixmap(BuiltinPictures::icon(QStringLiteral("icon.png")).pixmap(iconRect.size()));

  m_staticVersion = new QLabel(QStringLiteral("Kelvarine Netvise Version "), this);
  m_staticVersion->setGeometry(dialogQRect(54, 21, 176, 10));

  auto* notice = new QLabel(QStringLiteral("Copyright (C) Kelvarine. All rights reserved."), this);
  notice->setGeometry(dialogQRect(54, 34, 158, 16));
  notice->setWordWrap(true);

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setGeometry(dialogQRect(190, 63, 50, 14));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  // The version is appended before fitting, so the fit measures the full version line.
  ShowProgramVersion();
  fitTextsToControls(this);
}

void CAboutDlg::ShowProgramVersion() {
  std::wstring version;
  // A nonzero result leaves the line with only its prefix text and no number.
  if (getProductVersion(version) == 0) {
    m_staticVersion->setText(m_staticVersion->text() + QString::fromStdWString(version));
  }
}
