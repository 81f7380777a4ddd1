// The console's input assistant: a small list under the caret of the command
// editor with what may stand there (see LasConsolePopupModel.h), a filter
// typed into it, a hint with the description of the word, and the chosen
// text handed back to the console. The frame lives in a popup frame that is
// made once and reused by every console; each console talks to it through its
// own link (ILasConsolePopup). The popup is a child of the console's window,
// so the editor keeps the keyboard while the list follows the caret.
#pragma once

#include <QPointer>

#include "KqVclEdit.h"
#include "KqVclFrAll.h"
#include "ListLri.h"
#include "LasConsolePopupIntf.h"
#include "LasConsolePopupModel.h"

class QAction;
class QLabel;
class QLineEdit;
class QListView;
class QSplitter;
class QToolBar;
class QToolButton;
class TKqTextEditor;
class TfrKqPopup;
class TCpListViewModel;

class TfrLasConsolePopup : public TfrKqAll, public IPopupEdit {
  Q_OBJECT
 public:
  explicit TfrLasConsolePopup(QObject* AOwner);
  void InitP() override;
  // The texts set while the assistant runs follow a change of language.
  void LangTransFinalFrP() override;

  // Builds the list for the token at the caret, filter empty; true when it
  // has entries.
  bool fPrepareF(const TLriToken& xLt, int iPosInToken);
  // IPopupEdit: the popup closes accepted; the result of the selected entry.
  void PopupExitP() override;
  // Commits: the hosting popup closes accepted.
  void HideP() override;
  // The focus into the list, its first entry selected.
  void SetFocusP();
  void edFilterChange();
  void HintUpdateP();
  void acToolArgumentsOnlyExecute();
  // The shown entry under the list's current row, nil when none.
  TCpListItem* xSelectedF() const;
  int iCol0WidthF(const TCpListItem& x, const QFontMetrics& xFm);

  TLcpModel xModel;
  QString sResult;
  ILasConsolePopupHost* xFrLasConsole = nullptr;
  int iCol0Width = 0;
  bool fDescInHint = false;
  bool fHintHighlighterAsked = false;  // the console was asked for its highlighter
  int iItemHeight = 16;

  QWidget* pnlFilter;
  QLabel* xlbFilterCnt;
  QLineEdit* edFilter;
  QSplitter* spHor;
  QListView* clist;
  TCpListViewModel* xClistModel;
  TKqTextEditor* textHint;
  QWidget* pnlStat;
  QLabel* xlbInfo;
  QToolBar* tbrHistBtm;
  QToolButton *btnSettingsLocal, *btnSingleClickCommit, *btnConsoleAssistantOff, *btnClose, *btnDummy;
  QAction *acSingleClickCommit, *acToolArgumentsOnly, *acConsoleAssistantOff, *acClose;

 protected:
  bool eventFilter(QObject* xObj, QEvent* e) override;

 private:
  // The status line's text, German as written; shown in the language now shown.
  void InfoSetP(const QString& sDe);
  void FilterCntShowP();
  QString sInfoDe;
  bool fFilterHits = false;
  bool fClistKeyDownF(QKeyEvent* k);
  void ClistResetP();
  void ClistEnterP();
  void CommitP();
};

// One console's side of the shared assistant. It tokenizes the command under
// the caret itself: the console's token may stem from items an edit frees
// (the caret moves before the text is matched again), and the assistant
// keeps its token while it shows.
class TLasConsolePopupLink : public ILasConsolePopup, private ILriLines {
 public:
  TLasConsolePopupLink(ILasConsolePopupHost* xHost, QWidget* xEditor);
  ~TLasConsolePopupLink() override;

  bool fPrepareF(const TLriToken& xLt, int iPosInToken) override;
  void ShowAtP(QWidget* xEditor, const QPoint& xPos) override;
  void HideP(bool fCancel) override;
  bool fVisibleF() const override;
  bool fHasFocusF() const override;
  void FocusP() override;
  QString sResultF() const override;
  bool fKeyForwardF(QKeyEvent* e) override;
  bool fEnterTakesF() const override;
  bool fTabTakesF() const override;

  // The shared popup and its frame, made on first use.
  TfrKqPopup* xPopupF();
  TfrLasConsolePopup* xFrF();

 private:
  bool fOwnsPopupF() const;
  // ILriLines over the console's editor.
  int iLineCountF() const override;
  QString sLineF(int i) const override;
  ILasConsolePopupHost* xHost;
  QPointer<QWidget> xEditor;
  std::unique_ptr<TListLri> xList;
  std::unique_ptr<TLasRunItem> xItem;  // the command under the caret
  bool fMoved = false;                  // the user moved in the list since it was prepared
};

// Installs the factory that gives every console its link to the assistant.
void LasConsolePopupInstallP();
