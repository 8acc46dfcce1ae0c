/*
 * Keeps one Qt translator installed for the chosen table language, swapping it only when that
 * language changes.
 */
#include "QtTranslation.h"

#include "StringTable.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

void QtTranslation::follow(LANGID language) {
  static std::unique_ptr<QTranslator> installed;
  static LANGID current = StringTable::kEnglish;
  const LANGID table = StringTable::tableLanguage(language);
  // current starts as English, so a first call for English installs nothing.
  if (table == current) {
    return;
  }
  current = table;
  if (installed) {
    QCoreApplication::removeTranslator(installed.get());
    installed.reset();
  }
  if (table == StringTable::kEnglish) {
    return;
  }
  auto translator = std::make_unique<QTranslator>();
  const QString name = table == StringTable::kChineseSimplified ? QStringLiteral("qtbase_zh_CN")
                                                                 : QStringLiteral("qtbase_zh_TW");
  // When loading fails nothing is installed, yet current already holds table, so the same language
  // is not tried again.
  if (translator->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(translator.get());
    installed = std::move(translator);
  }
}
