// The run statistics frame over a user database: the rows, the hidden
// record actions, refreshing on the console's end-of-runs notice only while
// shown, a row's command put back into the console, the note written back,
// the read-only grid, the column titles in both languages, and a screenshot.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QTest>

#include "ConsoleTestSupport.h"
#include "DataUser.h"
#include "KqConsoleWrap.h"
#include "KqDataSet.h"
#include "KqField.h"
#include "KqLangTextfile.h"
#include "KqRes.h"
#include "KqVclGridDb.h"
#include "LasConsoleHost.h"
#include "LasExecStat.h"

namespace {

// The console other frames insert into: records the commands.
struct TConsoleStandIn : ILasConsole, ILasConsoleHost {
  QStringList xCommands;
  TKqNotifier<TConsoleTask*> xNoti{nullptr};
  TConsoleStandIn() { LasConsoleHostSetP(this); }
  TKqNotifier<TConsoleTask*>* xNotiConsoleF() override { return &xNoti; }
  ~TConsoleStandIn() override { LasConsoleHostSetP(nullptr); }
  ILasConsole* xConsoleCurrentF() override { return this; }
  void AddCommandP(const QString& s) override { xCommands << s; }
  void AddArgumentP(const TArgument&) override {}
  void AddFileP(const QString&) override {}
  void AddFullLineP(const QString&) override {}
  void AddFullLineRunP(const QString&) override {}
  void LoadFromFileP(const QString&) override {}
  void PopupSettingChangedP() override {}
  void PopupHideP(bool) override {}
};

struct TStatRig {
  bool fApp = (xUiAppF(), true);
  testkit::TempDir xDir;
  QString sDb = QString::fromStdString((xDir / "tavenor.db3").string());
  std::unique_ptr<TdmUser> xDm;
  TfmRes xRes{nullptr};
  QWidget xWindow;
  TfrLasExecStat* fr = nullptr;
  TKqNotifier<TConsoleTask*> xNoti{nullptr};

