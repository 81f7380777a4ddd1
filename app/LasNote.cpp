/*
 * Provides a plain-text notes editor whose content travels with the project under one JSON key.
 * Loading fills the editor, user edits report a project change through OnProjChanged, and saving
 * writes the text back. A loading flag keeps text set by the program from counting as an edit. A
 * note too large to lay out is held aside in xNoteKept while the editor, read-only, shows the
 * reason instead.
 */
#include "LasNote.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QTextCursor>
#include <QVBoxLayout>
#include <algorithm>

#include "KqConfList.h"
#include "KqConsole.h"
#include "KqIOUtils.h"
#include "KqProjTextLimit.h"
#include "KqStrings.h"
#include "KqVclEditSearch.h"
#include "KqVclTextEditor.h"
#include "LasConsoleHost.h"

namespace {
constexpr char csKey[] = "Notes";
}  // namespace

TfrLasNote::TfrLasNote(QObject* AOwner) : TfrKqAll(AOwner) {
  auto* xLay = new QVBoxLayout(this);
  xLay->setContentsMargins(0, 0, 0, 0);
  xLay->setSpacing(0);
  // The editor goes before the panel that holds its search bar: its event
  // filters on the search bar must end before the bar is destroyed.
  textNote = new TKqTextEditor(this);
  textNote->setObjectName(QStringLiteral("xtextNote"));
  pnlTop = new QWidget(this);
  pnlTop->setObjectName(QStringLiteral("pnlTop"));
  pnlTop->setMinimumHeight(26);
  xlbTop = new QLabel(sTranslateF(QStringLiteral("Geben Sie hier projektspezifische Notizen ein")), pnlTop);
  xlbTop->move(4, 5);
  xlbTop->setWordWrap(true);  // a narrow panel shows the hint on two lines instead of cutting it
  xlbTop->adjustSize();
  xLay->addWidget(pnlTop);
  xLay->addWidget(textNote, 1);
  pnlTop->installEventFilter(this);
  textNote->installEventFilter(this);
  connect(textNote, &QPlainTextEdit::textChanged, this, [this] {
    if (!fLoading && OnProjChanged) OnProjChanged();
  });
}

void TfrLasNote::InitP() {
  TfrKqAll::InitP();
  SetCaption(sTranslateF(QStringLiteral("Notizen")));
  textNote->InitP(tesmFrame, pnlTop);
  const QString sFn = sProgramDirF() + QStringLiteral("/markdown.jhl");
  if (QFile::exists(sFn))
    textNote->HighlighterLoadFromFileP(sFn);
  else
    LogP(QStringLiteral("highlighter not found: ") + sFn, ltError);
  textNote->TextSizeSaveIndividual = xLasConsoleHostF().fTextSizeSaveIndividualF();
  xConf->AddP(textNote, QString(), QStringLiteral("fontsize"), ctDbLocal);
  textNote->SearchHistStoreP(xConf, ctDbLocal);
}

TfrLasNote* TfrLasNote::xInstF() {
  // xBase is a QPointer, so it turns null when the page is destroyed and the next call makes a new
  // one. A page registered through FrBaseSetP is reused.
  if (!xBase) xBase = xKqCreateF<TfrLasNote>(QCoreApplication::instance());
  return xBase;
}

bool TfrLasNote::eventFilter(QObject* xObj, QEvent* xEv) {
  if (xObj == textNote && xEv->type() == QEvent::FocusIn) xlbTop->clear();
  if (xObj == pnlTop && xEv->type() == QEvent::Resize) {
    const int w = std::max(20, pnlTop->width() - 8);
    // The wrapped hint sets the panel's minimum height: a 32 pixel label gives 39, while a 13
    // pixel one gives 20 and is raised to 26.
    const int h = xlbTop->heightForWidth(w);
    xlbTop->resize(w, h);
    pnlTop->setMinimumHeight(std::max(26, h + 7));
  }
  if (xObj == pnlTop && xEv->type() == QEvent::Resize && textNote->frSearch) {
    QWidget* x = textNote->frSearch;
    // Keeps the search bar inside the panel, at most 300 from the left: with a bar 250 wide, a
    // panel of 500 puts it at 250, one of 700 at 300, one of 200 at 0.
    x->move(std::min(300, std::max(0, pnlTop->width() - x->width())), x->y());
  }
  return TfrKqAll::eventFilter(xObj, xEv);
}

QString TfrLasNote::sHelpContextGetF() const {
  QTextCursor c = textNote->textCursor();
  // Selects on a copy of the cursor, so the editor's own selection stays as it is.
  c.select(QTextCursor::WordUnderCursor);
  return c.selectedText();
}

void TfrLasNote::ProjResetP() {
  fLoading = true;
  NoteKeptSetP(std::nullopt);
  textNote->clear();
  fLoading = false;
}

void TfrLasNote::NoteKeptSetP(std::optional<std::string> x) {
  xNoteKept = std::move(x);
  textNote->setReadOnly(xNoteKept.has_value());
}

bool TfrLasNote::fProjLoadF(const TKqJson& xJson) {
  const auto it = xJson.find(csKey);
  const QString s =
      it != xJson.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
  fLoading = true;
  // a note too large to lay out stays in the project as it is, not to be edited here
  if (const QString sWhy = projtext::sTooLargeF(s, projtext::ptNote); !sWhy.isEmpty()) {
    // Reads through the iterator unchecked, so it relies on sTooLargeF passing the empty text that
    // a missing or non-string key yields.
    NoteKeptSetP(it->get<std::string>());
    textNote->setPlainText(sWhy);
    fLoading = false;
    LogP(sWhy, ltWarning);
    return true;
  }
  NoteKeptSetP(std::nullopt);
  textNote->setPlainText(s);
  fLoading = false;
  // A blank note counts as nothing loaded, although the editor has taken it.
  return !textNote->toPlainText().trimmed().isEmpty();
}

void TfrLasNote::ProjSaveP(TKqJson& xJson) {
  // The editor holds only the reason text now; saving that would overwrite the user's note.
  if (xNoteKept) {
    xJson[csKey] = *xNoteKept;
    return;
  }
  const QString s = textNote->toPlainText();
  // Dropping the key keeps an emptied note from surviving in the JSON passed in.
  if (s.trimmed().isEmpty())
    xJson.erase(csKey);
  else
    xJson[csKey] = s.toStdString();
}

QString TfrLasNote::sProjInfoF(const TKqJson& xJson) {
  const auto it = xJson.find(csKey);
  QString s = it != xJson.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
  // 999 characters stay whole; 1000 become 999 plus the dots.
  if (s.size() >= 1000) s = s.left(999) + QStringLiteral("...");
  if (s.isEmpty()) return {};
  return sTranslateF(QStringLiteral("Notizen")) + QStringLiteral(":\r\n") + s + QStringLiteral("\r\n");
}
