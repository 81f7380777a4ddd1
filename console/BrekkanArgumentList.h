// The argument list of the tool selected in the tool list: its own arguments
// and those of its modules, filtered by words (all words, or any word when no
// argument has them all), by two switches for tool and module arguments and,
// while the argument browser shows, by its group selection. The detail of the
// selected argument sits at the bottom.
#pragma once

#include <QList>
#include <QPointer>

#include "DataBrekkan.h"
#include "KqVclFrAll.h"

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QToolBar;
class QToolButton;
class TfrArgumentDetailInfo;
class TdmArgumentCache;

enum class TFilterCombine : quint8 { fcNone, fcAnd, fcOr };

class TfrBrekkanArgumentList : public TfrKqAll {
  Q_OBJECT
 public:
  explicit TfrBrekkanArgumentList(QObject* AOwner);
  ~TfrBrekkanArgumentList() override;
  void InitP() override;
  void ShowP() override;
  void LangTransFinalFrP() override;
  static TfrBrekkanArgumentList* xFrBaseF() { return xBase; }
  static void FrBaseSetP(TfrBrekkanArgumentList* x) { xBase = x; }

  // Builds the per-word lists for sBrekkan and shows their combination.
  void RebuildP();
  void CombineP(TFilterCombine e);
  // Takes the tool list's tool when the list is empty.
  void FrameEnter();
  // The argument of a shown entry, none when the entry has none.
  TArgumentPtr xArgumentOfF(int i) const;

  QString sBrekkan;
  int iHidden = 0;
  TArgumentPtr xArgSel;
  TfrArgumentDetailInfo* frArgumentDetailInfo;
  QList<TListArgumentOfBrekkan> xListAolFlt;  // one per filter word
  TListArgumentOfBrekkan xAolFlt;              // the entries shown, in display order

  QWidget* pnlTop;
  QLabel* xlbStat;
  QToolBar *tbrFilter, *tbrSwitch;
  QLineEdit* edFilter;
  QToolButton* btnFilterClear;
  QListWidget* listArgument;
  QAction *acFilterAnd, *acFilterOr, *acShowArgumentTool, *acShowArgumentModule, *acConsoleAdd;

 protected:
  bool eventFilter(QObject* xObj, QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  TdmArgumentCache* xCacheF() const;
  void StatusP();
  void ListFillP();
  void SelectP(int iItem);
  void SwitchP(QAction* xThis, QAction* xOther);
  void FilterWidthP();
  void BrekkanNotiP(const QString& s);
  void ArgumentNotiP(const TArgumentPtr& x);
  static inline QPointer<TfrBrekkanArgumentList> xBase;
};
