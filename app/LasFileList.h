// The entries of the listed folder: the walk that brings them in line with
// the disk, the filter, the three sort orders and hidden entries. The list
// owns its entries; an entry keeps its address for its whole life.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "LasBase.h"

enum TFileSortOrder : quint8 { fsoName, fsoDate, fsoSize };

// An entry with the last-write time in nanoseconds, compared on refresh.
class TLasFileEntry : public TLasFile {
 public:
  qint64 iMtNs = 0;
};

// What the filter keeps.
struct TLasFileFilter {
  QString sText;  // trimmed, matched case-free; with "*" or "?" also as a mask
  bool fLasLaz = false, fRaster = false, fShp = false;
  bool fSubdir = false;  // folders are filtered out while sub-folders are listed
};

class TLasFileList {
 public:
  using TPublishProc = std::function<void(TLasFile* xEntry)>;

  int Count() const { return static_cast<int>(xItems.size()); }
  TLasFileEntry* Items(int i) const { return xItems[static_cast<size_t>(i)].get(); }

  // Walks sDir (with a trailing "/"), into sub-folders when fSubdir: plain
  // files and folders, no dot names, no symlinked folders entered. Changed
  // entries are handed to pChanged (fForceReload set meanwhile), new ones
  // appended, vanished ones (not added by hand) handed to pRemoved (fRemoved
  // set) and then freed. Returns the full name of the first new entry.
  QString RefreshF(const QString& sDir, bool fSubdir, const TPublishProc& pChanged, const TPublishProc& pRemoved);
  // Appends an entry added by hand (fTop, fManual); nullptr when missing.
  TLasFileEntry* xAddManualF(const QString& sFnFull);
  // Frees one entry.
  void RemoveP(TLasFile* x);
  // Reads an entry's size and last-write time from the disk again; a change
  // is only logged.
  void ReReadP(TLasFile* x);

  // The entry of this full name: exact, or with fCaseFree letter case ignored.
  TLasFileEntry* xFindF(const QString& sFnFull, bool fCaseFree = false) const;

  void FilterP(const TLasFileFilter& xFilter);
  void SortP(const QString& sDir);
  void HideP(TLasFile* x);
  void UnhideP(TLasFile* x);
  void ShowHiddenP();

  TFileSortOrder SortOrder = fsoName;
  bool SortDesc = false;

  // Visible rows, in display order.
  int VisibleCount() const { return static_cast<int>(xRows.size()); }
  TLasFileEntry* xRowF(int iRow) const;
  int iRowOfF(const TLasFile* x) const;  // -1 for an entry not shown
  int DirCnt() const { return iDirCnt; }
  int FilteredCnt() const { return iFiltered; }
  int HiddenCnt() const { return iHidden; }
  // The names of the last walk that are not valid UTF-8, left out of the
  // list (no file could be opened by the name shown): full names, each byte
  // that is no UTF-8 text as \xNN.
  const QStringList& NamesLost() const { return asNamesLost; }
  const QStringList& SlHidden() const { return xSlHidden; }
  void SlHiddenClearP() { xSlHidden.clear(); }

 private:
  std::vector<std::unique_ptr<TLasFileEntry>> xItems;
  QHash<QString, TLasFileEntry*> xByName;  // by exact full name
  std::vector<int> xRows;                  // list positions of the visible rows
  // Every entry in the order, without the filter and hidden groups: a filter
  // change only partitions it.
  std::vector<int> xSorted;
  bool fSortValid = false;
  TFileSortOrder eSorted = fsoName;
  QString sSortedDir;
  QStringList xSlHidden;
  int iDirCnt = 0, iFiltered = 0, iHidden = 0;
  QStringList asNamesLost;
  void RenumberP();
};

// The kinds the 3D view shows: point clouds, rasters and vector files.
bool fVisualizableKindF(const TFileData& x);
