// What the console's input assistant offers at the caret, without widgets:
// the entries of the context (tools, shell words and comment markers at a
// line start, the tool's arguments, values for a parameter by its type, the
// value history, the catalogue's sample, files and folders, a command's own
// entry), their rank against the typed word, the filter typed into the
// assistant and the text that replaces the word when an entry is chosen.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "LasRunItem.h"

class TColorMap32List;
class TListCp;
struct TFileData;

// Where an entry comes from; also its rank among entries of equal order.
enum TCpListItemSource : quint8 { clisList, clisHistory, clisSample };
enum TCpListItemType : quint8 {
  clitBrekkan,
  clitCommand,
  clitInternal,
  clitArgument,
  clitParameter,
  clitFilename,
  clitDirectory
};

// One entry. Marked ranges are 0-based with an exclusive end; a start below
// 0 marks nothing.
class TCpListItem {
 public:
  TCpListItem(TListCp* xList, TCpListItemSource eClis, TCpListItemType eClit, const QString& sText,
              const QString& sDesc);

  TListCp* xList;
  TCpListItemSource eClis;
  TCpListItemType eClit;
  QString sText;
  QString sDesc;
  int iSelStart = -1, iSelEnd = 0;                 // the typed word in sText
  int iTextFilterStart = -1, iTextFilterEnd = 0;   // the filter in sText
  int iDescFilterStart = -1, iDescFilterEnd = 0;   // the filter in sDesc
  int iOrder = 0;  // 0 exact, 1 prefix, higher later, 999 no match

  // Ranks the entry against the word of the token at the caret.
  void OrderSetP(const TLriToken& xLt, int iPosInToken);
  // The same with the word already taken from the token (sWordForF).
  void OrderByWordP(const QString& sWord, int iPosInToken);
  // The word the entry is ranked against: the token's raw content, for files
  // and folders only its part after the last "/".
  static QString sWordForF(const QString& sRaw, TCpListItemType eClit);
};

// Smaller order first, then list before history before sample, then the
// text ignoring case.
struct TListCpSort {
  static int iCompareF(const TCpListItem& a, const TCpListItem& b);
  bool operator()(const TCpListItem* a, const TCpListItem* b) const { return iCompareF(*a, *b) < 0; }
};

// The entries of one context; owns them.
class TListCp {
 public:
  // Text length statistics of the first column: after WidthSettleP the sum
  // holds the average (rounded up), or -1 when every text is about as long
  // as the longest.
  int iCol0TextWidthSum = 0;
  int iCol0TextWidthMax = 0;

  int size() const { return int(xItems.size()); }
  bool isEmpty() const { return xItems.empty(); }
  TCpListItem* at(int i) const { return xItems.at(size_t(i)).get(); }
  void ClearP();
  TCpListItem* xAddF(TCpListItemSource eClis, TCpListItemType eClit, const QString& sText, const QString& sDesc);
  // Appends unless an entry of that source with that text (ignoring case) exists.
  bool fAddUniqueF(TCpListItemSource eClis, TCpListItemType eClit, const QString& sText, const QString& sDesc,
                   Qt::CaseSensitivity eCs = Qt::CaseInsensitive);
  // A value used before: nothing for an empty value; entries of the same
  // text (ignoring case) become history entries; else a new history entry.
  // True when an entry was added.
  bool fItemHistAddF(const QString& sTxt);
  void SortP();
  void WidthStatAddP(const QString& sText);
  void WidthSettleP();

 private:
  std::vector<std::unique_ptr<TCpListItem>> xItems;
};

// One shell word offered at a line start.
struct TShellWord {
  const char* sWord;
  QString (*xDescF)();
};
// The shell words in the order offered, with their (translated) descriptions.
const std::vector<TShellWord>& xShellWordsF();
// The description of a shell word, else of a command of the command table;
// empty for neither.
QString sShellWordDescF(const QString& sWord);

// What the assistant needs of its surroundings.
struct TCpContext {
  // The tool catalogue; without one the token's command list gives it.
  const TdmArgumentCache* xCache = nullptr;
  bool fHistUpdateDone = false;
  QStringList xSlArgHist;  // "<argument><position>=<value>;<value>;..."
  const TColorMap32List* xCmlClass = nullptr;  // "PointClass"
  int iProcessorCount = 1;
  QString sDirectory;  // the file list's folder, with a trailing "/"
  // Every file of the file list (no subfolders, every kind).
  std::function<void(const std::function<void(const TFileData&)>&)> xIterateFiles;
};

// The assistant's list for one token: build, filter, result.
class TLcpModel {
 public:
  TCpContext xCtx;
  TLriToken xLtCurrent;
  int iPosInToken = 0;
  bool fToolArgumentsOnly = false;
  bool fToolArgumentsOnlyVisible = false;  // the token is an argument of a tool
  TListCp xCpList;
  std::vector<TCpListItem*> xCpListFilter;  // does not own
  bool fFilterUsed = false;                 // the filter list is shown
  QString sFilter;                          // trimmed, lower case

  // Builds the list for the token, filter empty; true when it has entries.
  bool fPrepareF(const TLriToken& xLt, int iPosInToken);
  // Builds the list for the stored token again.
  void CpListUpdateP();
  // Applies a filter text; true when it has hits (or is empty).
  bool fFilterSetF(const QString& sFilterIn);
  // The shown entries: the filter's hits, else every entry.
  int iUsedCountF() const { return fFilterUsed ? int(xCpListFilter.size()) : xCpList.size(); }
  TCpListItem* xUsedF(int i) const;
  // The text that replaces the word at the caret for the shown entry i;
  // empty when cancelled or nothing (i < 0) is chosen, and for the entry
  // that names the line's command at a word after the program word.
  QString sResultF(int i, bool fCancel) const;
  // Enter typed in the editor takes the shown entry i: after a move in the
  // list (fMoved), or when the entry holds the word typed at the caret and
  // taking it changes that word. Otherwise Enter stays the editor's.
  bool fEnterTakesF(int i, bool fMoved) const;
  // Tab typed in the editor (and every other key there that takes an entry:
  // Ctrl+Space, Alt+Enter) takes the shown entry i when the user moved to
  // it (fMoved), the assistant's filter found it, or it fits the word typed
  // at the caret (or nothing was typed for it to fit); an entry that matches
  // nothing typed never replaces the word.
  bool fTabTakesF(int i, bool fMoved) const;
  // Where the program word of the token's line stands: 1 after "!C", else 0.
  int iProgramIdxF() const;
  // The hint: the token's description, after the entry's one when it goes there.
  QString sHintF(const TCpListItem* xSel, bool fDescInHint) const;
  // The word at the caret (the token's raw content, blanks count as none).
  QString sWordF() const;

 private:
  const TdmArgumentCache* xCacheF() const;
  void LineStartAddP();
  void ArgumentsAddP();
  void ParameterAddP(const TLriToken& xArg);
  void ValueListAddP(const TArgumentParamInfo& xApi);
  void RangeAddP(double dStart, double dEnd, double dStep, bool fDecimal);
  void FilesAddP(const TArgumentParamInfo& xApi);
  int HistoryAddF(const TLriToken& xArg);
};
