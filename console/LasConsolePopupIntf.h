// The console and its input assistant meet only through these two
// interfaces: ILasConsolePopup is what the console asks of the assistant
// (prepare for the token at the caret, show under it, hide, the chosen text,
// keys typed in the editor), ILasConsolePopupHost what the assistant asks of
// the console (history, catalogue, editor, caret moves). The shell installs a
// factory that makes the assistant; without one the console works without
// assistant.
#pragma once

#include <QPoint>
#include <QStringList>
#include <functional>

#include "LasRunItem.h"

class QKeyEvent;
class QWidget;
class TKqTextEditor;
class TdmArgumentCache;

class ILasConsolePopup {
 public:
  virtual ~ILasConsolePopup() = default;
  // Builds the offers for the token at the caret; iPosInToken is the caret's
  // offset inside the token (may be below 0 or past its end). True when
  // there is something to offer.
  virtual bool fPrepareF(const TLriToken& xLt, int iPosInToken) = 0;
  // Shows the prepared offers with their top left corner at xPos, given in
  // xEditor's coordinates; the focus stays in the editor.
  virtual void ShowAtP(QWidget* xEditor, const QPoint& xPos) = 0;
  // Hides the assistant: accepted unless fCancel. Either way the host's
  // PopupClosedP follows (also when the assistant ends by itself: a click,
  // Return in its list, a click elsewhere).
  virtual void HideP(bool fCancel) = 0;
  virtual bool fVisibleF() const = 0;
  // The assistant (its list or filter) holds the keyboard focus.
  virtual bool fHasFocusF() const = 0;
  // Moves the focus into the list and selects its first entry.
  virtual void FocusP() = 0;
  // The text that replaces the token at the caret, valid from the close on;
  // empty when it was cancelled or nothing was chosen.
  virtual QString sResultF() const = 0;
  // A key typed in the editor while the assistant is visible, offered before
  // the editor handles it (Up, Down, Page Up/Down move in the list; typed
  // text may narrow it). True when the assistant consumed the key.
  virtual bool fKeyForwardF(QKeyEvent* e) = 0;
  // Enter typed in the editor takes the highlighted entry (the user moved in
  // the list, or the entry completes the word at the caret); false leaves
  // Enter to the editor.
  virtual bool fEnterTakesF() const = 0;
  // Tab typed in the editor (as Ctrl+Space and Alt+Enter there) takes the
  // highlighted entry only when it fits what was typed (or the user moved to
  // it); false keeps the typed word.
  virtual bool fTabTakesF() const { return true; }
};

class ILasConsolePopupHost {
 public:
  virtual ~ILasConsolePopupHost() = default;
  // The argument value history: usable once fHistUpdateDoneF answers true.
  // Entries "<argument><position>=<value>;<value>;...".
  virtual bool fHistUpdateDoneF() const = 0;
  virtual const QStringList& xSlArgHistF() const = 0;
  // The tool catalogue; may be null.
  virtual TdmArgumentCache* xCacheF() const = 0;
  // The console's command editor (its caret may be moved directly).
  virtual TKqTextEditor* xTextConsoleF() const = 0;
  // The console hides the assistant (fCancel: as cancelled).
  virtual void PopupHideP(bool fCancel) = 0;
  // The caret goes iStep tokens forward (backward below 0), across commands.
  virtual void TextConsoleCaretMoveP(int iStep) = 0;
  // Loads the console's highlighter files into the editor.
  virtual void HighlighterLoadP(TKqTextEditor* xTarget) = 0;
  // The assistant has closed; the console applies sResultF() after 50 ms.
  virtual void PopupClosedP() = 0;
};

// Makes the assistant of one console; the console owns what it answers and
// deletes it before itself. xEditor is the console's command editor.
using TLasConsolePopupFactory = std::function<ILasConsolePopup*(ILasConsolePopupHost* xHost, QWidget* xEditor)>;
// Installs the factory (an empty one: consoles work without assistant).
void LasConsolePopupFactorySetP(TLasConsolePopupFactory x);
const TLasConsolePopupFactory& xLasConsolePopupFactoryF();
