/*
 * Keeps at most one toolkit translator of its own installed and swaps it when another language
 * code is asked for. The old one goes before the new one is loaded, so a failed load leaves
 * English.
 */
#include "KqToolkitLang.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

#include "KqConsole.h"
#include "KqFormat.h"

bool fToolkitLangSetF(const QString& sCode) {
  // The application owns the translator; QPointer turns null if the application deletes it, so no
  // dangling pointer is deleted later.
  static QPointer<QTranslator> xLoaded;
  static QString sLoaded;
  QCoreApplication* xApp = QCoreApplication::instance();
  if (!xApp) return false;
  if (xLoaded && sLoaded == sCode) return true;
  if (xLoaded) {
    QCoreApplication::removeTranslator(xLoaded);
    delete xLoaded;
  }
  sLoaded.clear();
  if (sCode.isEmpty() || sCode == u"en") return sCode == u"en";
  auto* x = new QTranslator(xApp);
  if (!x->load(QLocale(sCode), QStringLiteral("qtbase"), QStringLiteral("_"),
               QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    LogP(sFormatSafeF(QStringLiteral("toolkit texts for [%s] not found"), {sCode}), ltInfo);
    delete x;
    return false;
  }
  QCoreApplication::installTranslator(x);
  xLoaded = x;
  sLoaded = sCode;
  return true;
}
