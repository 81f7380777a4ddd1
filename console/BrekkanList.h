// The tool list: every tool of the catalogue in a grid, the tools matching
// the name filter and having the argument selected in the argument browser
// first. It publishes the selected tool to the argument list and the
// documentation, adds tools to the console and keeps favourites and recently
// used tools in a history popup.
#pragma once

#include <QPointer>

#include "DataArgument.h"
#include "KqNotify.h"
#include "KqRes.h"
#include "KqVclFrAll.h"

class QLabel;
class QLineEdit;
class QToolButton;
class TKqPaintBox;
class TKqVclGridString;
class TfrKqHist;
class TdmArgumentCache;

class TfrBrekkanList : public TfrKqAll, public ILasUserMode {
  Q_OBJECT
 public:
  explicit TfrBrekkanList(QObject* AOwner);
  ~TfrBrekkanList() override;
  void InitP() override;
  QString sHelpContextGetF() const override { return BrekkanSel(); }
  static TfrBrekkanList* xFrBaseF() { return xBase; }
  static void FrBaseSetP(TfrBrekkanList* x) { xBase = x; }

  // The tool of the grid's current row, empty without one.
  QString BrekkanSel() const;
  // Selects the tool's row (the first row when it is absent) and publishes it; empty does nothing.
  void SetBrekkanSel(const QString& s);
  void BrekkanGuiListUpdateP();
  // Adds the tool (the selected one when empty) to the history, without a trailing "64".
  void HistAddP(const QString& sBrekkan, bool fPinned);
  void HistPopupP();
  void ConsoleAddP();
  void ColWidthsP();
  // ILasUserMode
  void UserModeChangeP(TLasUserMode eLum, bool fExpert) override;

  // The row flags: the name matches the filter, the tool has the selected argument.
  enum : int { cfArgument = 1, cfFilter = 2 };
  int iRowFlagsF(int iRow) const;

  QString sFlt;
  Qt::KeyboardModifiers eSSlast;
  QString sArgumentSelected;
  TKqNotifier<QString>* xNotiLt = nullptr;
  QPointer<TfrKqHist> xFrBrekkansHist;
  bool fExpert = true;

  QWidget *pnlFilter, *pnlLegend;
  QLineEdit* edBrekkanFilter;
  QToolButton *btnBrekkanFilterDel, *btnBrekkanHist;
  TKqVclGridString* xsgdBrekkan;
  QLabel *xlbLegendT1, *xlbHintBrekkan;
  TKqPaintBox* pbxBrekkanLegendSel;
  QAction *acConsoleAdd, *acHistAdd, *mniViewBrekkanArgumentList, *mniBrekkanInfo;

 protected:
  void tmInitTimer() override;
  void LangTransFinalFrP() override;
  bool eventFilter(QObject* xObj, QEvent* e) override;

 private:
  TdmArgumentCache* xCacheF() const;
  // The legend's texts in the language shown, for the list as last filled.
  void LegendShowP();
  int iLegendWithArgument = 0;
  bool fLegendFiltered = false;
  bool fNameMatchF(const QString& sName) const;
  void FilterChangeP();
  void PublishP();
  void CellDrawP(QPainter& xP, const QRect& xRect, int iCol, int iRow, bool fSelected);
  bool fKeyBothF(int iKey, Qt::KeyboardModifiers eMod);
  void ArgumentListVisibleP();
  // Makes the history popup (shown unless fPrepare) and takes its frame.
  void HistPopupCallP(bool fPrepare);
  void ArgumentNotiP(const TArgumentPtr&) { BrekkanGuiListUpdateP(); }
  static inline QPointer<TfrBrekkanList> xBase;
};
