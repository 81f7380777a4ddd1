// Loading 100,000 coloured log lines into the text editor (highlighted as
// they arrive), and appending single lines to a full editor.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "TextEditor.h"

namespace {

// Measures the text editor with highlighting on. sLinesF makes log lines that the rules below
// match, and SetUpP installs the rules, the theme and a callback that colours whole lines. The
// load benchmark builds a new editor in each pass, so its setup is timed too, while the append
// benchmark keeps one editor that grows by a line per pass.
const char* const sDefinition = R"({"Name": "Log", "Rules": [
  {"Element": "Number", "Regex": "\\b\\d+\\b"},
  {"Element": "ReservedWord", "Words": ["error", "warning", "file"], "CaseSensitive": false},
  {"Element": "String", "Regex": "\\[[^\\]]*\\]"}]})";
const char* const sTheme = R"({"Elements": {"Number": {"Foreground": "#F9AE57"},
  "ReservedWord": {"Foreground": "#82AAFF"}, "String": {"Foreground": "#99C794"}}})";

QString sLinesF(int n) {
  QString s;
  s.reserve(n * 60);
  static const char acType[] = {'.', 'S', ' ', 'A', 'W', 'E'};
  for (int i = 0; i < n; ++i)
    s += QStringLiteral("%1 12:00:%2 123 %3 file [halde_%4.laz] loaded with 1234 points\n")
             .arg(i % 100000, 5)
             .arg(i % 60, 2, 10, QLatin1Char('0'))
             .arg(QLatin1Char(acType[i % 6]))
             .arg(i);
  return s;
}

void SetUpP(TTextEditor& x) {
  x.Highlighter()->DefinitionLoadP(sDefinition);
  x.Highlighter()->ThemeLoadP(sTheme);
  x.Highlighter()->OnLineColors = [](int, const QString& s, QColor& xFg, QColor& xBg) {
    // Position 19 holds the type letter, after the five-wide number, the time and "123". In
    // sLinesF every sixth line has E there. Shorter lines count as a space and get the plain
    // colours.
    const QChar c = s.size() > 19 ? s.at(19) : QChar(u' ');
    xFg = c == u'E' ? QColor(Qt::white) : QColor(0xD3, 0xD3, 0xD3);
    xBg = c == u'E' ? QColor(0xCD, 0x5C, 0x5C) : QColor(0x20, 0x20, 0x20);
    return true;
  };
}

void BM_Load100kColouredLines(benchmark::State& state) {
  const QString s = sLinesF(100000);
  for (auto _ : state) {
    TTextEditor x;
    SetUpP(x);
    x.setPlainText(s);
    benchmark::DoNotOptimize(x.LineCount());
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_Load100kColouredLines)->Unit(benchmark::kMillisecond);

void BM_AppendLineToFullEditor(benchmark::State& state) {
  TTextEditor x;
  SetUpP(x);
  x.setPlainText(sLinesF(99000));
  // trimmed removes the line end and also the leading spaces, so position 19 falls on the "l" of
  // "file" and the plain colours apply.
  const QString sLine = sLinesF(1).trimmed();
  for (auto _ : state) x.appendPlainText(sLine);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AppendLineToFullEditor)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Must come before QApplication, which picks its platform when constructed; a value already set
  // is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication xApp(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
