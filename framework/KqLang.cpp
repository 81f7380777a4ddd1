/*
 * Translates single strings and whole object trees. A language mode yields the from and to
 * languages, and sTxtCompF, which a descendant overrides, does the lookup between them. The walk,
 * TranslateP, visits an object, lets fTranslateOneF choose by interface or class which properties
 * to translate, and then goes into the object's children. The mode and both languages are shared
 * state: they must be set before a lookup, and a form or frame changes the from language during
 * the walk.
 */
#include "KqLang.h"

#include <QCoreApplication>
#include <QLocale>
#include <QVariant>

#include "KqComponent.h"
#include "KqConsole.h"
#include "KqStrings.h"
#include "KqToolkitLang.h"

// Indexed by TLangIso639, so the order must match the enum: entry 4, "de", belongs to eLi_de.
const std::array<const char*, iLangIsoCount> asLangIsoCode = {
    "..", "bg", "cs", "da", "de", "el", "en", "eo", "es", "fi", "fr", "hi", "hr", "hu", "id",
    "is", "it", "ja", "ms", "nl", "no", "pl", "pt", "ro", "ru", "sk", "sl", "sv", "tr", "zh"};

const std::array<const char*, iLangIsoCount> asLangIsoName = {
    "<current>",  "Bulgarisch",  "Tschechisch", "Dänisch",    "Deutsch",       "Griechisch",
    "Englisch",   "Esperanto",   "Spanisch",    "Finnisch",   "Französisch",   "Hindi",
    "Kroatisch",  "Ungarisch",   "Indonesisch", "Isländisch", "Italienisch",   "Japanisch",
    "Malaysisch", "Holländisch", "Norwegisch",  "Polnisch",   "Portugiesisch", "Rumänisch",
    "Russisch",   "Slowakisch",  "Slowenisch",  "Schwedisch", "Türkisch",      "Chinesisch"};

std::function<QList<QObject*>()> TKqLang::xRootsF;

namespace {

struct TClassEntry {
  QByteArray sClass;
  TKqLang::TClassHandler xHandler;
};

// The list is built on first use, so a handler can also be registered from another unit's static
// initialiser.
QList<TClassEntry>& xClassHandlersF() {
  static QList<TClassEntry> x;
  return x;
}

// A name that starts with a small x marks an object whose texts stay as they are. A null pointer
// counts as unmarked.
bool fNameStartsWithXF(const QObject* x) {
  return x && x->objectName().startsWith(u'x');
}

// The grey text an empty edit shows.
void PlaceholderP(TKqLang& xLang, QObject* xComp) {
  QString s = xComp->property("placeholderText").toString();
  if (s.isEmpty()) return;
  QString sUnused = s;
  xLang.TransCompTxtP(xComp, s, sUnused);
  xComp->setProperty("placeholderText", s);
}

}  // namespace

TLangIso639 LangFromCodeF(const QString& sCode) {
  for (int i = 0; i < iLangIsoCount; ++i)
    if (sCode.compare(QLatin1String(asLangIsoCode[static_cast<size_t>(i)]), Qt::CaseInsensitive) == 0)
      return static_cast<TLangIso639>(i);
  return eLi_en;
}

TLangIso639 LangFromLcidF(int iQLocaleLanguage) {
  return iQLocaleLanguage == QLocale::German ? eLi_de : eLi_en;
}

TKqLang::TKqLang() {
  aiImgLang.fill(-1);
}

// eLangIso keeps the old language until the walk is over, because lmS2T takes it as the from
// language. Going from German to English, the walk starts with from = de and to = en, and only
// afterwards does eLangIso become en. eLangIsoNew must be set before SetLangMode, which passes it
// on as the to language.
void TKqLang::SetLangIsoApplication(TLangIso639 e) {
  // the toolkit's dialogs follow, also for the language the program starts in
  fToolkitLangSetF(QString::fromLatin1(asLangIsoCode[e]));
  if (e == eLangIso) return;
  LogP(sFormatSafeF(QStringLiteral("Set language to [%s]"), {asLangIsoCode[e]}), ltInfo);
  eLangIsoNew = e;
  SetLangMode(lmS2T);
  const QList<QObject*> xRoots = xRootsF ? xRootsF() : QList<QObject*>{QCoreApplication::instance()};
  for (QObject* x : xRoots)
    if (x) TranslateP(x);
  eLangIso = eLangIsoNew;
}

QString TKqLang::sTxtDeXxF(const QString& sTxtDe) {
  SetLangMode(lmDe2Xx);
  return sTxtCompF(sTxtDe, nullptr);
}

QString TKqLang::sTxtEnXxF(const QString& sTxtEn) {
  SetLangMode(lmEn2Xx);
  return sTxtCompF(sTxtEn, nullptr);
}

void TKqLang::LangIsoApplicationAutoP() {
  try {
    const TLangIso639 e = LangFromLcidF(QLocale::system().language());
    LogP(sFormatSafeF(QStringLiteral("System language is [%s]"), {asLangIsoCode[e]}), ltInfo);
    SetLangIsoApplication(e);
  } catch (...) {
    LogExceptionP(QStringLiteral("lang"), ltError);
  }
}

