// The texts a user sees in the main window and its frames, read in one
// language and then in another: what reads the same in both and is not a
// name that is the same in both was not translated.
#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>

#include "KqLangTextfile.h"
#include "MainTavenor.h"

namespace langtexts {

// Texts that read the same in both languages: names, formats, units, the
// English terms the German interface uses, and contents (tool and argument
// names, the project in the caption).
inline bool fSameInBothF(const QString& s) {
  static const QStringList xSame = {
      "tavenor", "Brekkans", "Brekkan", "quistal", "LAS", "LAZ", "OK", "Ok", "Zoom", "Log", "Auto", "Version",
      "Info", "Name", "Start", "Status", "Filter", "Filter:", "Export", "Export...", "Sync.", "Esperanto", "Hindi",
      "RGB", "Hex", "Alpha", "Shine", "Exclusive", "Details", "Position", "Raster", "Shape", "Return",
      "Point source", "Scan angle", "DB", "DB:", "NoDebugExceptions", "MB", "Kurzhilfe: LAS/LAZ", "tool", "module",
      "verbose", "compressed", "cores", "epsg", "i", "nc", "set_version", "v", "vv", "x", "y", "z", "X", "Y", "Z", "Tool", "Reset", "Name:", "Radius:"};
  if (xSame.contains(s)) return true;
  // numbers, units and symbols; file names; the caption with its project
  static const QRegularExpression xNoWord(
      R"(^[^A-Za-zÄÖÜäöüß]*$|^[\w.-]+\.(las|laz|lay|db3|ini|pdf|txt)$|^tavenor \[.*\]$)");
  return xNoWord.match(s).hasMatch();
}

// The program's language file, looked up from German into English without
// touching the program's translator.
struct TLangRef : TKqLangTextfile {
  TLangRef() : TKqLangTextfile(QCoreApplication::applicationDirPath() + QStringLiteral("/tavenor.lng")) {
    eLangIsoNew = eLi_en;
  }
  QString sEnF(const QString& s) { return sTxtDeXxF(s); }
};

using TTexts = QMap<QString, QString>;  // place -> text

inline void AddP(TTexts& xOut, const QString& sPlace, const QString& sText) {
  const QString s = QString(sText).remove(u'&').trimmed();
  if (!s.isEmpty()) xOut.insert(sPlace, s);
}

inline QString sPathF(const QObject* x) {
  QStringList xNames;
  for (const QObject* p = x; p; p = p->parent()) {
    QString s = p->objectName();
    // an unnamed object by its class and its place among its parent's children
    if (s.isEmpty())
      s = QString::fromLatin1(p->metaObject()->className()) + u'#' +
          QString::number(p->parent() ? p->parent()->children().indexOf(const_cast<QObject*>(p)) : 0);
    xNames.prepend(s);
  }
  return xNames.join(u'.');
}

// Every text an object shows; objects named "x..." show contents, not texts.
inline void CollectP(TTexts& xOut, QObject* xObj) {
  const QString sPlace = sPathF(xObj);
  const bool fContents = xObj->objectName().startsWith(u'x');
  if (!fContents) {
    if (auto* x = qobject_cast<QAction*>(xObj)) {
      if (!x->isSeparator()) {
        AddP(xOut, sPlace + ":text", x->text());
        AddP(xOut, sPlace + ":hint", x->toolTip());
      }
    } else if (auto* x = qobject_cast<QWidget*>(xObj)) {
      AddP(xOut, sPlace + ":hint", x->toolTip());
      if (x->isWindow() || qobject_cast<QDockWidget*>(x)) AddP(xOut, sPlace + ":caption", x->windowTitle());
      if (auto* xLb = qobject_cast<QLabel*>(x)) AddP(xOut, sPlace + ":text", xLb->text());
      if (auto* xBtn = qobject_cast<QAbstractButton*>(x)) AddP(xOut, sPlace + ":text", xBtn->text());
      if (auto* xGbx = qobject_cast<QGroupBox*>(x)) AddP(xOut, sPlace + ":text", xGbx->title());
      if (auto* xMnu = qobject_cast<QMenu*>(x)) AddP(xOut, sPlace + ":text", xMnu->title());
      if (auto* xEd = qobject_cast<QLineEdit*>(x)) AddP(xOut, sPlace + ":placeholder", xEd->placeholderText());
      if (auto* xMmo = qobject_cast<QPlainTextEdit*>(x))
        AddP(xOut, sPlace + ":placeholder", xMmo->placeholderText());
      if (auto* xTab = qobject_cast<QTabWidget*>(x))
        for (int i = 0; i < xTab->count(); ++i) AddP(xOut, sPlace + ":tab" + QString::number(i), xTab->tabText(i));
      if (auto* xTab = qobject_cast<QTabBar*>(x); xTab && !qobject_cast<QTabWidget*>(x->parent()))
        for (int i = 0; i < xTab->count(); ++i) {
          AddP(xOut, sPlace + ":tab" + QString::number(i), xTab->tabText(i));
          AddP(xOut, sPlace + ":tabhint" + QString::number(i), xTab->tabToolTip(i));
        }
      if (auto* xCbo = qobject_cast<QComboBox*>(x); xCbo && !xCbo->isEditable())
        for (int i = 0; i < xCbo->count(); ++i)
          AddP(xOut, sPlace + ":item" + QString::number(i), xCbo->itemText(i));
      if (auto* xLst = qobject_cast<QListWidget*>(x))
        for (int i = 0; i < xLst->count(); ++i)
          AddP(xOut, sPlace + ":item" + QString::number(i), xLst->item(i)->text());
      if (auto* xView = qobject_cast<QAbstractItemView*>(x); xView && xView->model()) {
        const QAbstractItemModel* m = xView->model();
        for (int i = 0; i < std::min(m->columnCount(), 40); ++i)
          AddP(xOut, sPlace + ":column" + QString::number(i), m->headerData(i, Qt::Horizontal).toString());
      }
    }
  }
  for (QObject* x : xObj->children()) CollectP(xOut, x);
}

inline TTexts xTextsF() {
  QCoreApplication::processEvents();
  TTexts x;
  CollectP(x, fmMainTavenor.data());
  for (QWidget* xTop : QApplication::topLevelWidgets())
    if (xTop != fmMainTavenor.data() && !xTop->parent()) CollectP(x, xTop);
  return x;
}

// The German texts of the program's language file whose English differs, as
// patterns of the whole text ("%s", "%d", "%1" stand for anything); texts that
// are only placeholders and signs are left out.
inline QList<std::pair<QString, QRegularExpression>> axGermanF() {
  QList<std::pair<QString, QRegularExpression>> ax;
  QFile xF(QCoreApplication::applicationDirPath() + QStringLiteral("/tavenor.lng"));
  if (!xF.open(QIODevice::ReadOnly)) return ax;
  const QStringList asLines = QString::fromUtf8(xF.readAll()).split(u'\n');
  static const QRegularExpression xPlaceholder(QStringLiteral(R"(%[sd]|%\d)"));
  static const QRegularExpression xLetter(QStringLiteral("[A-Za-zÄÖÜäöüß]{2}"));
  for (qsizetype i = 1; i < asLines.size(); ++i) {
    const QStringList as = QString(asLines.at(i)).remove(u'\r').split(u';');
    if (as.size() < 2 || as.first().trimmed().isEmpty()) continue;
    const QString sDe = as.at(0), sEn = as.at(1).isEmpty() ? sDe : as.at(1);
    if (sDe == sEn || fSameInBothF(sDe) || !QString(sDe).remove(xPlaceholder).contains(xLetter)) continue;
    QStringList asParts;
    for (const QString& sPart : sDe.split(xPlaceholder)) asParts << QRegularExpression::escape(sPart);
    ax.append({sDe, QRegularExpression(u'^' + asParts.join(QStringLiteral(".*")) + u'$')});
  }
  return ax;
}

// The texts that are German texts of the language file, each with the row it matches.
inline QStringList asGermanInF(const QStringList& asTexts) {
  static const auto axDe = axGermanF();
  QStringList asFound;
  for (const QString& s : asTexts)
    for (const auto& [sDe, xRe] : axDe)
      if (xRe.match(s.trimmed()).hasMatch()) {
        asFound << s + QStringLiteral("  <- ") + sDe;
        break;
      }
  return asFound;
}

// The rows of every shown list and table: what each cell shows and its hint.
inline QStringList asCellTextsF() {
  QStringList as;
  for (QWidget* x : QApplication::allWidgets()) {
    auto* xView = qobject_cast<QAbstractItemView*>(x);
    if (!xView || !xView->isVisible() || !xView->model()) continue;
    const QAbstractItemModel* m = xView->model();
    for (int r = 0; r < std::min(m->rowCount(), 300); ++r)
      for (int c = 0; c < std::min(m->columnCount(), 40); ++c)
        for (int iRole : {int(Qt::DisplayRole), int(Qt::ToolTipRole)}) {
          const QString s = m->data(m->index(r, c), iRole).toString();
          if (!s.trimmed().isEmpty()) as << s;
        }
  }
  return as;
}

// Every place whose text reads the same in German and in English.
inline QStringList xSameF(const TTexts& xDe, const TTexts& xEn) {
  QStringList xSame;
  for (auto it = xDe.begin(); it != xDe.end(); ++it)
    if (xEn.value(it.key()) == it.value() && !fSameInBothF(it.value())) xSame << it.key() + " = " + it.value();
  return xSame;
}

}  // namespace langtexts
