#include "ListLri.h"

#include <QHash>
#include <algorithm>
#include <deque>

TListLri::TListLri(const ILriLines* xLines, TdmArgumentCache* xCache) : xLines(xLines), xCache(xCache) {
  if (!xCache) return;
  // A refresh replaces the catalogue objects: the tokens take the new ones.
  xOnCatalogue = TKqNotifier<TDataArgument>::xProcF([this](const TDataArgument&) {
    for (TLasRunItem* x : *this) x->ReparseP(-1, true);
  });
  xCache->xNoti->AddP(xOnCatalogue);
}

TListLri::~TListLri() {
  if (xCache) xCache->xNoti->RemoveP(xOnCatalogue);
  LrlClearP();
}

bool TListLri::fLasRunItemOfLineF(int iLine, TLasRunItem*& xItem) const {
  // Sorted by first line: the last item starting at or above the line.
  auto it = std::upper_bound(begin(), end(), iLine, [](int i, const TLasRunItem* x) { return i < x->iEditLineStart; });
  while (it != begin()) {
    --it;
    if ((*it)->iEditLineStart <= iLine && iLine <= (*it)->iEditLineEnd) {
      // The first such item in list order.
      while (it != begin() && (*(it - 1))->iEditLineStart <= iLine && iLine <= (*(it - 1))->iEditLineEnd) --it;
      xItem = *it;
      return true;
    }
    if ((*it)->iEditLineStart < iLine) break;
  }
  return false;
}

bool TListLri::fLasRunItemFindF(const QString& sText, bool fUnmarkedOnly, TLasRunItem*& xItem) const {
  for (TLasRunItem* x : *this) {
    if (fUnmarkedOnly && x->fMarked) continue;
    if (x->sLine == sText) {
      xItem = x;
      return true;
    }
  }
  return false;
}

int TListLri::iUnmarkedFreeF() {
  int n = 0;
  for (qsizetype i = size() - 1; i >= 0; --i) {
    if (at(i)->fMarked) continue;
    delete at(i);  // removes itself
    ++n;
  }
  return n;
}

bool TListLri::fLrisStatRunningF() {
  aiLrisStatBefore = aiLrisStat;
  aiLrisStat.fill(0);
  for (const TLasRunItem* x : *this) ++aiLrisStat[x->eLrisState];
  return aiLrisStat[lrisRunNow] + aiLrisStat[lrisRunning] > 0;
}

void TListLri::LrlClearP() {
  while (!isEmpty()) delete last();
}

void TListLri::SortP() {
  std::stable_sort(begin(), end(),
                   [](const TLasRunItem* a, const TLasRunItem* b) { return a->iEditLineStart < b->iEditLineStart; });
}

void TListLri::EditRangeP(int iFirst, int iLast) {
  if (iFirst != iLast || (iEditLine >= 0 && iEditLine != iFirst)) fFullPending = true;
  else iEditLine = iFirst;
}

void TListLri::EditChangedP(int iCaretLine) {
  // The changed line where the editor reported it, else the caret's.
  const int iLine = iEditLine >= 0 ? iEditLine : iCaretLine;
  iEditLine = -1;
  TLasRunItem* x = nullptr;
  if (xLines && xLines->iLineCountF() == iLineCountLast && !fFullPending && fLasRunItemOfLineF(iLine, x)) {
    const int iStart = x->iEditLineStart, iEnd = x->iEditLineEnd;
    x->ReparseP(iStart);
    // Typing that changes the item's lines ("^" at a line end) reaches the
    // neighbours: they are matched again.
    if (x->iEditLineStart == iStart && x->iEditLineEnd == iEnd) return;
  }
  MatchFullP();
}

void TListLri::MatchFullP() {
  fFullPending = false;
  iEditLine = -1;
  ++iFullPassCount;
  // Unmarked items by their text, in list order.
  QHash<QString, std::deque<TLasRunItem*>> xByText;
  xByText.reserve(size());
  for (TLasRunItem* x : *this) {
    x->fMarked = false;
    xByText[x->sLine].push_back(x);
  }
  const int n = xLines ? xLines->iLineCountF() : 0;
  for (int iLine = 0; iLine < n;) {
    const TItemLines g = xItemLinesF(*xLines, iLine);
    if (g.sText.trimmed().isEmpty()) {
      ++iLine;
      continue;
    }
    TLasRunItem* x = nullptr;
    auto it = xByText.find(g.sText);
    if (it != xByText.end() && !it->empty()) {
      x = it->front();
      it->pop_front();
      x->MoveToP(iLine);
    } else {
      x = new TLasRunItem(this);
      append(x);
      x->ReparseP(g.iFirst);
    }
    x->fMarked = true;
    iLine = std::max(iLine, x->iEditLineEnd) + 1;
  }
  iUnmarkedFreeF();
  iLineCountLast = n;
  SortP();
}
