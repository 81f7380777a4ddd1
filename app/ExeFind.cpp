/*
 * Searches folder trees breadth first for an executable. Each root fills its own queue: a folder
 * is taken from the front, its sorted entries are checked, and subfolders go to the back with
 * their depth plus one. So an earlier root wins over a later one, and within a root a shallower
 * hit wins over a deeper one.
 */
#include "ExeFind.h"

#include <QFile>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

namespace {

struct TDirAt {
  std::string sDir;
  int iDepth;
};

// The sorted entry names of a folder; empty when it cannot be read.
std::vector<std::string> asEntriesF(const std::string& sDir) {
  std::vector<std::string> as;
  DIR* d = opendir(sDir.c_str());
  if (!d) return as;
  while (const dirent* e = readdir(d)) {
    const std::string s = e->d_name;
    if (s != "." && s != "..") as.push_back(s);
  }
  closedir(d);
  std::sort(as.begin(), as.end());
  return as;
}

}  // namespace

QString sExeFindInTreesF(const QStringList& asRoots, const QString& sName, int iDepthMax,
                         const std::atomic<bool>& fCancel) {
  const std::string sWanted = QFile::encodeName(sName).toStdString();
  for (const QString& sRoot : asRoots) {
    std::string s = QFile::encodeName(sRoot).toStdString();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    // A root that is empty, unreadable or itself a symlink is skipped; its device number is the
    // one all entries below it must share.
    struct stat xRoot {};
    if (s.empty() || lstat(s.c_str(), &xRoot) != 0 || !S_ISDIR(xRoot.st_mode)) continue;
    std::deque<TDirAt> xQueue{{s, 0}};
    while (!xQueue.empty()) {
      if (fCancel) return QString();
      const TDirAt xAt = xQueue.front();
      xQueue.pop_front();
      for (const std::string& sEntry : asEntriesF(xAt.sDir)) {
        const std::string sFull = (xAt.sDir == "/" ? std::string() : xAt.sDir) + '/' + sEntry;
        struct stat st {};
        // lstat does not follow links, so a link to a folder is not entered; it fails the regular
        // file test on its target further down.
        if (lstat(sFull.c_str(), &st) != 0 || st.st_dev != xRoot.st_dev) continue;
        if (S_ISDIR(st.st_mode)) {
          // With iDepthMax 1 the root's subfolders are searched, but not the folders inside those.
          if (xAt.iDepth < iDepthMax) xQueue.push_back({sFull, xAt.iDepth + 1});
          continue;
        }
        if (sEntry != sWanted) continue;
        // A file symlink counts when it leads to an executable file.
        struct stat xTarget {};
        if (stat(sFull.c_str(), &xTarget) == 0 && S_ISREG(xTarget.st_mode) && access(sFull.c_str(), X_OK) == 0)
          return QFile::decodeName(QByteArray::fromStdString(sFull));
      }
    }
  }
  return QString();
}