// Recomputes both languages, which also drops a from language that a form or frame has set during
// a walk. The virtual setters let a descendant keep its own data in step.
void TKqLang::SetLangMode(TLangMode e) {
  eLangMode = e;
  SetLangIsoFrom(e == lmDe2Xx ? eLi_de : (e == lmEn2Xx ? eLi_en : eLangIso));
  SetLangIsoTo(eLangIsoNew);
}

int TKqLang::iLangCountF() {
  int n = 0;
  IterateLanguagesP([&](TLangIso639) { ++n; });
  return n;
}

QString TKqLang::sLangActF() const {
  return QString::fromLatin1(asLangIsoCode[eLangIso]).toUpper();
}

void TKqLang::ClassHandlerAddP(const char* sClassName, TClassHandler xHandler) {
  xClassHandlersF().prepend({QByteArray(sClassName), std::move(xHandler)});
}

// Changes both strings in place. They must be compared before sText is overwritten; equal ones
// need one lookup and stay equal. If the hint's lookup raises, sText is already translated and
// sHint is unchanged.
void TKqLang::TransCompTxtP(const QObject* xComp, QString& sText, QString& sHint) {
  if (fNameStartsWithXF(xComp)) return;
  try {
    const bool fSame = sText == sHint;
    sText = sTxtCompF(sText, xComp);
    sHint = fSame ? sText : sTxtCompF(sHint, xComp);
  } catch (...) {
    LogExceptionP(QStringLiteral("LangCmp"), ltError);
  }
}

void TKqLang::TextAndHintP(QObject* xComp, const char* sTextProp) {
  QString sText = xComp->property(sTextProp).toString();
  QString sHint = xComp->property("toolTip").toString();
  TransCompTxtP(xComp, sText, sHint);
  xComp->setProperty(sTextProp, sText);
  if (!sHint.isEmpty()) xComp->setProperty("toolTip", sHint);
}

void TKqLang::HintOnlyP(QObject* xComp) {
  QString sHint = xComp->property("toolTip").toString();
  if (sHint.isEmpty()) return;
  // The equal copy makes TransCompTxtP do a single lookup.
  QString sUnused = sHint;
  TransCompTxtP(xComp, sHint, sUnused);
  xComp->setProperty("toolTip", sHint);
}

// Handles one component by its class; true when the walk must not go into
// what it owns.
bool TKqLang::fTranslateOneF(QObject* xComp) {
  if (auto* xTarget = dynamic_cast<IKqLangTarget*>(xComp)) {
    if (xTarget->fLangIsFormF()) {
      // A form that already shows the target language is skipped with its whole subtree. LangSetP
      // below records the new language, so a second visit ends here.
      if (!xTarget->fLangTransDoF() || xTarget->eLangF() == eLangIsoTo) return true;
      // This from language stays in force after the return, so the components inside the form are
      // looked up from the language the form shows.
      SetLangIsoFrom(xTarget->eLangF());
      const QString sCaption = xComp->property("windowTitle").toString();
      // Only the title's head is looked up; a variable tail is put back unchanged. The position
      // counts from 1: in "Kunden (3)" a cut at 7 gives the head "Kunden" and the tail " (3)".
      const int iCut =
          iPosAnyF({QStringLiteral(" ("), QStringLiteral(" ["), QStringLiteral(" -")}, sCaption, false);
      QString sHead = iCut > 0 ? sCaption.left(iCut - 1) : sCaption;
      QString sHint = sHead;
      TransCompTxtP(xComp, sHead, sHint);
      xComp->setProperty("windowTitle", sHead + (iCut > 0 ? sCaption.mid(iCut - 1) : QString()));
      xTarget->LangTransFinalP();
      xTarget->LangSetP(eLangIsoNew);
    } else if (xTarget->eLangF() != eLangIsoTo) {
      // The frame's own language applies only to its LangTransFinalP. Setting the saved mode again
      // derives the from language anew before the walk goes into the frame's children.
      const TLangMode eMode = eLangMode;
      SetLangIsoFrom(xTarget->eLangF());
      xTarget->LangTransFinalP();
      SetLangMode(eMode);
      xTarget->LangSetP(eLangIsoNew);
    }
    return false;
  }
  // A handler that returns false passes the component on to the next match and finally to the
  // table below. After one returns true, the walk still goes into the children.
  for (const TClassEntry& e : xClassHandlersF())
    if (xComp->inherits(e.sClass.constData()) && e.xHandler(*this, xComp)) return false;
  if (dynamic_cast<IKqLangDataset*>(xComp)) {
    TranslateFieldsP(xComp, false);
    return false;
  }
  if (xComp->inherits("QDialog") || xComp->inherits("QMainWindow") || xComp->inherits("QDockWidget")) {
    TextAndHintP(xComp, "windowTitle");
  } else if (xComp->inherits("QLabel") || xComp->inherits("QAbstractButton")) {
    TextAndHintP(xComp, "text");
  } else if (xComp->inherits("QGroupBox")) {
    TextAndHintP(xComp, "title");
  } else if (xComp->inherits("QAbstractSpinBox") || xComp->inherits("QComboBox") ||
             xComp->inherits("QLineEdit") || xComp->inherits("QTabWidget")) {
    HintOnlyP(xComp);
    PlaceholderP(*this, xComp);
  } else if (xComp->inherits("QPlainTextEdit") || xComp->inherits("QTextEdit")) {
    PlaceholderP(*this, xComp);
    // Each line is looked up as a text of its own, since a row of the language file cannot hold a
    // line break.
    QStringList xLines = xComp->property("plainText").toString().split(u'\n');
    for (QString& s : xLines) s = sTxtCompF(s, xComp);
    if (!fNameStartsWithXF(xComp)) xComp->setProperty("plainText", xLines.join(u'\n'));
  } else if (xComp->inherits("QAction")) {
    // a menu entry: separators stay, access keys are not part of the text
    QString sText = xComp->property("text").toString();
    // a short text of its own for tool bar buttons (one that only follows the text is left alone)
    QString sIcon = xComp->property("iconText").toString();
    // Qt derives an unset icon text from the text, so "&Drucken..." yields "Drucken". Writing that
    // back would fix it, and it would no longer follow the text.
    if (!sIcon.isEmpty() && sIcon != sRemoveSuffixF(QString(sText).remove(u'&'), QStringLiteral("..."))) {
      QString sUnused = sIcon;
      TransCompTxtP(xComp, sIcon, sUnused);
      xComp->setProperty("iconText", sIcon);
    }
    if (!sText.isEmpty() && sText != QStringLiteral("-")) {
      // The access key mark would make the lookup miss: "&Datei" has to be searched as "Datei".
      sText.remove(u'&');
      QString sHint = xComp->property("toolTip").toString().remove(u'&');
      TransCompTxtP(xComp, sText, sHint);
      xComp->setProperty("text", sText);
      xComp->setProperty("toolTip", sHint);
    } else if (sText.isEmpty()) {
      // a picture-only action still has its hint
      HintOnlyP(xComp);
    }
  } else if (xComp->inherits("QAbstractItemView")) {
    // grids keep their column titles
  } else {
    bool fDone = false;
    if (OnComponentMiss) OnComponentMiss(nullptr, xComp, fDone);
    // Works on a copy, so a handler may add or remove notifiers while it runs. The handlers share
    // fDone and all of them are called, even after one has set it.
    for (const TLangComponentEventRef& x : QList<TLangComponentEventRef>(xListOnComponentMiss)) {
      try {
        (*x)(nullptr, xComp, fDone);
      } catch (...) {
        LogExceptionP(QStringLiteral("trans"), ltError);
      }
    }
    if (!fDone && xComp->isWidgetType()) HintOnlyP(xComp);
    return fDone;
  }
  return false;
}

