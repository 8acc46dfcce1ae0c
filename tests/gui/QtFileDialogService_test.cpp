// Qt's save dialog as the program shows it, answered by a user who picks an
// existing file: it asks before replacing the file only when told to.
#include "QtFileDialogService.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(QtFileDialogService, AsksBeforeReplacingAnExistingFileOnlyWhenTold) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString path = folder.filePath(QStringLiteral("qz6295.cfg"));
  QFile existing(path);
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.close();

  for (const bool askBeforeReplacing : {true, false}) {
    bool asked = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&]() {
      QWidget* modal = QApplication::activeModalWidget();
      if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        asked = true;
        box->button(QMessageBox::Yes)->click();
      } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
        dialog->selectFile(path);
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
      }
    });
    user.start(20);
    QtFileDialogService service;
    const std::optional<std::wstring> answer =
        service.askSaveFileName(nullptr, L"cfg", L"qz6295", L"Config File(*.cfg)", askBeforeReplacing);
    user.stop();
    EXPECT_EQ(asked, askBeforeReplacing);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(QString::fromStdWString(*answer), path);
  }
}

} // namespace
