// The documentation of the selected tool: its README in a read-only editor
// with Markdown highlighting, a table of contents from its headings and a
// search bar. With the global search on, every search text is also counted in
// the READMEs of all tools in the background, and a side list shows the tools
// that hold it; clicking one opens its README.
#pragma once

#include <QPointer>

#include "BrekkanSearchAll.h"
#include "KqVclFrAllPnl.h"

class QLabel;
class QListWidget;
class QToolButton;
class TKqTextEditor;
class TdmArgumentCache;

class TfrBrekkanInfo : public TfrKqAllPnl {
  Q_OBJECT
 public:
  explicit TfrBrekkanInfo(QObject* AOwner);
  ~TfrBrekkanInfo() override;
  void InitP() override;
  void ShowP() override;
  void LangTransFinalFrP() override;
  static TfrBrekkanInfo* xFrBaseF() { return xBase; }
  static void FrBaseSetP(TfrBrekkanInfo* x) { xBase = x; }

  // Shows the tool's README (once per file) and searches sArg in it when given.
  void UpdateP(const QString& sBrekkan, const QString& sArg);
  // The editor's delayed search: counts the text in all READMEs.
  void OnSearchDelayed();
  void FrameEnter();
  void SearchGlobalSetP(bool f);
  void ContentShowP(bool f);
  // The height of a contents item at 96 dpi and the indent of its text, by the heading line.
  static int iContentHeightF(const QString& sLine);
  static int iContentIndentF(const QString& sLine);

  bool fSearchGlobal = false;
  QString sFnCurrent;
  QString sBrekkanUpd;
  int iReadmeReads = 0;  // README loads, for the log and the tests
  TKqTextEditor* textReadme;
  TListBrekkanSearch listSearchAll;  // the hits of the last global search (GUI thread)
  TBrekkanSearchAll* xSearchAll;

  QWidget *pnlSearch, *pnlBrekkan, *pnlContent;
  QLabel* xlbSearchInfo;
  QToolButton *btnSearchGlobal, *btnShowContent, *btnBrekkanClose, *btnContentClose;
  QListWidget *xlbxBrekkan, *xlbxContent;
  QAction* mniContentShow;

 protected:
  void tmInitTimer() override;
  bool eventFilter(QObject* xObj, QEvent* e) override;

 private:
  void ContentBuildP();
  void ContentClickP(int iItem);
  void HitListRefreshP();
  void HitClickP(int iItem);
  void BrekkanNotiP(const QString& s);
  static inline QPointer<TfrBrekkanInfo> xBase;
};
