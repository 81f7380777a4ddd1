// The console's command items in editor order, and the matching of items to
// the editor text after an edit: typing re-tokenizes the item under the
// caret, anything else (a new line, a moved line, an edit that changes an
// item's lines) matches every command to the item of the same text.
#pragma once

#include <QPointer>
#include <functional>

#include "LasRunItem.h"

class TListLri : public TListIt<TLasRunItem*> {
 public:
  // The catalogue may be null (every first word is then a command).
  TListLri(const ILriLines* xLines, TdmArgumentCache* xCache);
  ~TListLri();
  TListLri(const TListLri&) = delete;
  TListLri& operator=(const TListLri&) = delete;

  const ILriLines* xLines;
  QPointer<TdmArgumentCache> xCache;
  // Called after an item was tokenized or moved (the editor's line mark).
  std::function<void(TLasRunItem*)> OnMarkUpdate;

  bool fLasRunItemOfLineF(int iLine, TLasRunItem*& xItem) const;
  bool fLasRunItemFindF(const QString& sText, bool fUnmarkedOnly, TLasRunItem*& xItem) const;
  int iUnmarkedFreeF();
  void LrlClearP();
  void SortP();

  // The editor changed with the caret on line iCaretLine.
  void EditChangedP(int iCaretLine);
  // Forces the next change to match every line (line moved up or down).
  void SetFullPending(bool f) { fFullPending = f; }
  void MatchFullP();
  int iFullPassCount = 0;  // how many full passes ran

 private:
  int iLineCountLast = -1;
  bool fFullPending = true;
  TKqNotifier<TDataArgument>::TProcRef xOnCatalogue;
};
