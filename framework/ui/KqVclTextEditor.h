// The framework's text editor: the editor control with a search bar (history,
// type-to-search in read-only editors, F3/F4), font size by Ctrl+wheel,
// highlighter and theme loading with logged failures, and the font size as
// the value the settings store keeps.
#pragma once

#include <QComboBox>
#include <QPointer>
#include <functional>

#include "KqConf.h"
#include "TextEditor.h"

class QMenu;
class QTimer;
class TfrKqEditSearch;
class TKqConfList;

// tesmOnDemand: the bar of tesmFrame without a panel, made with the first
// Ctrl+F or the first key typed into a read-only editor (an editor that may
// never be searched does not pay for it).
enum TTextEditSearchMode : quint8 { tesmNone, tesmFrame, tesmOnDemand };

class TKqTextEditor : public TTextEditor {
  Q_OBJECT
 public:
  explicit TKqTextEditor(QWidget* xParent);
  // With tesmFrame: a search bar in xSearchParent, or in the editor's top
  // right corner when there is none.
  void InitP(TTextEditSearchMode eTesm, QWidget* xSearchParent);
  void LoadFromFileP(const QString& sFn);
  void SearchShowP();
  void SearchHideP(bool fFocus);
  bool fSearchThisF(const QString& sSearch);
  bool fSearchNextF();
  bool fSearchPrevF();
  // True without hits; colours the search box for a text without hits.
  bool fSearchResultEmptyF();
  QString GetLine(int iLine) const { return LineText(iLine); }
  void CaretPosP(int iX1base, int iY0base, bool fFocus);
  QString LineCurrent() const;
  void SetLineCurrent(const QString& s);
  // Failures are logged and keep the previous definition or theme.
  void HighlighterLoadFromStringP(const QString& sJson);
  void HighlighterLoadFromFileP(const QString& sFnJson);
  void ThemeLoadFromFileP(const QString& sFnJson);
  // The settings value: the font size for the option "fontsize".
  void ComponentValueSetP(const QString& sValue, const QString& sOpt);
  QString sComponentValueGetF(const QString& sOpt) const;
  QComboBox* CbxSearch() const { return xCbxSearch; }
  // Stores the search history in a settings list (option "sect"); the search
  // box starts with the stored entries.
  void SearchHistStoreP(TKqConfList* xConf, TConfType eCt);
  // Hands the search text to the editor's search (the search box's change).
  void SearchTextChangeP();

  bool TextSizeSaveIndividual = false;
  bool fSearchAutoAdd = false;
  int iFontSizeMin = 8;
  int iFontSizeMax = 130;
  bool fConfirmClearSkip = false;
  int iIdxSearch = -1;
  QPointer<TfrKqEditSearch> frSearch;
  QPlainTextEdit* xSearchHist = nullptr;
  QTimer* tmSearch;
  QMenu* xPpm;
  QAction* xMniResetFontSize;
  std::function<void(QObject*)> OnSearch, OnSearchDelayed;
  // The owner's gate for "Clear all" of the menu: it runs the clearing, or
  // refuses it (saying why) and answers false. Without one the menu clears.
  std::function<bool(const std::function<void()>&)> fClearGateF;

 protected:
  void keyPressEvent(QKeyEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* xObj, QEvent* e) override;

 private:
  bool fSearchKeyF(QKeyEvent* e);
  void SearchFrameMakeP(QWidget* xSearchParent);
  void SearchBarPlaceP();
  void HitShowP(int iIdx, bool fPrev);
  bool fInEditorSearch = false;
  bool fInSearchChange = false;
  bool fSearchOnDemand = false;
  // The search box and its line edit may live in another panel that goes
  // first: both are watched, and the filter compares the edit without asking
  // the box.
  QPointer<QComboBox> xCbxSearch;
  QPointer<QObject> xSearchEdit;
  QFont xFontDefault;
};
