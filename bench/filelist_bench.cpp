// The file list frame (offscreen) on a folder of 100,000 files: the first
// listing and an unchanged refresh beside a bare readdir + fstatat walk of
// the same folder, a filter change, a re-sort and selecting by name.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include "KqConfIni.h"
#include "KqConfList.h"
#include "KqVclFr.h"
#include "LasFiles.h"
#include "QtBenchMain.h"

namespace {

// Times a file list frame against a plain directory walk over one generated folder. The folder and
// the frame are created together on first use and shared by the benchmarks, so that cost falls
// outside the timed loops. Each benchmark that uses the frame first brings it to the folder itself
// and so does not depend on which one ran before. Steps that only restore the starting state run
// with the timer paused.
constexpr int ciFiles = 100000;

struct TBenchFolder {
  // Three temporary folders: the one with the files, an empty one to switch away to, and one for
  // the settings.
  QTemporaryDir xDir, xEmpty, xConf;
  TfrLasFiles* fr;
  TBenchFolder() {
    // The frame keeps its settings (folder history) in an INI file of its own.
    TKqConfManager::ConfWriterSetP(ctIni, std::make_shared<TKqConfReadWriteIni>(xConf.filePath("bench.ini")));
    const char* asExt[] = {".las", ".laz", ".txt", ".tif", ".shp"};
    for (int i = 0; i < ciFiles; ++i) {
      // 7919 and 100000 have no common factor, so the remainders run through 0 to 99999 once each:
      // distinct names, created out of numeric order. For example, i = 13 gives 102947 % 100000 =
      // 2947 and the file tile_2947.tif.
      const QByteArray sFn = QFile::encodeName(xDir.path()) + "/tile_" + QByteArray::number(i * 7919 % ciFiles) +
                             asExt[i % 5];
      const int fd = ::open(sFn.constData(), O_CREAT | O_WRONLY, 0644);
      if (fd >= 0) {
        // Gives the file a size without writing data, so sorting by size has something to work on:
        // i = 1000 gives 131000 % 100000 = 31000 bytes.
        if (ftruncate(fd, (i * 131) % 100000) != 0) perror("ftruncate");
        ::close(fd);
      }
    }
    fr = xKqCreateF<TfrLasFiles>(nullptr);
    fr->InitP();
    fr->resize(400, 800);
  }
  QString sDir() const { return xDir.path() + u'/'; }
};

TBenchFolder& xFolderF() {
  // Constructed at the first call, which must come after the application object exists, because
  // the constructor creates a widget.
  static TBenchFolder x;
  return x;
}

void BM_BareWalk(benchmark::State& state) {
  const QByteArray sDir = QFile::encodeName(xFolderF().xDir.path());
  for (auto _ : state) {
    DIR* d = opendir(sDir.constData());
    int n = 0;
    while (const dirent* e = readdir(d)) {
      struct stat st;
      // The name is resolved against the open directory, without building a full path; flag 0
      // follows symbolic links. Names starting with a dot are not counted.
      if (e->d_name[0] != '.' && fstatat(dirfd(d), e->d_name, &st, 0) == 0) ++n;
    }
    closedir(d);
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_BareWalk)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Listing(benchmark::State& state) {
  TBenchFolder& f = xFolderF();
  for (auto _ : state) {
    state.PauseTiming();
    // Leaves the folder first, so that the timed call is a change of directory and not a call for
    // the one already shown.
    f.fr->SetDirectory(f.xEmpty.path());
    state.ResumeTiming();
    f.fr->SetDirectory(f.sDir());
  }
  state.counters["files"] = f.fr->FileCount();
}
BENCHMARK(BM_Listing)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_RefreshUnchanged(benchmark::State& state) {
  TBenchFolder& f = xFolderF();
  f.fr->SetDirectory(f.sDir());
  for (auto _ : state) f.fr->FileRefreshP();
}
BENCHMARK(BM_RefreshUnchanged)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_FilterChange(benchmark::State& state) {
  TBenchFolder& f = xFolderF();
  f.fr->SetDirectory(f.sDir());
  for (auto _ : state) {
    f.fr->edFilter->setText(QStringLiteral("tile_99"));
    state.PauseTiming();
    f.fr->edFilter->clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FilterChange)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Resort(benchmark::State& state) {
  TBenchFolder& f = xFolderF();
  f.fr->SetDirectory(f.sDir());
  // Tells which order was triggered last, so each pass asks for the other one; the first pass
  // sorts by size.
  bool fSize = false;
  for (auto _ : state) {
    (fSize ? f.fr->acSortName : f.fr->acSortSize)->trigger();
    fSize = !fSize;
  }
}
BENCHMARK(BM_Resort)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_SelectByName(benchmark::State& state) {
  TBenchFolder& f = xFolderF();
  f.fr->SetDirectory(f.sDir());
  // Two entries far apart in the list, taken in turn so that successive calls never ask for the
  // same name.
  const QString a = f.fr->ListFile().Items(4711)->xFileData.sFn, b = f.fr->ListFile().Items(90001)->xFileData.sFn;
  bool fA = false;
  for (auto _ : state) {
    f.fr->fFileSelectByNameF((fA = !fA) ? a : b);
  }
}
BENCHMARK(BM_SelectByName)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  return iQtBenchMainF<QApplication>(argc, argv, true);
}
