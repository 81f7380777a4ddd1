// The notes page (offscreen, shown) taking a project's note and laying it out:
// notes of lines of 80 characters and of one line, from 10,000 characters to
// the editor's limits, and notes beyond them, which it keeps without laying
// them out. Items are characters: time per character should stay level.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "KqConfIni.h"
#include "KqConfList.h"
#include "KqVclFr.h"
#include "KqVclTextEditor.h"
#include "LasNote.h"
#include "QtBenchMain.h"

namespace {

std::string sNoteF(int64_t iChars, bool fOneLine) {
  std::string s;
  s.reserve(size_t(iChars));
  while (int64_t(s.size()) < iChars) s += fOneLine ? 'n' : (s.size() % 80 == 79 ? '\n' : 'n');
  return s;
}

void NoteLoadP(benchmark::State& state, bool fOneLine) {
  // the page keeps its settings in an INI file of its own
  QTemporaryDir xConf;
  TKqConfManager::ConfWriterSetP(ctIni, std::make_shared<TKqConfReadWriteIni>(xConf.filePath("bench.ini")));
  const TKqJson j = {{"Notes", sNoteF(state.range(0), fOneLine)}};
  QWidget xOwner;
  xOwner.resize(600, 400);
  auto* fr = xKqCreateF<TfrLasNote>(&xOwner);
  fr->resize(600, 400);
  xOwner.show();
  for (auto _ : state) {
    fr->fProjLoadF(j);
    // the window lays out what it shows
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(fr->textNote->document()->characterCount());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["held"] = double(fr->textNote->document()->characterCount());
  TKqConfManager::ConfWriterSetP(ctIni, nullptr);
}

void BM_NoteOfLines(benchmark::State& state) {
  NoteLoadP(state, false);
}
void BM_NoteOfOneLine(benchmark::State& state) {
  NoteLoadP(state, true);
}

}  // namespace

BENCHMARK(BM_NoteOfLines)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Arg(60000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NoteOfOneLine)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Arg(60000000)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  return iQtBenchMainF<QApplication>(argc, argv, true);
}
