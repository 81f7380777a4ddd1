// The translations from the language file beside the program ("<program>.lng"):
// UTF-8, ";"-separated, the language codes in the first line, one row per
// text. The one instance is xKqLang, created when the program starts.
#pragma once

#include <QList>
#include <QMutex>
#include <QStringList>
#include <memory>
#include <utility>

#include "KqLang.h"

class TKqLangTextfile : public TKqLang {
 public:
  // Reads the file named like the program with ".lng"; an empty name reads nothing.
  explicit TKqLangTextfile(const QString& sFilename = QStringLiteral("<program>"));

  const QString& Filename() const { return FFilename; }
  void SetFilename(const QString& s);

  void SetLangIsoApplication(TLangIso639 e) override { TKqLang::SetLangIsoApplication(e); }
  void SetLangIsoFrom(TLangIso639 e) override;
  void SetLangIsoTo(TLangIso639 e) override;
  void TextReloadP() override;
  QString sTxtF(const QString& sTxt) override { return sTxtCompF(sTxt, nullptr); }
  QString sTxtCompF(const QString& sIn, const QObject* xComp) override;
  QString sTxtDeXxSafeF(const QString& sTxtDe) const override;
  void IterateLanguagesP(const std::function<void(TLangIso639)>& xProc) override;

  int iLangIdxFromF(TLangIso639 e);
  // In debug mode: "text=place;place" for every text that was not found.
  const QStringList& TxtNotFound() const { return xTxtNotFound; }

 private:
  QString FFilename;
  int iLangIdxFrom = 0;
  int iLangIdxTo = 0;
  // The texts as read; replaced as a whole by TextReloadP, so that a lookup
  // on another thread always sees one complete set.
  struct TTables {
    QList<QStringList> xLangRaw;                        // per column, the texts by row
    QList<QList<std::pair<QString, int>>> xLangSorted;  // per column, (text, row) by text
    QList<std::pair<QString, TLangIso639>> xLanguages;  // the header's codes
    QList<bool> afHasTexts;  // per column, whether a row has a text of its own there
    int iColumnOfF(TLangIso639 e) const;
    // The row of the text in the column, -1 when it is not there.
    int iRowOfF(int iCol, const QString& s) const;
  };
  std::shared_ptr<const TTables> xTablesF() const;
  mutable QMutex xTablesMutex;
  std::shared_ptr<const TTables> xTables = std::make_shared<const TTables>();
  QStringList xTxtNotFound;
};
