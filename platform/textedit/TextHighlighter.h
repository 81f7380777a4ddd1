// A syntax highlighter driven by a JSON definition and a JSON colour theme.
//
// Definition: {"Name": "...", "Rules": [{"Element": "Comment", "Regex": "#.*"},
//              {"Element": "ReservedWord", "Words": ["if", "else"]}, ...]}
//   Rules apply in their order; a later rule colours over an earlier one.
//   A rule may give its own "Foreground", "Background" and "Style", which
//   colour its matches where the theme has no entry for its element.
// Theme:      {"Editor": {"Background": "#2D2D2D", "Foreground": "#F0F1F2",
//               "Selection": "#006DB2", "ActiveLine": "#3B3B3B"},
//              "Elements": {"Comment": {"Foreground": "#9B9B9B",
//               "Background": "#2D2D2D", "Style": "Italic"}, ...}}
// Before the rules, a line may be coloured whole by OnLineColors and in
// pieces by OnTokenColors; pieces marked fOverRules are coloured after the
// rules.
// A large document is highlighted where it is seen: its editor asks for the
// lines in view, so loading a definition never stalls the program.
#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <functional>
#include <vector>

// A coloured piece of a line: [iStart, iStart + iLength).
struct TTokenColor {
  int iStart = 0;
  int iLength = 0;
  QColor xForeground;
  QColor xBackground;  // invalid: unchanged
  bool fOverRules = false;  // coloured after the definition's rules, else before them
};

// The editor colours of a theme.
struct TEditorColors {
  QColor xBackground, xForeground, xSelection, xSelectionText, xActiveLine;
};

class TTextHighlighter : public QSyntaxHighlighter {
  Q_OBJECT
 public:
  explicit TTextHighlighter(QTextDocument* xDoc);
  // Raise std::runtime_error with the reason; the old definition or theme stays.
  void DefinitionLoadP(const QByteArray& xJson);
  void ThemeLoadP(const QByteArray& xJson);
  const QString& Name() const { return sName; }
  const TEditorColors& EditorColors() const { return xEditorColors; }
  QTextCharFormat xElementFormatF(const QString& sElement) const { return xFormats.value(sElement); }
  qsizetype RuleCount() const { return xRules.size(); }

  // Documents above this many lines are highlighted line by line as they
  // come into view.
  static constexpr int iLazyLinesMin = 5000;
  // Highlights anew: a small document at once, a larger one where it is seen
  // (HighlightLinesP), the other lines keeping their formats until then.
  void RehighlightP();
  // Highlights those of the lines [iFirst, iFirst + iCount) that are stale.
  void HighlightLinesP(int iFirst, int iCount);
  bool fLazyF() const { return fLazy; }
  // While suspended, changed text is not highlighted (bulk output): the new
  // lines stay plain until the next RehighlightP.
  void SuspendP(bool f);
  // True while RehighlightP or HighlightLinesP change formats: the document
  // reports a change then, but its text stays as it was.
  bool fFormattingF() const { return iFormatting > 0; }

 signals:
  // Lazy: the lines went stale; the editor highlights those in view.
  void linesStale();

 public:
  // Whole-line colours: true when the line is coloured.
  std::function<bool(int iLine, const QString& sText, QColor& xFg, QColor& xBg)> OnLineColors;
  std::function<void(int iLine, const QString& sText, QList<TTokenColor>& xTokens)> OnTokenColors;

 protected:
  void highlightBlock(const QString& sText) override;

 private:
  struct TRule {
    QString sElement;
    QRegularExpression xRe;
    QTextCharFormat xOwn;  // the rule's own colours, for an element the theme lacks
  };
  QString sName;
  QList<TRule> xRules;
  QHash<QString, QTextCharFormat> xFormats;
  TEditorColors xEditorColors;
  bool fLazy = false;
  bool fSuspended = false;
  int iFormatting = 0;
  std::vector<char> xFresh;  // lazy: the lines highlighted since RehighlightP
};
