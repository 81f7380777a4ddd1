/*
 * Mirrors a folder on disk as a list of entries and derives the visible rows from it. RefreshF
 * brings the entries in line with the disk, FilterP marks those that do not match, and SortP
 * orders them and builds the rows that xRowF and iRowOfF use. xItems owns the entries and xByName
 * points into it by full name. iLi is an entry's position in xItems, and the sorted lists hold
 * these positions, so a change to xItems needs renumbering and a cleared fSortValid. New filter or
 * hidden flags reach the rows with the next SortP.
 */
#include "LasFileList.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <utility>

#include "KqConsole.h"

namespace {

// What the walk learns about one name, before it is matched to an entry. iMtNs is the modification
// time in nanoseconds since 1970.
struct TFound {
  QString sFn, sFnFull;
  bool fDir = false;
  qint64 iSize = 0, iMtNs = 0;
};

qint64 iMtNsF(const struct stat& st) {
  return static_cast<qint64>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// A name as its bytes: UTF-8 text, every other byte as \xNN.
QString sNameBytesF(const QByteArray& x) {
  QString s;
  for (qsizetype i = 0; i < x.size();) {
    qsizetype n = 1;
    // Looks for the shortest run of one to four bytes that survives decoding and encoding
    // unchanged. The bytes C3 A4 fit as a pair and give one letter; a lone E4 at the end fits at
    // no length and becomes \xE4.
    while (i + n <= x.size() && n <= 4) {
      const QByteArray xPart = x.mid(i, n);
      if (QFile::encodeName(QFile::decodeName(xPart)) == xPart) break;
      ++n;
    }
    if (i + n > x.size() || n > 4) {
      s += QStringLiteral("\\x") + QString::number(uchar(x[i]), 16).toUpper().rightJustified(2, u'0');
      n = 1;
    } else {
      s += QFile::decodeName(x.mid(i, n));
    }
    i += n;
  }
  return s;
}

// One folder (and below): plain files and folders, no dot names; symlinked
// folders are listed but not entered. A name that is not valid UTF-8 cannot
// be reached by the name the program shows (the text holds no such bytes):
// it goes to pasLost (as sNameBytesF) instead, a folder not entered.
void WalkP(const QString& sDir, bool fSubdir, QStringList* pasLost,
           const std::function<void(const TFound&)>& xProc) {
  // An unreadable folder simply yields nothing. sDir must end in a slash, since names are appended
  // to it directly.
  DIR* xDir = opendir(QFile::encodeName(sDir).constData());
  if (!xDir) return;
  const int iFd = dirfd(xDir);
  QStringList xSub;
  while (const dirent* d = readdir(xDir)) {
    if (d->d_name[0] == '.') continue;
    struct stat st;
    // Follows symlinks, so a link takes the kind, size and time of its target, and a dangling link
    // is left out.
    if (fstatat(iFd, d->d_name, &st, 0) != 0) continue;
    const bool fDir = S_ISDIR(st.st_mode);
    if (!fDir && !S_ISREG(st.st_mode)) continue;
    TFound x;
    x.sFn = QFile::decodeName(d->d_name);
    if (QFile::encodeName(x.sFn) != QByteArray(d->d_name)) {
      pasLost->append(sDir + sNameBytesF(QByteArray(d->d_name)));
      continue;
    }
    x.sFnFull = sDir + x.sFn;
    x.fDir = fDir;
    x.iSize = fDir ? 0 : static_cast<qint64>(st.st_size);
    x.iMtNs = iMtNsF(st);
    xProc(x);
    if (fDir && fSubdir) {
      struct stat stl;
      // Asks about the link itself this time: a link to a folder was reported above but is not
      // walked, which also keeps link cycles from recursing without end.
      if (fstatat(iFd, d->d_name, &stl, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISLNK(stl.st_mode))
        xSub.append(x.sFnFull + u'/');
    }
  }
  closedir(xDir);
  // Subfolders wait until this folder is closed, so only one directory is open at a time, however
  // deep the tree is.
  for (const QString& s : xSub) WalkP(s, true, pasLost, xProc);
}

// Local time of a file time; the offset from UTC is looked up once per hour
// of file times, as files of one folder mostly share a few hours.
TDateTime xDtOfNsF(qint64 iNs) {
  static thread_local QHash<qint64, TDateTime> xOffsetOfHour;
  const qint64 iMs = iNs / 1000000;
  const qint64 iHour = iMs / 3600000;
  auto it = xOffsetOfHour.constFind(iHour);
  if (it == xOffsetOfHour.cend()) {
    // The cached value is the local TDateTime at the start of the hour minus the UTC days since
    // 1970, so it holds the zone offset and the TDateTime epoch together. For 01:30 UTC on the
    // first day, 5400000 ms fall into hour 1, and 0.0625 days are added to that hour's value.
    const qint64 iHourMs = iHour * 3600000;
    it = xOffsetOfHour.insert(iHour, xDateTimeFromQtF(QDateTime::fromMSecsSinceEpoch(iHourMs)) -
                                         static_cast<double>(iHourMs) / 86400000.0);
  }
  return it.value() + static_cast<double>(iMs) / 86400000.0;
}

// Used for new and for changed entries; flags such as fHidden, fManual and fMarker are left to the
// caller.
void AssignFoundP(TLasFileEntry& x, const TFound& f) {
  x.xFileData.sFn = f.sFn;
  x.xFileData.sFnFull = f.sFnFull;
  x.xFileData.iSize = f.iSize;
  x.xFileData.xDt = xDtOfNsF(f.iMtNs);
  x.iMtNs = f.iMtNs;
  x.fDirectory = f.fDir;
}

bool fAsciiF(QStringView s) {
  for (const QChar c : s)
    if (c.unicode() >= 0x80) return false;
  return true;
}

// For ASCII names the same order as QStringView::compare without regard to
// case (letters folded to lower case, then the shorter name first), without
// the Unicode tables.
bool fAsciiLessCaseFreeF(QStringView a, QStringView b) {
  const qsizetype n = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < n; ++i) {
    char16_t ca = a[i].unicode(), cb = b[i].unicode();
    if (ca >= u'A' && ca <= u'Z') ca += 32;
    if (cb >= u'A' && cb <= u'Z') cb += 32;
    if (ca != cb) return ca < cb;
  }
  return a.size() < b.size();
}

// The first 16 characters of an ASCII name folded to lower case, packed so
// that comparing the numbers compares the folded characters in order (0 past
// the name's end, before every character): the sort compares these keys kept
// beside each other instead of walking each name's own memory.
constexpr qsizetype ciAsciiPrefix = 16;
using TAsciiPrefix = std::pair<quint64, quint64>;

TAsciiPrefix xAsciiPrefixF(QStringView s) {
  quint64 ai[2] = {0, 0};
  for (qsizetype i = 0; i < std::min(s.size(), ciAsciiPrefix); ++i) {
    quint64 c = s[i].unicode();
    if (c >= 'A' && c <= 'Z') c += 32;
    // The first character lands in the highest byte, the ninth in the highest byte of the second
    // number. "Ab" folds to 61 62 and gives 0x6162000000000000. Only ASCII fits, as each character
    // has one byte.
    ai[i / 8] |= c << (56 - 8 * (i % 8));
  }
  return {ai[0], ai[1]};
}

bool fHasWildcardF(const QString& s) {
  return s.contains(u'*') || s.contains(u'?');
}

}  // namespace

bool fVisualizableKindF(const TFileData& x) {
  const TLasExtType e = x.eExtTypeF();
  return e == letLas || e == letImg || e == letShp;
}

// Clears all markers, lets the walk mark or add what it finds, then drops the entries left
// unmarked unless they were added by hand. Returns the full name of the first new entry in walk
// order, or an empty string if there was none.
QString TLasFileList::RefreshF(const QString& sDir, bool fSubdir, const TPublishProc& pChanged,
                                const TPublishProc& pRemoved) {
  QString sFirstNew;
  bool fChanged = false;
  for (auto& x : xItems) {
    x->fMarker = false;
    // Entries added by hand may lie outside the walked folder, so their date and size are checked
    // here.
    if (x->fManual) {
      TKqFile xK = x->xFileData.xKqFileF();
      if (xK.fFileChangedF(true, false)) {
        x->xFileData.AssignDateSizeP(xK);
        fChanged = true;
      }
    }
  }
  // A walk gives every full name once: an empty list has nothing to match.
  const bool fWasEmpty = xItems.empty();
  // The previous names are kept for comparison, so that the warning below is logged only when the
  // set of lost names has changed, not on each refresh.
  const QStringList asLostBefore = std::exchange(asNamesLost, {});
  WalkP(sDir, fSubdir, &asNamesLost, [&](const TFound& f) {
    if (TLasFileEntry* x = fWasEmpty ? nullptr : xFindF(f.sFnFull)) {
      x->fMarker = true;
      // For a folder only its kind counts, as its own size and time are not compared. A file that
      // became a folder, or the reverse, is a change.
      if (x->fDirectory == f.fDir && (x->fDirectory || (x->xFileData.iSize == f.iSize && x->iMtNs == f.iMtNs)))
        return;
      LogP(QStringLiteral("file changed [%1]").arg(f.sFnFull), ltDebug);
      AssignFoundP(*x, f);
      fChanged = true;
      // Set only for the duration of the callback, which is how pChanged can tell that the
      // contents must be read again.
      x->xFileData.fForceReload = true;
      if (pChanged) pChanged(x);
      x->xFileData.fForceReload = false;
      return;
    }
    auto xNew = std::make_unique<TLasFileEntry>();
    AssignFoundP(*xNew, f);
    // Hidden names outlive their entries, so a file that vanished and came back is hidden again.
    xNew->fHidden = xSlHidden.contains(f.sFnFull);
    xNew->fMarker = true;
    xNew->xList = this;
    xNew->iLi = Count();
    xByName.insert(f.sFnFull, xNew.get());
    xItems.push_back(std::move(xNew));
    if (sFirstNew.isEmpty()) sFirstNew = f.sFnFull;
  });
  if (asNamesLost != asLostBefore && !asNamesLost.isEmpty())
    LogP(QStringLiteral("file list: names not valid UTF-8, left out (rename them): ") +
             asNamesLost.join(QStringLiteral(", ")),
         ltWarning);
  std::vector<std::unique_ptr<TLasFileEntry>> xKeep;
  xKeep.reserve(xItems.size());
  for (auto& x : xItems) {
    if (x->fManual || x->fMarker) {
      xKeep.push_back(std::move(x));
      continue;
    }
    x->xFileData.fRemoved = true;
    // A failing callback is logged and must not stop the sweep, as the entries already moved to
    // xKeep would otherwise be lost. The entry stays alive until xItems is replaced below;
    // pointers to it must not be kept beyond that.
    try {
      if (pRemoved) pRemoved(x.get());
    } catch (...) {
      LogExceptionP(QStringLiteral("file remove"), ltError);
    }
    xByName.remove(x->xFileData.sFnFull);
  }
  // Moving entries out leaves empty slots, so xItems still has its old size and a difference means
  // that something was removed.
  if (xKeep.size() != xItems.size() || !sFirstNew.isEmpty() || fChanged) fSortValid = false;
  xItems = std::move(xKeep);
  RenumberP();
  return sFirstNew;
}

// Returns null if the file does not exist. fManual lets the entry survive a refresh that does not
// find it, and fTop sorts it between the folders and the other files.
TLasFileEntry* TLasFileList::xAddManualF(const QString& sFnFull) {
  const TKqFile xK = TKqIOUtils::xFileInfoF(sFnFull);
  if (!QFile::exists(sFnFull)) return nullptr;
  auto x = std::make_unique<TLasFileEntry>();
  x->xFileData.AssignP(xK);
  x->fManual = x->fTop = true;
  x->xList = this;
  x->iLi = Count();
  TLasFileEntry* xRet = x.get();
  xByName.insert(sFnFull, xRet);
  xItems.push_back(std::move(x));
  fSortValid = false;
  return xRet;
}

// Folders and unchanged files keep the sort order valid; a new size may move the entry.
void TLasFileList::ReReadP(TLasFile* x) {
  if (!x || x->fDirectory) return;
  TKqFile xK = x->xFileData.xKqFileF();
  if (!xK.fFileChangedF(true, false)) return;
  x->xFileData.AssignDateSizeP(xK);
  fSortValid = false;
}

// Unlike a removal by RefreshF this also forgets the hidden name. The entry is destroyed by the
// erase, so x must not be used afterwards, and the rows are emptied because their positions no
// longer fit.
void TLasFileList::RemoveP(TLasFile* x) {
  const auto it = std::find_if(xItems.begin(), xItems.end(), [x](const auto& p) { return p.get() == x; });
  if (it == xItems.end()) return;
  xByName.remove(x->xFileData.sFnFull);
  xSlHidden.removeAll(x->xFileData.sFnFull);
  xItems.erase(it);
  RenumberP();
  xRows.clear();
  fSortValid = false;
}

void TLasFileList::RenumberP() {
  for (size_t i = 0; i < xItems.size(); ++i) xItems[i]->iLi = static_cast<int32_t>(i);
}

// The exact name is a hash lookup; only when that fails and fCaseFree is set are all entries
// compared, and the first match in list order wins.
TLasFileEntry* TLasFileList::xFindF(const QString& sFnFull, bool fCaseFree) const {
  if (TLasFileEntry* x = xByName.value(sFnFull)) return x;
  if (!fCaseFree) return nullptr;
  for (const auto& x : xItems)
    if (x->xFileData.sFnFull.compare(sFnFull, Qt::CaseInsensitive) == 0) return x.get();
  return nullptr;
}

// Only sets fFiltered. Text matches anywhere in the name without regard to case; with no type
// chosen every type passes.
void TLasFileList::FilterP(const TLasFileFilter& f) {
  const QString sText = f.sText.trimmed();
  QRegularExpression xMask;
  if (fHasWildcardF(sText))
    xMask = QRegularExpression(QRegularExpression::wildcardToRegularExpression(sText, QRegularExpression::UnanchoredWildcardConversion),
                               QRegularExpression::CaseInsensitiveOption);
  const bool fAnyType = f.fLasLaz || f.fRaster || f.fShp;
  for (auto& xp : xItems) {
    TLasFileEntry& x = *xp;
    bool fType = !fAnyType;
    if (!fType) {
      const TLasExtType e = x.xFileData.eExtTypeF();
      fType = (f.fLasLaz && e == letLas) || (f.fShp && e == letShp) || (f.fRaster && e == letImg);
    }
    bool fText = sText.isEmpty() || x.xFileData.sFn.contains(sText, Qt::CaseInsensitive);
    if (!fText && xMask.isValid() && !xMask.pattern().isEmpty()) {
      const QRegularExpressionMatch m = xMask.match(x.xFileData.sFn);
      // The pattern is unanchored, so the match must be seen to cover the whole name: "*.la"
      // matches just four of the five characters of "x.las" and is refused.
      fText = m.hasMatch() && m.capturedStart() == 0 && m.capturedLength() == x.xFileData.sFn.size();
    }
    // Folders are exempt from the type test, but are filtered out when f.fSubdir is set.
    x.fFiltered = !fText || (!fType && !x.fDirectory) || (x.fDirectory && f.fSubdir);
  }
}

void TLasFileList::SortP(const QString& sDir) {
  // The costly sort is repeated only if the entries, the order or the folder changed. A new
  // filter, hidden flag or direction needs just the split into rows below.
  if (!fSortValid || eSorted != SortOrder || sSortedDir != sDir) {
    struct TKey {
      int iGroup;
      QStringView sName;
      bool fAscii;
      TAsciiPrefix xPrefix;  // ASCII names only
      qint64 i;
      int iLi;
    };
    std::vector<TKey> ax;
    ax.reserve(xItems.size());
    for (const auto& xp : xItems) {
      const TLasFileEntry& x = *xp;
      // Names are compared without the common folder part. The views point into the entries' own
      // strings, which stay untouched during the sort.
      QStringView sName(x.xFileData.sFnFull);
      if (sName.startsWith(sDir)) sName = sName.mid(sDir.size());
      const bool fAscii = fAsciiF(sName);
      // Folders come first (1), then top entries (2), then the rest (4). Folders found by the walk
      // have size 0, so sorting by size leaves them in list order.
      ax.push_back({x.fDirectory ? 1 : x.fTop ? 2 : 4, sName, fAscii, fAscii ? xAsciiPrefixF(sName) : TAsciiPrefix{},
                    SortOrder == fsoDate ? x.iMtNs : x.xFileData.iSize, x.iLi});
    }
    const TFileSortOrder e = SortOrder;
    std::stable_sort(ax.begin(), ax.end(), [e](const TKey& a, const TKey& b) {
      if (a.iGroup != b.iGroup) return a.iGroup < b.iGroup;
      if (e == fsoName) {
        if (a.fAscii && b.fAscii) {
          // Equal prefixes hold 16 letters each (a shorter name ends in a 0).
          if (a.xPrefix != b.xPrefix) return a.xPrefix < b.xPrefix;
          return fAsciiLessCaseFreeF(a.sName.mid(ciAsciiPrefix), b.sName.mid(ciAsciiPrefix));
        }
        return a.sName.compare(b.sName, Qt::CaseInsensitive) < 0;
      }
      return a.i < b.i;
    });
    xSorted.clear();
    for (const TKey& k : ax) xSorted.push_back(k.iLi);
    fSortValid = true;
    eSorted = SortOrder;
    sSortedDir = sDir;
  }
  // Visible rows first, then the filtered group, then the hidden one.
  std::vector<int> xFiltered, xHidden;
  xRows.clear();
  iDirCnt = 0;
  // Filtered is tested before hidden, so an entry that is both counts only in iFiltered. iDirCnt
  // counts folders in all three groups.
  for (const int i : xSorted) {
    const TLasFileEntry& x = *xItems[static_cast<size_t>(i)];
    iDirCnt += x.fDirectory;
    (x.fFiltered ? xFiltered : x.fHidden ? xHidden : xRows).push_back(i);
  }
  iFiltered = static_cast<int>(xFiltered.size());
  iHidden = static_cast<int>(xHidden.size());
  // Reverses the finished rows including their groups, so in descending order the folders stand at
  // the end.
  if (SortDesc) std::reverse(xRows.begin(), xRows.end());
  // Numbers run on through the three groups; a visible entry's iSi is therefore its row, and the
  // others lie behind the last row.
  int32_t iSi = 0;
  for (const auto* xl : {&xRows, &xFiltered, &xHidden})
    for (const int i : *xl) xItems[static_cast<size_t>(i)]->iSi = iSi++;
}

TLasFileEntry* TLasFileList::xRowF(int iRow) const {
  if (iRow < 0 || iRow >= VisibleCount()) return nullptr;
  return xItems[static_cast<size_t>(xRows[static_cast<size_t>(iRow)])].get();
}

// Looks the row up again and compares, so an iSi left over from before the rows were rebuilt gives
// -1 instead of a wrong row.
int TLasFileList::iRowOfF(const TLasFile* x) const {
  if (!x || x->fFiltered || x->fHidden || x->iSi < 0 || x->iSi >= VisibleCount()) return -1;
  return xRowF(x->iSi) == x ? x->iSi : -1;
}

// The name is stored besides the flag, so that RefreshF can restore it on a new entry; the early
// return keeps the name from being stored twice.
void TLasFileList::HideP(TLasFile* x) {
  if (!x || x->fHidden) return;
  x->fHidden = true;
  xSlHidden.append(x->xFileData.sFnFull);
}

void TLasFileList::UnhideP(TLasFile* x) {
  if (!x || !x->fHidden) return;
  x->fHidden = false;
  xSlHidden.removeAll(x->xFileData.sFnFull);
}

void TLasFileList::ShowHiddenP() {
  for (auto& x : xItems) x->fHidden = false;
  xSlHidden.clear();
}
