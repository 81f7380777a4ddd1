// The argument browser: every argument of the tool catalogue, narrowed by
// argument groups and a free-text filter. The selected argument is published
// to the other tool frames, which mark the tools that have it; a double click
// inserts it into the console. Its deferred initialisation loads the
// catalogue once the database is open.
#pragma once

#include <QPointer>
#include <QStringList>

#include "DataArgument.h"
#include "KqNotify.h"
#include "KqVclFrAllPnl.h"

class QAction;
class QLabel;
class QPlainTextEdit;
class QSplitter;
class TKqVclGridString;
class TdmArgumentCache;

class TfrArgumentSelect : public TfrKqAllPnl {
  Q_OBJECT
 public:
  explicit TfrArgumentSelect(QObject* AOwner);
  void InitP() override;
  void LangTransFinalFrP() override;
  static TfrArgumentSelect* xFrBaseF() { return xBase; }
  static void FrBaseSetP(TfrArgumentSelect* x) { xBase = x; }

  // Applies groups and text filter and refills the argument grid.
  virtual void FilterCalcP();
  // Takes the grid's current row as the selected argument and publishes it.
  virtual void ArgumentSelectedP();
  // Reloads the catalogue; the group selection stays, the argument is taken again by its id.
  void ReloadP();
  QString sArgumentNameCurrentF() const;
  // Selects the row of the argument's name (ignoring case); false when it is not listed.
  bool fLocateF(const TArgument& xArg);
  void ColWidthsP();

  TArgumentPtr xArgSel;
  QString sFilter;
  TKqNotifier<TArgumentPtr>* xNoti = nullptr;
  QStringList xSlBrekkanMatch;  // sorted

  QWidget *pnlArgumentAll, *pnlFilter, *pnlGroupCli, *pnlAGroup, *pnlBrekkanLegende;
  QSplitter* spV1;
  QLabel *xlbArgumentInfo, *shBrekkanHint;
  QPlainTextEdit* xmmoArgumentFilter;
  TKqVclGridString *xsgdArgument, *xsgdAGroup;
  QAction *acRefresh, *acAGroupSelectAll, *acAGroupSelectNone, *acFilterClear, *acArgumentToConsole;

 protected:
  void tmInitTimer() override;
  bool eventFilter(QObject* xObj, QEvent* e) override;

 private:
  TdmArgumentCache* xCacheF() const;
  void GroupGridFillP();
  // "%d Argumente aus %d": the rows listed and the arguments of the catalogue.
  void InfoRefreshP();
  void GroupClickP();
  void GroupCellDrawP(QPainter& xP, const QRect& xRect, int iCol, int iRow, bool fFocused);
  void ArgumentCellDrawP(QPainter& xP, const QRect& xRect, int iCol, int iRow, bool fFocused);
  // The argument object of a row (its index in the catalogue), -1 without one.
  int iRowIdxF(int iRow) const;
  void ArgumentToConsoleP();
  int iIdKeep = -1;  // during a reload: the argument to select again
  bool fSplitDone = false;
  static inline QPointer<TfrArgumentSelect> xBase;
};
