/*
 * Turns JSON definitions and themes into rules and formats, and colours a document's lines with
 * them. Both loaders parse and check into local values first, swap them in only when nothing
 * failed, and then start a new highlighting. That colours a small document straight away, while
 * for a large one it only marks the lines stale in xFresh and emits linesStale; the listener is
 * then expected to call HighlightLinesP for the lines it shows. Either way a line ends up in
 * highlightBlock, which layers line colours, early tokens, rules and late tokens, and ticks the
 * line off in xFresh when lazy.
 */
#include "TextHighlighter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopedValueRollback>
#include <QTextDocument>
#include <stdexcept>

namespace {

QJsonObject xObjectOfF(const QByteArray& xJson) {
  QJsonParseError e;
  const QJsonDocument x = QJsonDocument::fromJson(xJson, &e);
  if (e.error != QJsonParseError::NoError)
    throw std::runtime_error("JSON: " + e.errorString().toStdString() + " at " + std::to_string(e.offset));
  if (!x.isObject()) throw std::runtime_error("JSON: no object");
  return x.object();
}

// A missing or null value gives an invalid colour, which xFormatOfF takes as not set; a value that
// is there but names no colour throws, with sWhere telling the place.
QColor xColorOfF(const QJsonValue& v, const QString& sWhere) {
  if (v.isUndefined() || v.isNull()) return QColor();
  const QColor c = QColor::fromString(v.toString());
  if (!c.isValid()) throw std::runtime_error("bad colour at " + sWhere.toStdString());
  return c;
}

// An element's colours and style; empty for an object without any.
QTextCharFormat xFormatOfF(const QJsonObject& o, const QString& sWhere) {
  QTextCharFormat f;
  if (const QColor c = xColorOfF(o.value(QStringLiteral("Foreground")), sWhere); c.isValid()) f.setForeground(c);
  if (const QColor c = xColorOfF(o.value(QStringLiteral("Background")), sWhere); c.isValid()) f.setBackground(c);
  // Words are searched inside the string, so "Bold Italic" sets both; the search minds case, and
  // other words are ignored.
  const QString sStyle = o.value(QStringLiteral("Style")).toString();
  if (sStyle.contains(QStringLiteral("Bold"))) f.setFontWeight(QFont::Bold);
  if (sStyle.contains(QStringLiteral("Italic"))) f.setFontItalic(true);
  if (sStyle.contains(QStringLiteral("Underline"))) f.setFontUnderline(true);
  return f;
}

}  // namespace

TTextHighlighter::TTextHighlighter(QTextDocument* xDoc) : QSyntaxHighlighter(xDoc) {
  // Lines added or removed shift the line numbers: every line is stale.
  connect(xDoc, &QTextDocument::blockCountChanged, this, [this](int n) {
    if (!fLazy) return;
    xFresh.assign(static_cast<size_t>(n), 0);
    emit linesStale();
  });
}

void TTextHighlighter::RehighlightP() {
  QTextDocument* xDoc = document();
  if (!xDoc) return;
  // A counter, not a flag: a direct linesStale slot that calls HighlightLinesP raises it from 1 to
  // 2 and back to 1, so fFormattingF stays true until the outermost call ends, also when it is
  // left by an exception.
  const QScopedValueRollback<int> xFormatting(iFormatting, iFormatting + 1);
  // Exactly 5000 lines are still highlighted at once; 5001 are not.
  fLazy = xDoc->blockCount() > iLazyLinesMin;
  if (!fLazy) {
    xFresh.clear();
    rehighlight();
    return;
  }
  xFresh.assign(static_cast<size_t>(xDoc->blockCount()), 0);
  emit linesStale();
}

void TTextHighlighter::HighlightLinesP(int iFirst, int iCount) {
  QTextDocument* xDoc = document();
  if (!fLazy || !xDoc || fSuspended) return;
  const QScopedValueRollback<int> xFormatting(iFormatting, iFormatting + 1);
  QTextBlock b = xDoc->findBlockByNumber(std::max(iFirst, 0));
  for (int i = 0; i < iCount && b.isValid(); ++i, b = b.next()) {
    const auto iLine = static_cast<size_t>(b.blockNumber());
    // highlightBlock marks the line fresh, so asking again for the same view costs no work; a line
    // beyond xFresh counts as stale.
    if (iLine >= xFresh.size() || !xFresh[iLine]) rehighlightBlock(b);
  }
}

void TTextHighlighter::SuspendP(bool f) {
  QTextDocument* xDoc = document();
  // Connecting a second time would run the slot twice for each change, so a repeated call does
  // nothing.
  if (f == fSuspended || !xDoc) return;
  // The highlighter's own reaction to text changes is switched off and on
  // again; attaching anew would highlight the whole document.
  const bool fOk = f ? disconnect(xDoc, SIGNAL(contentsChange(int, int, int)), this,
                                  SLOT(_q_reformatBlocks(int, int, int)))
                     : bool(connect(xDoc, SIGNAL(contentsChange(int, int, int)), this,
                                    SLOT(_q_reformatBlocks(int, int, int))));
  if (fOk) fSuspended = f;
}