  TStatRig() {
    TdmUser::xDbFileF = [this] { return sDb; };
    xDm = std::make_unique<TdmUser>();
    xDm->tmDbInit->stop();
    xDm->InitP();
    RowAddP("2026-12-14 09:15:02.000", "quistal", "a.laz", 12, "-i a.laz -o b.laz", "00:00:03.250");
    RowAddP("2026-12-14 09:16:40.000", "dunmere64", "*.laz", 340, "-i *.laz -odir out -cores 4", "00:02:41.000");
    RowAddP("2026-12-14 09:20:11.000", "quistal", "missing.laz", 0, "-i missing.laz", "00:00:00.120");
    TfrLasExecStat::xDmF = [this] { return xDm.get(); };
    fr = TfrLasExecStat::xInstF();
    fr->setParent(&xWindow);
    fr->resize(1180, 260);
    xWindow.resize(1180, 260);
    fr->ShowP();
    xWindow.show();
    QCoreApplication::processEvents();
  }
  ~TStatRig() {
    delete fr;
    TfrLasExecStat::xDmF = nullptr;
    xDm.reset();
    TdmUser::xDbFileF = nullptr;
  }
  void RowAddP(const char* sAt, const char* sTool, const char* sFile, int iMb, const char* sArgs, const char* sDur) {
    testkit::sqlite3(sDb.toStdString(),
                     std::string("INSERT INTO ExecStat(CreatedAt,CreatedBy,Project,Brekkan,DataFile,DataSizeMb,"
                                 "Arguments,DurationHhmmss,Note) VALUES ('") +
                         sAt + "','jo','Demo','" + sTool + "','" + sFile + "'," + std::to_string(iMb) + ",'" + sArgs +
                         "','" + sDur + "','')");
  }
  int iRowsF() const { return fr->ds->DataSet()->RecordCount(); }
};

TEST(LasExecStat, RowsNotifierCopyToConsoleAndNote) {
  TConsoleStandIn xConsole;
  TStatRig r;
  EXPECT_EQ(TfrLasExecStat::xInstF(), r.fr);  // one frame
  EXPECT_EQ(r.fr->Caption(), "Ausführungsstatistik");
  EXPECT_EQ(r.iRowsF(), 3);
  for (QAction* x : {r.fr->acDsInsert, r.fr->acDsDuplicate, r.fr->acDsDeleteAllDbg}) EXPECT_FALSE(x->isVisible());
  EXPECT_FALSE(r.fr->FreeOnClose());

  // A run ended: the frame shows it, keeping the current row. The frame
  // follows the current console's notifier from the start.
  EXPECT_EQ(xConsole.xNoti.iCountF(), 1);
  r.fr->ConsoleNotiSetP(&r.xNoti);
  EXPECT_EQ(xConsole.xNoti.iCountF(), 0);
  r.fr->ds->DataSet()->SetRecNo(2);
  r.RowAddP("2026-12-14 10:00:00.000", "quistal", "c.laz", 1, "-i c.laz", "00:00:01.000");
  r.xNoti.NotifyP(nullptr);
  EXPECT_EQ(r.iRowsF(), 4);
  EXPECT_EQ(r.fr->ds->DataSet()->FieldByName("Brekkan")->AsString(), "dunmere64");
  // Hidden: no refresh.
  r.xWindow.hide();
  r.RowAddP("2026-12-14 10:01:00.000", "quistal", "d.laz", 1, "-i d.laz", "00:00:01.000");
  r.xNoti.NotifyP(nullptr);
  EXPECT_EQ(r.iRowsF(), 4);
  r.xWindow.show();

  r.fr->acCopyToConsole->trigger();
  EXPECT_EQ(xConsole.xCommands, QStringList{"dunmere64 -i *.laz -odir out -cores 4"});

  // The note of the current row, written back when the memo is left.
  r.fr->mmoNote->setPlainText("tile 3 empty");
  QFocusEvent xLeave(QEvent::FocusOut);
  QCoreApplication::sendEvent(r.fr->mmoNote, &xLeave);
  EXPECT_EQ(testkit::sqlite3(r.sDb.toStdString(), "SELECT Note FROM ExecStat WHERE Id=2"), "tile 3 empty");
  r.fr->ds->DataSet()->SetRecNo(1);
  EXPECT_EQ(r.fr->mmoNote->toPlainText(), "");
  r.fr->ds->DataSet()->SetRecNo(2);
  EXPECT_EQ(r.fr->mmoNote->toPlainText(), "tile 3 empty");

  r.fr->ConsoleNotiSetP(nullptr);
  EXPECT_EQ(r.xNoti.iCountF(), 0);
}

// The column titles, in order, in either language (as the language file
// words them); each whole in its column; the duration reads as a time.
TEST(LasExecStat, ColumnTitlesInBothLanguagesDurationsReadAsTimes) {
  xUiAppF();
  TKqLangTextfile xLang(QCoreApplication::applicationDirPath() + QStringLiteral("/tavenor.lng"));
  TKqLang* xOld = xKqLang;
  xKqLang = &xLang;
  const std::pair<TLangIso639, QStringList> axCases[] = {
      {eLi_de,
       {"Nr.", "Gestartet", "Benutzer", "Projekt", "Programm", "Eingabedatei", "Größe MB", "Argumente", "Dauer",
        "Bemerkung"}},
      {eLi_en,
       {"Id", "Started", "User", "Project", "Program", "Input file", "Size MB", "Arguments", "Duration", "Note"}}};
  for (const auto& [eLang, asExpected] : axCases) {
    xLang.SetLangIsoApplication(eLang);
    TStatRig r;
    TDataSet* xDs = r.fr->ds->DataSet();
    const QAbstractItemModel* m = r.fr->dgd->model();
    ASSERT_TRUE(m);
    const QFontMetrics xFm = r.fr->dgd->horizontalHeader()->fontMetrics();
    QStringList asTitles;
    for (int i = 0; i < m->columnCount(); ++i) {
      if (r.fr->dgd->isColumnHidden(i)) continue;
      const QString sTitle = m->headerData(i, Qt::Horizontal).toString();
      asTitles << sTitle;
      EXPECT_GE(r.fr->dgd->columnWidth(i), xFm.horizontalAdvance(sTitle)) << sTitle.toStdString();
    }
    EXPECT_EQ(asTitles, asExpected) << int(eLang);
    QStringList asDurations;
    for (xDs->First(); !xDs->Eof(); xDs->Next()) asDurations << xDs->FieldByName("DurationHhmmss")->DisplayText();
    EXPECT_EQ(asDurations, QStringList({"0:00:03.250", "0:02:41", "0:00:00.120"}));
  }
  xLang.SetLangIsoApplication(eLi_de);
  xKqLang = xOld;
}

// What ran is not edited in the grid: a double click on any cell, a key and
// Return, a paste, a cut, Delete and Ctrl+Insert leave every stored row as it
// was. The note is written in its memo (above).
TEST(LasExecStat, TheGridIsReadOnly) {
  TStatRig r;
  const std::string sDb = r.sDb.toStdString();
  const std::string sSql = "SELECT group_concat(Id||Brekkan||DataFile||DataSizeMb||Arguments||Note, ' ') FROM ExecStat";
  const std::string sBefore = testkit::sqlite3(sDb, sSql);
  TKqVclGridDb* g = r.fr->dgd;
  QGuiApplication::clipboard()->setText(QStringLiteral("quistal64X"));
  for (int iCol = 0; iCol < g->model()->columnCount(); ++iCol) {
    if (g->isColumnHidden(iCol)) continue;
    const QPoint xAt = g->visualRect(g->model()->index(0, iCol)).center();
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, xAt);
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, xAt);
    QCoreApplication::processEvents();
    QWidget* xTarget = QApplication::focusWidget() ? QApplication::focusWidget() : g;
    QTest::keyClicks(xTarget, QStringLiteral("X"));
    QTest::keyClick(xTarget, Qt::Key_Return);
    QCoreApplication::processEvents();
    g->setFocus();
    for (const auto& [iKey, eMod] : {std::pair{Qt::Key_V, Qt::ControlModifier}, {Qt::Key_X, Qt::ControlModifier},
                                     {Qt::Key_Delete, Qt::NoModifier}, {Qt::Key_Insert, Qt::ControlModifier}}) {
      QKeyEvent xKey(QEvent::KeyPress, iKey, eMod);
      QCoreApplication::sendEvent(g, &xKey);
    }
    const std::string sTitle = g->model()->headerData(iCol, Qt::Horizontal).toString().toStdString();
    // nothing pending either: what an edit left would be posted now
    TDataSet* xDs = r.fr->ds->DataSet();
    EXPECT_EQ(xDs->State(), dsBrowse) << sTitle;
    if (xDs->State() != dsBrowse) xDs->Post();
    EXPECT_EQ(testkit::sqlite3(sDb, sSql), sBefore) << sTitle;
    EXPECT_EQ(r.iRowsF(), 3);
  }
}

TEST(LasExecStat, Screenshot) {
  TStatRig r;
  r.fr->mmoNote->setPlainText("tile 3 empty");
  for (int i = 0; i < r.fr->ds->DataSet()->FieldCount(); ++i) r.fr->dgd->resizeColumnToContents(i);
  QCoreApplication::processEvents();
  EXPECT_TRUE(r.xWindow.grab().toImage().save(QCoreApplication::applicationDirPath() + "/console_exec_stat.png"));
}

}  // namespace