// Parents come before children. An exception is caught at the object that raised it, so its own
// children are left out but its siblings are still visited.
void TKqLang::TranslateP(QObject* xComp) {
  if (!xComp) return;
  try {
    bool fDone = false;
    if (OnComponentAll) {
      OnComponentAll(nullptr, xComp, fDone);
      if (fDone) return;
    }
    if (fTranslateOneF(xComp)) return;
    for (QObject* x : xComponentsF(xComp)) TranslateP(x);
  } catch (...) {
    LogExceptionP(QStringLiteral("lang trans comp"), ltError);
  }
}

// Field labels that still equal the field name are taken as English and translated first;
// everything else is then walked as German. The order matters because each step sets the mode it
// needs, and lmDe2Xx is left set at the end.
void TKqLang::TranslateOnInitP(QObject* xComp) {
  if (!xComp) return;
  bool fModeSet = false;
  for (QObject* x : xComponentsF(xComp))
    if (dynamic_cast<IKqLangDataset*>(x)) {
      if (!fModeSet) SetLangMode(lmEn2Xx);
      fModeSet = true;
      TranslateFieldsP(x, true);
    }
  SetLangMode(lmDe2Xx);
  if (eLangIso != eLi_de) TranslateP(xComp);
}

void TKqLang::TranslateFieldsP(QObject* xDataset, bool fOnlyUnchanged) {
  auto* xDs = dynamic_cast<IKqLangDataset*>(xDataset);
  if (!xDs || fNameStartsWithXF(xDataset)) return;
  for (int i = 0; i < xDs->iLangFieldCountF(); ++i)
    if (!fOnlyUnchanged || xDs->sLangDisplayLabelF(i) == xDs->sLangFieldNameF(i))
      TranslateFieldP(xDs, xDataset, i);
}

// A trailing "_" is cut off after the lookup, so a translation "Name_" is shown as "Name".
// Exceptions are caught per field, so one failing label does not stop the rest.
void TKqLang::TranslateFieldP(IKqLangDataset* xDs, const QObject* xDsObj, int iField) {
  try {
    xDs->LangDisplayLabelSetP(
        iField, sRemoveSuffixF(sTxtCompF(xDs->sLangDisplayLabelF(iField), xDsObj), QStringLiteral("_")));
  } catch (...) {
    LogExceptionP(QStringLiteral("LangFld"), ltError);
  }
}