void TTextHighlighter::DefinitionLoadP(const QByteArray& xJson) {
  const QJsonObject x = xObjectOfF(xJson);
  QList<TRule> xNew;
  for (const QJsonValue& v : x.value(QStringLiteral("Rules")).toArray()) {
    const QJsonObject r = v.toObject();
    const QString sElement = r.value(QStringLiteral("Element")).toString();
    if (sElement.isEmpty()) throw std::runtime_error("rule without element");
    QString sRe = r.value(QStringLiteral("Regex")).toString();
    if (sRe.isEmpty()) {
      QStringList xWords;
      for (const QJsonValue& w : r.value(QStringLiteral("Words")).toArray())
        xWords << QRegularExpression::escape(w.toString());
      if (xWords.isEmpty()) throw std::runtime_error("rule without pattern: " + sElement.toStdString());
      // ["if", "else"] becomes \b(?:if|else)\b; without the group the first \b would bind to if
      // alone and the last to else alone.
      sRe = QStringLiteral("\\b(?:") + xWords.join(u'|') + QStringLiteral(")\\b");
    }
    QRegularExpression xRe(sRe, r.value(QStringLiteral("CaseSensitive")).toBool(true)
                                    ? QRegularExpression::NoPatternOption
                                    : QRegularExpression::CaseInsensitiveOption);
    if (!xRe.isValid()) throw std::runtime_error("bad pattern: " + sRe.toStdString());
    xRe.optimize();
    xNew.append({sElement, xRe, xFormatOfF(r, sElement)});
  }
  // The checks that can throw are behind us, so name and rules change together or not at all.
  sName = x.value(QStringLiteral("Name")).toString();
  xRules = xNew;
  RehighlightP();
}

void TTextHighlighter::ThemeLoadP(const QByteArray& xJson) {
  const QJsonObject x = xObjectOfF(xJson);
  const QJsonObject e = x.value(QStringLiteral("Editor")).toObject();
  TEditorColors xColors{xColorOfF(e.value(QStringLiteral("Background")), QStringLiteral("Editor")),
                        xColorOfF(e.value(QStringLiteral("Foreground")), QStringLiteral("Editor")),
                        xColorOfF(e.value(QStringLiteral("Selection")), QStringLiteral("Editor")),
                        xColorOfF(e.value(QStringLiteral("SelectionText")), QStringLiteral("Editor")),
                        xColorOfF(e.value(QStringLiteral("ActiveLine")), QStringLiteral("Editor"))};
  QHash<QString, QTextCharFormat> xNew;
  const QJsonObject xElements = x.value(QStringLiteral("Elements")).toObject();
  for (auto it = xElements.begin(); it != xElements.end(); ++it)
    xNew.insert(it.key(), xFormatOfF(it.value().toObject(), it.key()));
  xEditorColors = xColors;
  xFormats = xNew;
  RehighlightP();
}

void TTextHighlighter::highlightBlock(const QString& sText) {
  const int iLine = currentBlock().blockNumber();
  if (fLazy && static_cast<size_t>(iLine) < xFresh.size()) xFresh[static_cast<size_t>(iLine)] = 1;
  if (OnLineColors) {
    QColor xFg, xBg;
    if (OnLineColors(iLine, sText, xFg, xBg)) {
      QTextCharFormat f;
      if (xFg.isValid()) f.setForeground(xFg);
      if (xBg.isValid()) f.setBackground(xBg);
      setFormat(0, static_cast<int>(sText.size()), f);
    }
  }
  QList<TTokenColor> xTokens;
  if (OnTokenColors) OnTokenColors(iLine, sText, xTokens);
  auto TokensP = [&](bool fOver) {
    for (const TTokenColor& t : std::as_const(xTokens)) {
      if (t.fOverRules != fOver) continue;
      // Starts from the format at the piece's first character, so an unset colour keeps what is
      // there; that one format then covers the whole piece, even where the text under it had
      // several.
      QTextCharFormat f = format(t.iStart);
      if (t.xForeground.isValid()) f.setForeground(t.xForeground);
      if (t.xBackground.isValid()) f.setBackground(t.xBackground);
      setFormat(t.iStart, t.iLength, f);
    }
  };
  TokensP(false);
  for (const TRule& r : xRules) {
    // the theme's colours for the element, else the rule's own
    const auto itF = xFormats.constFind(r.sElement);
    // An entry the theme has but leaves empty still hides the rule's own colours.
    const QTextCharFormat& f = itF != xFormats.constEnd() ? *itF : r.xOwn;
    // setFormat replaces and does not merge, so an empty format would wipe what earlier layers
    // painted.
    if (f.properties().isEmpty()) continue;
    for (auto it = r.xRe.globalMatch(sText); it.hasNext();) {
      const QRegularExpressionMatch m = it.next();
      if (m.capturedLength() > 0)
        setFormat(static_cast<int>(m.capturedStart()), static_cast<int>(m.capturedLength()), f);
    }
  }
  TokensP(true);
}
