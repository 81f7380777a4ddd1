// The writes at the program's end: a failure is shown and the end waits for
// the user's choice; nothing goes without it.
#include <gtest/gtest.h>

#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

#include "KqExceptions.h"
#include "KqExitWrites.h"
#include "KqSafeFile.h"
#include "KqUiTestSupport.h"
#include "TestKit.h"

namespace {

// A write that fails while the disk is full.
struct TDisk {
  bool fFull = true;
  QStringList asWritten;
  void WriteP(const QString& s) {
    if (fFull)
      throw EOwnNonFatal(QStringLiteral("Datei [%s] kann nicht geschrieben werden: %s"),
                         {s, QStringLiteral("No space left on device")});
    asWritten << s;
  }
};

// Each answer and what it ends in: the writes made, the window gone or
// staying, and the questions asked.
TEST(KqExitWrites, AFailedWriteWaitsForTheUsersChoice) {
  xUiAppF();
  TRecordingSink xSink;
  using A = TKqExitWrites;
  const struct {
    const char* sCase;
    QList<A::TAnswer> aeAnswers;
    bool fFreedOnRetry;  // the user makes room before retrying
    bool fDone;
    int iAsked;
    QStringList asWritten;
  } axCases[] = {
      {"retry after making room", {A::anRetry}, true, true, 1, {"p.auto.quelt", "tavenor.ini"}},
      {"retry while still full, then back", {A::anRetry, A::anBack}, false, false, 2, {}},
      {"back to the program", {A::anBack}, false, false, 1, {}},
      {"quit without saving", {A::anQuit}, false, true, 1, {}},
      {"project elsewhere, settings still full, quit",
       {A::anSaveElsewhere, A::anQuit},
       false,
       true,
       2,
       {"elsewhere.quelt"}},
  };
  for (const auto& c : axCases) {
    TDisk xDisk;
    bool fProjSaved = false;
    A x;
    x.AddP(QStringLiteral("Projekt"), [&] {
      if (!fProjSaved) xDisk.WriteP("p.auto.quelt");
    });
    x.AddP(QStringLiteral("Einstellungen"), [&] { xDisk.WriteP("tavenor.ini"); });
    x.SaveElsewhereP = [&] {
      xDisk.asWritten << "elsewhere.quelt";
      fProjSaved = true;
    };
    QStringList asTexts;
    QList<A::TAnswer> aeLeft = c.aeAnswers;
    x.xAskF = [&](const QString& sText, bool fElsewhere) {
      EXPECT_TRUE(fElsewhere);
      asTexts << sText;
      const A::TAnswer e = aeLeft.isEmpty() ? A::anBack : aeLeft.takeFirst();
      if (e == A::anRetry && c.fFreedOnRetry) xDisk.fFull = false;
      return e;
    };
    EXPECT_EQ(x.fDoneF(nullptr), c.fDone) << c.sCase;
    EXPECT_EQ(asTexts.size(), c.iAsked) << c.sCase;
    EXPECT_EQ(xDisk.asWritten, c.asWritten) << c.sCase;
    ASSERT_FALSE(asTexts.isEmpty());
    // the first question names every write that failed, with its reason
    EXPECT_TRUE(asTexts[0].contains(
        "Projekt: Datei [p.auto.quelt] kann nicht geschrieben werden: No space left on device"))
        << asTexts[0].toStdString();
    EXPECT_TRUE(asTexts[0].contains("Einstellungen: Datei [tavenor.ini]")) << asTexts[0].toStdString();
    if (asTexts.size() > 1 && fProjSaved) {
      EXPECT_FALSE(asTexts[1].contains("Projekt:")) << c.sCase;
    }
  }

  // Nothing failed: nothing asked.
  A x;
  int iWrites = 0;
  x.AddP(QStringLiteral("Projekt"), [&] { ++iWrites; });
  x.xAskF = [](const QString&, bool) {
    ADD_FAILURE() << "asked";
    return A::anBack;
  };
  EXPECT_TRUE(x.fDoneF(nullptr));
  EXPECT_EQ(iWrites, 1);
}

// The advice fits the cause of the real writes that failed: room for a full
// disk, write access for a read-only file (refused also for root), else the
// cause mended (a folder that has gone, or causes of both kinds).
TEST(KqExitWrites, TheAdviceFitsTheCause) {
  xUiAppF();
  TRecordingSink xSink;
  testkit::TempDir xDir;
  const QString sReadOnly = QString::fromStdString((xDir.path() / "tavenor.ini").string());
  testkit::writeFile(xDir.path() / "tavenor.ini", "[x]\n");
  std::filesystem::permissions(xDir.path() / "tavenor.ini", std::filesystem::perms(0444));
  const QString sGone = QString::fromStdString((xDir.path() / "gone" / "p.auto.quelt").string());
  const QString sSpace = QStringLiteral("Schaffen Sie Platz"),
                sAccess = QStringLiteral("Geben Sie Schreibrecht"),
                sOther = QStringLiteral("Beheben Sie die Ursache");
  const struct {
    const char* sCase;
    QStringList asFiles;
    QString sAdvice;
  } axCases[] = {
      {"full disk", {"/dev/full"}, sSpace},
      {"read-only file", {sReadOnly}, sAccess},
      {"missing folder", {sGone}, sOther},
      {"full disk and read-only file", {"/dev/full", sReadOnly}, sOther},
  };
  ASSERT_TRUE(QFileInfo::exists("/dev/full"));
  for (const auto& c : axCases) {
    TKqExitWrites x;
    for (const QString& sFn : c.asFiles)
      x.AddP(QStringLiteral("Einstellungen"), [sFn] { TKqSafeFile::WriteAllP(sFn, "[x]\n"); });
    QString sText;
    x.xAskF = [&](const QString& s, bool) {
      sText = s;
      return TKqExitWrites::anQuit;
    };
    EXPECT_TRUE(x.fDoneF(nullptr));
    const QString sAdvice = sText.section(QStringLiteral("\n\n"), -1);
    EXPECT_TRUE(sAdvice.startsWith(c.sAdvice)) << c.sCase << ": " << sText.toStdString();
  }
}

// The dialog as the user sees it: the failures, four choices, Escape goes
// back to the program.
TEST(KqExitWrites, TheDialogShowsTheFailuresAndTheChoices) {
  xUiAppF();
  const QString sText = QStringLiteral(
      "Beim Beenden konnte nicht gespeichert werden:\n\nProjekt: Datei [/home/anna/Projekte/demo.auto.quelt] "
      "kann "
      "nicht geschrieben werden: No space left on device\nEinstellungen: Datei "
      "[/home/anna/user_private/tavenor.ini] "
      "kann nicht geschrieben werden: No space left on device\n\nSchaffen Sie Platz und wiederholen Sie, "
      "speichern "
      "Sie das Projekt an einem anderen Ort, oder beenden Sie ohne zu speichern (die Änderungen gehen "
      "verloren).");
  const struct {
    const char* sButton;
    TKqExitWrites::TAnswer e;
  } axCases[] = {{"Retry", TKqExitWrites::anRetry},
                 {"SaveElsewhere", TKqExitWrites::anSaveElsewhere},
                 {"Quit", TKqExitWrites::anQuit},
                 {"Back", TKqExitWrites::anBack},
                 {nullptr, TKqExitWrites::anBack}};
  for (const auto& c : axCases) {
    QStringList asCut;
    ModalAnswerP([&](QDialog* xDlg) {
      if (!c.sButton) {
        xDlg->reject();  // Escape
        return;
      }
      if (QString(c.sButton) == "Retry") {
        EXPECT_EQ(xDlg->findChild<QLabel*>("lbText")->text(), sText);
        asCut = asCutCaptionsF(xDlg);
        EXPECT_TRUE(xDlg->grab().save(QCoreApplication::applicationDirPath() + "/exit_writes_failed.png"));
      }
      auto* xBtn = xDlg->findChild<QPushButton*>(c.sButton);
      ASSERT_TRUE(xBtn) << c.sButton;
      xBtn->click();
    });
    EXPECT_EQ(TKqExitWrites::eAskF(nullptr, sText, true), c.e) << (c.sButton ? c.sButton : "Escape");
    EXPECT_TRUE(asCut.isEmpty()) << asCut.join(' ').toStdString();
  }
}

}  // namespace
