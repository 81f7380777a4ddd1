// Clicks and keys that only look or choose leave the user database as it was:
// the colour-map chooser of the colouring window picks a map by a double
// click or Return and renames none; the run statistics grid shows what ran
// and takes no typing.
#include <QAbstractItemModel>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <string>

#include "ColorButton.h"
#include "JourneySteps.h"
#include "KqVclGridDb.h"
#include "KqVclPopupEditTxtDb.h"
#include "LasColorPropItem.h"
#include "LasColorPropList.h"
#include "LasExecStat.h"
#include "LasGL3dProp.h"
#include "LasGL3dViewPool.h"
#include "MainTavenor.h"
#include "TavenorJourney.h"
#include "TestKit.h"

namespace {

using namespace journey;

std::string sUserDbF() { return (xDemoF().sData + QStringLiteral("tavenor.db3")).toStdString(); }

// Everything the user database stores of maps and runs, as sqlite3 reads it.
std::string sStoredF() {
  return testkit::sqlite3(
      sUserDbF(),
      "SELECT (SELECT group_concat(ColorMap||':'||ifnull(Description,'')||':'||ColorMode, ',') FROM "
      "(SELECT * FROM ColorMap ORDER BY rowid))||' | '||"
      "(SELECT group_concat(ColorMap||':'||Item||':'||Color32, ',') FROM (SELECT * FROM ColorMapItem ORDER BY rowid))"
      "||' | '||(SELECT group_concat(Id||':'||Brekkan||':'||ifnull(DataFile,'')||':'||ifnull(Arguments,'')||':'||"
      "ifnull(Note,''), ',') FROM ExecStat)");
}

TEST(StoredData, TheMapChooserAndTheRunStatisticsChangeNothingStored) {
  TfmMainTavenor& xMain = xStartF();
  ASSERT_TRUE(fWaitF([] { return QFile::exists(QString::fromStdString(sUserDbF())); }));
  testkit::sqlite3(sUserDbF(),
                   "INSERT INTO ExecStat(CreatedAt,CreatedBy,Project,Brekkan,DataFile,DataSizeMb,Arguments,"
                   "DurationHhmmss,Note) VALUES ('2026-12-14 09:15:02.000','jo','demo','quistal64','a.laz',12,"
                   "'-i a.laz -o b.laz','00:00:03.250','')");
  const std::string sBefore = sStoredF();
  ASSERT_NE(sBefore.find("Rainbow"), std::string::npos) << sBefore;

  // the colouring window's first item, in colour-table mode
  TfrLasGL3dViewPool* v = xMain.frLasGL3dView;
  ASSERT_TRUE(fWaitF([&] { return v->xListLasViewFile->iCountF() >= 1; }));
  TfrLasGL3dProp* p = v->frProp;
  PanelToFrontP(v->dock3dView, v->pnlProp);
  SightP(p->btnColorExtended);
  ClickP(p->btnColorExtended);
  ASSERT_TRUE(fWaitF([p] { return p->xFmColorEx && p->xFmColorEx->isVisible(); }));
  TfrLasColorPropList* xList = p->frLasColorPropList;
  ASSERT_TRUE(fWaitF([xList] { return xList->Count() >= 1; }));
  auto* xItem = static_cast<TfrLasColorPropItem*>(xList->Item(0));
  if (!xItem->btnColorMap->isVisible() && xItem->rbtColorMap->isVisible())
    ClickP(xItem->rbtColorMap, QPoint(8, xItem->rbtColorMap->height() / 2));
  ASSERT_TRUE(fWaitF([xItem] { return xItem->btnColorMap->isVisible(); }));
  ASSERT_TRUE(fSteadyF(xItem->btnColorMap));

  // a double click on a map picks it; the same, then a letter and Return on
  // the grid of the chooser opened again, picks and renames nothing
  TfrKqPopupEditTxtDb* xPop = nullptr;
  for (int iRound = 0; iRound < 2; ++iRound) {
    ClickP(xItem->btnColorMap);
    ASSERT_TRUE(fWaitF([&] {
      xPop = qobject_cast<TfrKqPopupEditTxtDb*>(TPopupList::xInstF().value("frKqPopupEditTxtDb").data());
      return xPop && xPop->isVisible() && xPop->dgd->model() && xPop->dgd->model()->rowCount() > 3;
    })) << "round " << iRound << ": the chooser "
        << (!xPop                ? std::string("was not made")
            : !xPop->isVisible() ? std::string("is not shown")
                                 : "shows " + std::to_string(xPop->dgd->model() ? xPop->dgd->model()->rowCount() : -1) +
                                       " rows");
    ASSERT_TRUE(fSteadyF(xPop->dgd));
    TKqVclGridDb* g = xPop->dgd;
    const int iRow = iRound == 0 ? 2 : 3;
    const QString sName = g->model()->index(iRow, g->FindColumn("ColorMap", false, false, false)->Index()).data().toString();
    if (iRound == 0) {
      DoubleClickP(g->viewport(), xCellF(g, iRow, "ColorMap"));
    } else {
      ClickP(g->viewport(), xCellF(g, iRow, "Description"));
      PumpP(200);
      DoubleClickP(g->viewport(), xCellF(g, iRow, "ColorMap"));
      TypeP(QStringLiteral("Z"));
      KeyP(QStringLiteral("Return"));
    }
    ASSERT_TRUE(fWaitF([&] { return !xPop->isVisible(); })) << iRound;
    EXPECT_TRUE(fWaitF([&] {
      return xItem->xLci() && xItem->xLci()->xListColorMap && xItem->xLci()->xListColorMap->sName == sName;
    })) << sName.toStdString();
    PumpP(300);
    if (iRound == 0) ShotP(QStringLiteral("map_picked"));
    EXPECT_EQ(sStoredF(), sBefore) << "round " << iRound;
  }
  // typed into the chooser's grid: a search, not an edit
  ClickP(xItem->btnColorMap);
  ASSERT_TRUE(fWaitF([&] { return xPop->isVisible(); }));
  ASSERT_TRUE(fSteadyF(xPop->dgd));
  ClickP(xPop->dgd->viewport(), xCellF(xPop->dgd, 1, "ColorMap"));
  TypeP(QStringLiteral("Hx"));
  KeyP(QStringLiteral("Escape"));
  ASSERT_TRUE(fWaitF([&] { return !xPop->isVisible(); }));
  EXPECT_EQ(sStoredF(), sBefore);
  p->xFmColorEx->hide();

  // Function > run statistics: the row double clicked, typed over, Return
  MenuP({xMain.mniFunction->title().remove(u'&'), xMain.acLasExecStat->text().remove(u'&')});
  TfrLasExecStat* frStat = nullptr;
  ASSERT_TRUE(fWaitF([&] {
    frStat = TfrKqAll::xInstanceMayNilF<TfrLasExecStat>();
    return frStat && frStat->isVisible() && frStat->dgd->model() && frStat->dgd->model()->rowCount() >= 1;
  }));
  TKqVclGridDb* g = frStat->dgd;
  ASSERT_TRUE(fSteadyF(g));
  for (const char* sField : {"Brekkan", "Arguments", "Note"}) {
    DoubleClickP(g->viewport(), xCellF(g, 0, QString::fromLatin1(sField)));
    TypeP(QStringLiteral("X"));
    KeyP(QStringLiteral("Return"));
    PumpP(300);
    ClickP(g->viewport(), xCellF(g, 0, QStringLiteral("Id")));
    PumpP(300);
    EXPECT_EQ(sStoredF(), sBefore) << sField;
  }
  ShotP(QStringLiteral("run_statistics"));
}

}  // namespace
