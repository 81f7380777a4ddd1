// The console's command items in editor order, and the matching of items to
// the editor text after an edit: typing within one line re-tokenizes the item
// of that line, anything else (a new line, a moved line, a change across
// lines, an edit that changes an item's lines) matches every command to the
// item of the same text.
#pragma once

#include <QPointer>
#include <array>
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
  // Called after an item's run state changed.
  std::function<void(TLasRunItem*, TLasRunItmState eOld)> OnStateChanged;
  // Called while an item goes, after it left the list: its run-task frame
  // and pane link are still set.
  std::function<void(TLasRunItem*)> OnItemFree;

  // Items per state, and those of the count before.
  std::array<int, 4> aiLrisStat{}, aiLrisStatBefore{};
  // Counts the items by state; true while some item waits to run or runs.
  bool fLrisStatRunningF();

  bool fLasRunItemOfLineF(int iLine, TLasRunItem*& xItem) const;
  bool fLasRunItemFindF(const QString& sText, bool fUnmarkedOnly, TLasRunItem*& xItem) const;
  int iUnmarkedFreeF();
  void LrlClearP();
  void SortP();

  // The editor's text changed in the lines [iFirst, iLast] as they are now
  // (reported for every change before EditChangedP).
  void EditRangeP(int iFirst, int iLast);
  // The editor changed with the caret on line iCaretLine. Only a change
  // within one line of one command re-tokenizes that command alone; a change
  // that reaches other lines (a paste over several lines, a moved block, an
  // undo or replace across lines) matches every line, also when the line
  // count stays.
  void EditChangedP(int iCaretLine);
  // Forces the next change to match every line (line moved up or down).
  void SetFullPending(bool f) { fFullPending = f; }
  void MatchFullP();
  int iFullPassCount = 0;  // how many full passes ran

 private:
  int iLineCountLast = -1;
  bool fFullPending = true;
  int iEditLine = -1;  // the one line changed since the last match, -1: none reported
  TKqNotifier<TDataArgument>::TProcRef xOnCatalogue;
};
