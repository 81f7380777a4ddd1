// The translator: the program's German texts into the language the user
// picked, for messages (sTxtDeXxF) and for whole component trees
// (TranslateP). Looking texts up is the descendant's job (TKqLangTextfile).
// GUI thread only.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <memory>

enum TLangIso639 : quint8 {
  eLi_current,
  eLi_bg,
  eLi_cs,
  eLi_da,
  eLi_de,
  eLi_el,
  eLi_en,
  eLi_eo,
  eLi_es,
  eLi_fi,
  eLi_fr,
  eLi_hi,
  eLi_hr,
  eLi_hu,
  eLi_id,
  eLi_is,
  eLi_it,
  eLi_ja,
  eLi_ms,
  eLi_nl,
  eLi_no,
  eLi_pl,
  eLi_pt,
  eLi_ro,
  eLi_ru,
  eLi_sk,
  eLi_sl,
  eLi_sv,
  eLi_tr,
  eLi_zh
};
constexpr int iLangIsoCount = 30;
extern const std::array<const char*, iLangIsoCount> asLangIsoCode;
// German display names, translated before they are shown.
extern const std::array<const char*, iLangIsoCount> asLangIsoName;

// The direction of a lookup: from German, from English, or from the language
// now shown, each into the new language.
enum TLangMode : quint8 { lmDe2Xx, lmEn2Xx, lmS2T };

// A handler for a component; it sets fDone to take the component over.
using TLangComponentEvent = std::function<void(QObject* xSender, QObject* xComp, bool& fDone)>;
using TLangComponentEventRef = std::shared_ptr<const TLangComponentEvent>;

// The language of a code ("de", case-insensitive); English for an unknown code.
TLangIso639 LangFromCodeF(const QString& sCode);
// German for a German locale, English for every other.
TLangIso639 LangFromLcidF(int iQLocaleLanguage);

// Framework forms and frames take part in the translation walk through this:
// they record the language they show.
class IKqLangTarget {
 public:
  virtual ~IKqLangTarget() = default;
  virtual bool fLangIsFormF() const = 0;               // a form, else a frame
  virtual bool fLangTransDoF() const { return true; }  // a form may decline
  virtual TLangIso639 eLangF() const = 0;
  virtual void LangSetP(TLangIso639 e) = 0;
  virtual void LangTransFinalP() {}  // after the form's or frame's own texts
};

// Datasets take part in the walk through this: their field labels.
class IKqLangDataset {
 public:
  virtual ~IKqLangDataset() = default;
  virtual int iLangFieldCountF() const = 0;
  virtual QString sLangFieldNameF(int i) const = 0;
  virtual QString sLangDisplayLabelF(int i) const = 0;
  virtual void LangDisplayLabelSetP(int i, const QString& s) = 0;
};

class TKqLang {
 public:
  // Handles a component of a class the walk should treat in its own way
  // (list items, tab texts, column titles, ...); returns true when it did.
  using TClassHandler = std::function<bool(TKqLang& xLang, QObject* xComp)>;

  TKqLang();
  virtual ~TKqLang() = default;

  TLangIso639 eLangIsoFrom = eLi_de;
  TLangIso639 eLangIsoTo = eLi_de;
  std::array<int, iLangIsoCount> aiImgLang;

  TLangComponentEvent OnComponentAll;
  TLangComponentEvent OnComponentMiss;

  TLangIso639 LangIsoApplication() const { return eLangIso; }
  TLangIso639 LangIsoNew() const { return eLangIsoNew; }
  TLangMode LangMode() const { return eLangMode; }

  // Switches the whole application: every root component is walked.
  virtual void SetLangIsoApplication(TLangIso639 e);
  virtual void SetLangIsoFrom(TLangIso639 e) { eLangIsoFrom = e; }
  virtual void SetLangIsoTo(TLangIso639 e) { eLangIsoTo = e; }
  virtual void TextReloadP() {}
  virtual QString sTxtF(const QString& s) { return s; }
  virtual QString sTxtCompF(const QString& sIn, const QObject*) { return sIn; }
  // From German (English) into the new language; the mode stays set.
  virtual QString sTxtDeXxF(const QString& sTxtDe);
  virtual QString sTxtEnXxF(const QString& sTxtEn);
  // From German into the new language for callers on other threads (an
  // exception raised on a pool task): changes nothing and logs nothing.
  virtual QString sTxtDeXxSafeF(const QString& sTxtDe) const { return sTxtDe; }
  virtual void IterateLanguagesP(const std::function<void(TLangIso639)>&) {}

  void LangIsoApplicationAutoP();
  void SetLangMode(TLangMode e);
  int iLangCountF();
  QString sLangActF() const;
  int iLangImageIndexF() const { return aiImgLang[eLangIsoNew]; }

  void TranslateP(QObject* xComp);
  void TranslateOnInitP(QObject* xComp);
  void TransCompTxtP(const QObject* xComp, QString& sText, QString& sHint);
  void TranslateFieldsP(QObject* xDataset, bool fOnlyUnchanged);
  void TranslateFieldP(IKqLangDataset* xDs, const QObject* xDsObj, int iField);
  void ComponentMissNotifierAddP(const TLangComponentEventRef& x) { xListOnComponentMiss.append(x); }
  void ComponentMissNotifierRemoveP(const TLangComponentEventRef& x) { xListOnComponentMiss.removeOne(x); }

  // The widget layer registers the classes it handles itself; they are tried
  // before the built-in table, the last registered first.
  static void ClassHandlerAddP(const char* sClassName, TClassHandler xHandler);
  // The roots an application-wide switch walks; the application object when unset.
  static std::function<QList<QObject*>()> xRootsF;

 protected:
  TLangIso639 eLangIso = eLi_de;
  TLangIso639 eLangIsoNew = eLi_de;
  TLangMode eLangMode = lmDe2Xx;

 private:
  bool fTranslateOneF(QObject* xComp);
  void TextAndHintP(QObject* xComp, const char* sTextProp);
  void HintOnlyP(QObject* xComp);
  QList<TLangComponentEventRef> xListOnComponentMiss;
};
