// The project store: new, save, open, the load passes, the automatic-save
// twin, closing, the history and the start.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <cerrno>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <string>
#include <utility>

#include "FifoRescue.h"
#include "KqDataLock.h"
#include "KqIOUtils.h"
#include "KqMainTestSupport.h"
#include "KqProjStore.h"
#include "KqVclProjJson.h"

namespace {

// Gives sFn the modification time of sOf moved by iSecs; false when sFn cannot be opened.
bool fTimeSetF(const QString& sFn, const QString& sOf, qint64 iSecs) {
  QFile xF(sFn);
  if (!xF.open(QIODevice::ReadWrite)) return false;
  xF.setFileTime(QFileInfo(sOf).lastModified().addSecs(iSecs), QFileDevice::FileModificationTime);
  return true;
}

// A component that takes part: it stores one text and records its calls.
class TPart : public QObject, public IZidIvij {
 public:
  TPart(QObject* xOwner, int iOrder) : QObject(xOwner), iOrder(iOrder) {}
  void ProjResetP() override {
    sValue.clear();
    asCalls << "reset";
  }
  bool fProjLoadF(const TKqJson& x) override {
    if (fThrow) throw EOwnNonFatal(QStringLiteral("kaputt"));
    sValue = QString::fromStdString(x.value("v", ""));
    asCalls << "load";
    xLoadOrder().append(this);
    return true;
  }
  void ProjSaveP(TKqJson& x) override {
    if (!sValue.isEmpty()) x["v"] = sValue.toStdString();
  }
  QString sProjInfoF(const TKqJson& x) override { return QString::fromStdString(x.value("v", "")); }
  int iProjOrderF() override { return iOrder; }
  static QList<TPart*>& xLoadOrder() {
    static QList<TPart*> x;
    return x;
  }
  int iOrder;
  QString sValue;
  QStringList asCalls;
  bool fThrow = false;
};

class TNotes : public TPart {
  Q_OBJECT
  using TPart::TPart;
};
class TFiles : public TPart {
  Q_OBJECT
  using TPart::TPart;
};
class TView : public TPart {
  Q_OBJECT
  using TPart::TPart;
};
class TPlain : public QObject {
  Q_OBJECT
  using QObject::QObject;
};

// The main window's caption line.
class TMain : public QWidget, public IKqMainForm {
 public:
  void InfoP(const QString&, TLogType, double, bool) override {}
};

// What an automatic save of the project file sProj holds as an instance that
// has ended left it: the store's mark, naming the project, and the parts.
std::string sTwinTextF(const QString& sProj, const std::string& sParts) {
  return R"({"AutoSavedBy":{"Host":"gone","Pid":0,"Process":"","Project":")" +
         QFileInfo(sProj).fileName().toStdString() + R"("},)" + sParts.substr(1);
}

// Above 0: flock() on a folder fails with this error, as on a file system
// that gives no locks.
std::atomic<int> iFolderLockErrno{0};

}  // namespace

extern "C" int flock(int iFd, int iOp) noexcept {
  static const auto xReal = reinterpret_cast<int (*)(int, int)>(::dlsym(RTLD_NEXT, "flock"));
  struct stat xSt {};
  if (const int iErr = iFolderLockErrno.load(); iErr && ::fstat(iFd, &xSt) == 0 && S_ISDIR(xSt.st_mode)) {
    errno = iErr;
    return -1;
  }
  return xReal(iFd, iOp);
}

namespace {

struct ProjStore : ::testing::Test {
  TKqApplication& xApp = xMainAppF();
  TRecordingSink xSink;
  QObject xRoot;
  TNotes* xNotes = new TNotes(&xRoot, 0);
  TFiles* xFiles = new TFiles(&xRoot, 1);
  TView* xView = new TView(&xRoot, 2);
  TKqProjStore xStore;
  QStringList asQuestions;
  QList<TKqProjStore::TAnswer> aeAnswers;

  ProjStore() {
    xStore.xRootsF = [this] { return QList<QObject*>{&xRoot}; };
    xStore.xAskF = [this](const QString& s) {
      asQuestions << s;
      return aeAnswers.isEmpty() ? TKqProjStore::anCancel : aeAnswers.takeFirst();
    };
    TPart::xLoadOrder().clear();
  }
  ~ProjStore() override {
    for (const QString& s : QDir(sDataDirF()).entryList(QDir::Files)) QFile::remove(sDataDirF() + s);
  }
  static QString sFileF(const QString& sName) { return sDataDirF() + sName; }
  static TKqJson xReadF(const QString& sFn) { return TKqJson::parse(testkit::readFile(sFn.toStdString())); }
  static void WriteP(const QString& sFn, const std::string& s) { testkit::writeFile(sFn.toStdString(), s); }
  // Waits until the load has settled (the open's reads ended), then lets what
  // it queued run.
  void SettleP() {
    EXPECT_TRUE(QTest::qWaitFor([this] { return !xStore.Loading(); }, 60000));
    QCoreApplication::processEvents();
  }
  // What another instance on the project leaves: a copy of this one (a child)
  // that types, writes its automatic save and ends.
  std::string OtherLeavesTwinF(const QString& sFn, const char* sText) {
    const QString sTwin = TKqProjStore::sAutoFileF(sFn);
    const int iCode = testkit::runInChild(
        [&] {
          xNotes->sValue = sText;
          xStore.ProjChangedP(false);
          try {
            xStore.AutoSaveP();
          } catch (...) {
            return 1;
          }
          return 0;
        },
        {});
    EXPECT_EQ(iCode, 0);
    return testkit::readFile(sTwin.toStdString());
  }
};

TEST_F(ProjStore, NewSaveAndOpen) {
  xNotes->sValue = QStringLiteral("Grüße");
  xStore.NewP(QStringLiteral("p1"));
  const QString sFn = sFileF("p1.quelt");
  EXPECT_EQ(xStore.ProjFile(), sFn);
  EXPECT_EQ(xStore.ProjName(), "p1");
  // A new project starts reset: every part has an empty member.
  EXPECT_EQ(xReadF(sFn), TKqJson::parse(R"({"TNotes":{},"TFiles":{},"TView":{}})"));

  xNotes->sValue = QStringLiteral("Grüße");
  xView->sValue = QStringLiteral("oben");
  xStore.SaveDoP(true);
  const std::string sText = testkit::readFile(sFn.toStdString());
  EXPECT_NE(sText.find(R"("v": "Gr\u00fc\u00dfe")"), std::string::npos) << sText;
  EXPECT_EQ(sText.find("\n  \""), sText.find('"') - 3) << "indented";

  TNotes* xNotes2 = xNotes;
  xNotes2->sValue.clear();
  xView->sValue.clear();
  xFiles->asCalls.clear();
  xStore.OpenP(sFn, true);
  EXPECT_EQ(xNotes->sValue, QStringLiteral("Grüße"));
  EXPECT_EQ(xView->sValue, "oben");
  // An empty member does not load its component.
  EXPECT_FALSE(xFiles->asCalls.contains("load"));
  EXPECT_EQ(xStore.ProjLast(), sFn);
}

// A project opened after another starts from every part reset: a part that the
// new file leaves empty or out keeps nothing of the project before, whether
// the open closed the old project first or not.
TEST_F(ProjStore, OpeningStartsFromACleanState) {
  const QString sFirst = sFileF("first.quelt"), sSecond = sFileF("second.quelt");
  WriteP(sFirst, R"({"TNotes":{"v":"first note"},"TFiles":{"v":"first dir"},"TView":{"v":"two layers"}})");
  WriteP(sSecond, R"({"TNotes":{},"TFiles":{"v":"second dir"}})");
  for (const bool fCloseCurrent : {true, false}) {
    xStore.OpenP(sFirst, false);
    SettleP();
    ASSERT_EQ(xNotes->sValue, "first note");
    xView->asCalls.clear();
    xStore.OpenP(sSecond, fCloseCurrent);
    SettleP();
    EXPECT_EQ(xNotes->sValue, QString()) << fCloseCurrent;
    EXPECT_EQ(xView->sValue, QString()) << fCloseCurrent;
    EXPECT_EQ(xFiles->sValue, "second dir") << fCloseCurrent;
    EXPECT_EQ(xView->asCalls, QStringList{"reset"}) << fCloseCurrent;
    // a save writes only what the second project holds
    xStore.SaveDoP(true);
    EXPECT_EQ(xReadF(sSecond), TKqJson::parse(R"({"TNotes":{},"TFiles":{"v":"second dir"},"TView":{}})"))
        << fCloseCurrent;
    xStore.CloseP();
  }
}

TEST_F(ProjStore, LoadPassesFollowTheOrder) {
  new TPlain(&xRoot);
  const QString sFn = sFileF("passes.quelt");
  WriteP(sFn,
         R"({"TView":{"v":"2"},"Gone":{"v":"x"},"TPlain":{"v":"y"},"TFiles":{"v":"1"},"TNotes":{"v":"0"}})");
  xFiles->fThrow = true;
  xStore.OpenP(sFn, false);
  EXPECT_EQ(TPart::xLoadOrder(), (QList<TPart*>{xNotes, xView}));
  const QStringList asLog = xSink.xTexts();
  EXPECT_EQ(asLog.count("component [Gone] not found"), 3);
  EXPECT_EQ(asLog.count("component [TPlain] has no project interface"), 3);
  EXPECT_TRUE(std::any_of(asLog.begin(), asLog.end(), [](const QString& s) {
    return s.startsWith("proj load [") && s.contains("kaputt");
  })) << asLog.join("\n").toStdString();
}

// A damaged project file does not open as an empty project: the load fails
// naming the file and the reason, a copy of it is kept, and it is never
// saved over. A start with it leaves the default project.
TEST_F(ProjStore, ADamagedProjectIsReportedKeptAndNeverSavedOver) {
  const QString sDefault = sFileF("default.quelt");
  const std::string sSound = R"({"TNotes":{"v":"fine"},"TView":{"v":"fine"}})";
  const struct {
    const char* sName;
    std::string sContent;
    const char* sReason;
  } aCase[] = {
      {"empty.quelt", "", "leer"},
      {"cut.quelt", sSound.substr(0, 20), "JSON-Fehler bei Byte"},
      {"garbage.quelt", std::string("\x89PNG\r\n\x1a\n\0\0", 10), "JSON-Fehler bei Byte"},
      {"list.quelt", "[1, 2]", "kein JSON-Objekt"},
      {"deep.quelt", R"({"TNotes":{"v":)" + std::string(200000, '[') + std::string(200000, ']') + "}}",
       "JSON-Fehler bei Byte"},
  };
  for (const auto& c : aCase) {
    const QString sFn = sFileF(c.sName);
    WriteP(sFn, c.sContent);
    WriteP(sDefault, R"({"TNotes":{"v":"default"}})");
    xSink.xEntries.clear();
    xNotes->sValue = "before";
    xStore.StartP({sFn});
    EXPECT_EQ(xStore.ProjFile(), sDefault) << c.sName;
    EXPECT_EQ(xNotes->sValue, "default");
    const auto it = std::find_if(xSink.xEntries.begin(), xSink.xEntries.end(),
                                 [](const TLogEntry& e) { return e.eLt == ltError; });
    ASSERT_NE(it, xSink.xEntries.end()) << c.sName;
    EXPECT_TRUE(it->sText.contains(sFn) && it->sText.contains(c.sReason)) << it->sText.toStdString();
    // Saving writes the default project, not the damaged file.
    xNotes->sValue = "changed";
    xStore.SaveDoP(true);
    EXPECT_EQ(testkit::readFile(sFn.toStdString()), c.sContent) << c.sName;
    if (!c.sContent.empty()) {
      EXPECT_EQ(testkit::readFile((sFn + ".damaged").toStdString()), c.sContent) << c.sName;
      EXPECT_TRUE(it->sText.contains(sFn + ".damaged")) << it->sText.toStdString();
    }
    // Opened from the menu or the history it is refused the same way; the
    // project open stays as it was, and what the user does next is saved.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !xStore.Loading(); }, 30000));
    xNotes->sValue = "typed before";
    xStore.ProjChangedP(false);
    asQuestions.clear();
    aeAnswers = {TKqProjStore::anNo};
    EXPECT_THROW(xStore.OpenP(sFn, true), EAbort);
    EXPECT_EQ(xStore.ProjFile(), sDefault) << c.sName;
    EXPECT_TRUE(asQuestions.isEmpty()) << "the project open was closed";
    EXPECT_EQ(xNotes->sValue, "typed before");
    EXPECT_TRUE(xStore.ProjChanged());
    aeAnswers.clear();
    xNotes->sValue = "typed after";
    xStore.ProjChangedP(false);
    xStore.SaveDoP(true);
    EXPECT_EQ(xReadF(sDefault)["TNotes"]["v"], "typed after") << c.sName;
    EXPECT_EQ(testkit::readFile(sFn.toStdString()), c.sContent) << c.sName;
  }
  // The information view shows the reason and keeps no copy.
  TKqProjStore xSecond;
  xSecond.fSecondary = true;
  EXPECT_TRUE(xSecond.sProjInfoGetF(sFileF("list.quelt")).contains("kein JSON-Objekt"));
}

// A file that passed the check before the open closed the project and fails
// to load after it (changed meanwhile) leaves the default project, as the
// start does: what the user does next is saved, nothing is lost without a word.
TEST_F(ProjStore, AnOpenThatFailsAfterTheCloseLeavesTheDefaultProject) {
  struct TFailingStore : TKqProjStore {
    QString sFail;
    void DoLoadP(TKqJson xDoc, bool f) override {
      if (!f && ProjFile() == sFail) throw EOwnNonFatal(QStringLiteral("changed meanwhile"));
      TKqProjStore::DoLoadP(std::move(xDoc), f);
    }
  } xFailing;
  xFailing.xRootsF = xStore.xRootsF;
  xFailing.xAskF = xStore.xAskF;
  const QString sFn = sFileF("fails.quelt"), sDefault = sFileF("default.quelt");
  WriteP(sFn, R"({"TNotes":{"v":"never read"}})");
  WriteP(sDefault, R"({"TNotes":{"v":"default"}})");
  xFailing.sFail = sFn;
  xFailing.NewP(QStringLiteral("before"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !xFailing.Loading(); }, 30000));
  EXPECT_THROW(xFailing.OpenP(sFn, true), EAbort);
  EXPECT_EQ(xFailing.ProjFile(), sDefault);
  EXPECT_EQ(xNotes->sValue, "default");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !xFailing.Loading(); }, 30000));
  xNotes->sValue = "typed after";
  xFailing.ProjChangedP(false);
  EXPECT_TRUE(xFailing.ProjChanged());
  xFailing.SaveDoP(true);
  EXPECT_EQ(xReadF(sDefault)["TNotes"]["v"], "typed after");
  EXPECT_EQ(xReadF(sFn)["TNotes"]["v"], "never read");
}

// A full disk, as a file-size limit in a child: saving fails with the file
// named, and the project file keeps its last saved state.
TEST_F(ProjStore, AFullDiskKeepsTheSavedProject) {
  xStore.NewP(QStringLiteral("full"));
  SettleP();
  xNotes->sValue = "saved";
  xStore.SaveDoP(true);
  const QString sFn = sFileF("full.quelt");
  const std::string sSaved = testkit::readFile(sFn.toStdString());
  ASSERT_NE(sSaved.find("saved"), std::string::npos);
  xNotes->sValue = QString(4000, u'n');
  xStore.ProjChangedP(false);
  const int iCode = testkit::runInChild(
      [&] {
        try {
          xStore.SaveDoP(true);
        } catch (const EOwnGeneral& e) {
          return e.Message().contains(sFn) ? 0 : 2;
        }
        return 3;
      },
      {.fileSize = 1024});
  EXPECT_EQ(iCode, 0);
  EXPECT_EQ(testkit::readFile(sFn.toStdString()), sSaved);
  EXPECT_EQ(QDir(sDataDirF()).entryList(QDir::Files), QStringList{"full.quelt"});
}

TEST_F(ProjStore, AutoSaveTwinAndCaption) {
  TMain xMain;
  xKqMainForm = &xMain;
  xStore.NewP(QStringLiteral("p2"));
  const QString sFn = sFileF("p2.quelt"), sTwin = sFileF("p2.auto.quelt");
  SettleP();
  EXPECT_EQ(xMain.windowTitle(), xKqInstanceF().sTitle + " [p2]");

  xNotes->sValue = "changed";
  xStore.ProjChangedP(false);
  EXPECT_EQ(xMain.windowTitle(), xKqInstanceF().sTitle + " [p2] *");
  QStringList asSaved;
  xStore.OnSaved = [&](const QString& s) { asSaved << s; };
  xStore.AutoSaveP();
  // the twin is a backup: the project keeps its file, its name, the file
  // reopened next, and its mark, as its file still lacks the change
  EXPECT_EQ(xStore.ProjFile(), sFn);
  EXPECT_EQ(xStore.ProjName(), QStringLiteral("p2"));
  EXPECT_EQ(xStore.ProjLast(), sFn);
  EXPECT_TRUE(xStore.TwinNewer());
  EXPECT_TRUE(xStore.ProjChanged());
  EXPECT_EQ(xMain.windowTitle(), xKqInstanceF().sTitle + " [p2] *");
  EXPECT_EQ(xReadF(sTwin)["TNotes"]["v"], "changed");
  EXPECT_FALSE(xReadF(sFn)["TNotes"].contains("v"));
  EXPECT_EQ(asSaved, QStringList{sTwin});
  // nothing changed since: nothing written
  xStore.AutoSaveP();
  EXPECT_EQ(asSaved, QStringList{sTwin});
  // a second change and automatic save go to the twin again
  xNotes->sValue = "changed again";
  xStore.ProjChangedP(false);
  xStore.AutoSaveP();
  EXPECT_EQ(xReadF(sTwin)["TNotes"]["v"], "changed again");
  EXPECT_EQ(xStore.ProjFile(), sFn);
  EXPECT_EQ(xMain.windowTitle(), xKqInstanceF().sTitle + " [p2] *");

  // An explicit save writes the real file and drops the twin.
  QStringList asRemoved;
  xStore.OnRemoved = [&](const QString& s) { asRemoved << s; };
  xStore.SaveDoP(true);
  EXPECT_EQ(xStore.ProjFile(), sFn);
  EXPECT_EQ(xReadF(sFn)["TNotes"]["v"], "changed again");
  EXPECT_FALSE(QFileInfo::exists(sTwin));
  EXPECT_FALSE(xStore.TwinNewer());
  EXPECT_EQ(asRemoved, QStringList{sTwin});
  EXPECT_EQ(xMain.windowTitle(), xKqInstanceF().sTitle + " [p2]");

  // "No" to "Save?" throws the changes away, and the twin that holds them:
  // the next open does not offer them.
  xNotes->sValue = "thrown away";
  xStore.ProjChangedP(false);
  xStore.AutoSaveP();
  ASSERT_TRUE(QFileInfo::exists(sTwin));
  aeAnswers = {TKqProjStore::anNo};
  xStore.SaveAskP();
  EXPECT_FALSE(QFileInfo::exists(sTwin));
  EXPECT_FALSE(xStore.TwinNewer());
  EXPECT_EQ(xReadF(sFn)["TNotes"]["v"], "changed again");
  xStore.OnSaved = nullptr;
  xStore.OnRemoved = nullptr;
  xKqMainForm = nullptr;
}

// A "Save as" that fails (a folder that is not there) saves nothing and
// changes nothing: the project keeps its name, file, mark and history.
TEST_F(ProjStore, AFailedSaveAsChangesNeitherNameNorMark) {
  TMain xMain;
  xKqMainForm = &xMain;
  xStore.NewP(QStringLiteral("kept"));
  SettleP();
  const QString sFn = sFileF("kept.quelt");
  xNotes->sValue = "unsaved";
  xStore.ProjChangedP(false);
  const QString sTitle = xMain.windowTitle();
  ASSERT_EQ(sTitle, xKqInstanceF().sTitle + " [kept] *");
  const QStringList asHist = xStore.Hist();
  EXPECT_THROW(xStore.SaveAsP(sDataDirF() + "missing/other.quelt"), EOwnNonFatal);
  EXPECT_EQ(xStore.ProjFile(), sFn);
  EXPECT_EQ(xStore.ProjName(), "kept");
  EXPECT_EQ(xStore.ProjLast(), sFn);
  EXPECT_TRUE(xStore.ProjChanged());
  EXPECT_EQ(xMain.windowTitle(), sTitle);
  EXPECT_EQ(xStore.Hist(), asHist);
  // saved under a name that works, it is that project, unchanged
  xStore.SaveAsP(QStringLiteral("other"));
  EXPECT_EQ(xStore.ProjFile(), sFileF("other.quelt"));
  EXPECT_EQ(xMain.windowTitle(), xKqInstanceF().sTitle + " [other]");
  EXPECT_EQ(xStore.Hist().first(), sFn);
  xKqMainForm = nullptr;
}

// A project file written by someone else since it was read here (another
// instance's save, an editor) is not overwritten without a word: the save
// asks, and only Yes writes over it.
TEST_F(ProjStore, AProjectFileChangedOnDiskIsOverwrittenOnlyWhenTheUserSaysSo) {
  const QString sFn = sFileF("shared.quelt");
  const std::string sTheirs = R"({"TNotes":{"v":"their note"}})";
  WriteP(sFn, R"({"TNotes":{"v":"opened"}})");
  xStore.OpenP(sFn, false);
  SettleP();
  // this store's own saves follow one another without a question
  xNotes->sValue = "mine";
  xStore.SaveDoP(true);
  xStore.SaveDoP(true);
  EXPECT_TRUE(asQuestions.isEmpty());
  for (const TKqProjStore::TAnswer e : {TKqProjStore::anNo, TKqProjStore::anCancel, TKqProjStore::anYes}) {
    SCOPED_TRACE(int(e));
    WriteP(sFn, sTheirs);
    asQuestions.clear();
    aeAnswers = {e};
    if (e == TKqProjStore::anYes) {
      xStore.SaveDoP(true);
      EXPECT_EQ(xReadF(sFn)["TNotes"]["v"], "mine");
    } else {
      EXPECT_THROW(xStore.SaveDoP(true), EAbort);
      EXPECT_EQ(testkit::readFile(sFn.toStdString()), sTheirs);
    }
    ASSERT_EQ(asQuestions.size(), 1);
    EXPECT_TRUE(asQuestions[0].contains("[shared]")) << asQuestions[0].toStdString();
  }
}

// A twin that another running instance writes is its own: this one neither
// deletes it (not for "No" at the open, nor for a save) nor writes over it.
// Once that instance has ended, the twin is anybody's.
TEST_F(ProjStore, NoInstanceDeletesATwinAnotherOneWrites) {
  const QString sFn = sFileF("two.quelt"), sTwin = sFileF("two.auto.quelt");
  WriteP(sFn, R"({"TNotes":{"v":"saved"}})");
  xStore.OpenP(sFn, false);
  SettleP();
  xNotes->sValue = "other instance";
  xStore.ProjChangedP(false);
  // the other instance: a child that writes its twin and runs until told to end
  int aiReady[2], aiEnd[2];
  ASSERT_EQ(::pipe(aiReady), 0);
  ASSERT_EQ(::pipe(aiEnd), 0);
  std::fflush(nullptr);
  const pid_t iChild = ::fork();
  ASSERT_GE(iChild, 0);
  if (iChild == 0) {
    ::close(aiReady[0]);
    ::close(aiEnd[1]);
    int iCode = 0;
    try {
      xStore.AutoSaveP();
    } catch (...) {
      iCode = 1;
    }
    char c = 'r';
    if (::write(aiReady[1], &c, 1) != 1) iCode = 2;
    while (::read(aiEnd[0], &c, 1) < 0 && errno == EINTR) {
    }
    ::_exit(iCode);
  }
  ::close(aiReady[1]);
  ::close(aiEnd[0]);
  char c = 0;
  ASSERT_EQ(::read(aiReady[0], &c, 1), 1);
  ::close(aiReady[0]);
  const std::string sTheirs = testkit::readFile(sTwin.toStdString());
  ASSERT_NE(sTheirs.find("other instance"), std::string::npos);

  xNotes->sValue = "this instance";
  xStore.ProjChangedP(false);
  EXPECT_THROW(xStore.AutoSaveP(), EOwnNonFatal);
  // the save keeps what the other one wrote, without a question
  asQuestions.clear();
  xStore.SaveDoP(true);
  EXPECT_TRUE(asQuestions.isEmpty());
  EXPECT_EQ(xReadF(sFn)["TNotes"]["v"], "this instance");
  EXPECT_EQ(testkit::readFile(sTwin.toStdString()), sTheirs);
  aeAnswers = {TKqProjStore::anNo};
  xStore.SaveAskP();
  QFile xF(sTwin);
  ASSERT_TRUE(xF.open(QIODevice::ReadWrite));
  xF.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
  xF.close();
  aeAnswers = {TKqProjStore::anNo};
  asQuestions.clear();
  xStore.OpenP(sFn, true);
  EXPECT_EQ(asQuestions.size(), 1);
  EXPECT_EQ(testkit::readFile(sTwin.toStdString()), sTheirs) << "a twin another instance writes stays";
  SettleP();
  // opened by its name while that instance runs, "No" to "Save?" leaves it where that instance writes it
  aeAnswers = {TKqProjStore::anNo};
  xStore.OpenP(sTwin, true);
  SettleP();
  EXPECT_EQ(xNotes->sValue, "other instance");
  aeAnswers = {TKqProjStore::anNo};
  xStore.CloseP();
  ASSERT_TRUE(QFileInfo::exists(sTwin)) << "another running instance's automatic save moved aside";
  EXPECT_EQ(testkit::readFile(sTwin.toStdString()), sTheirs);

  // that instance ends: its twin is left behind, and "No" moves it aside
  // into a recovery copy the status line names
  ::close(aiEnd[1]);
  int iStatus = 0;
  ASSERT_EQ(::waitpid(iChild, &iStatus, 0), iChild);
  EXPECT_TRUE(WIFEXITED(iStatus) && WEXITSTATUS(iStatus) == 0) << iStatus;
  aeAnswers = {TKqProjStore::anNo};
  asQuestions.clear();
  xSink.xEntries.clear();
  xStore.OpenP(sFn, true);
  EXPECT_EQ(asQuestions.size(), 1);
  EXPECT_FALSE(QFileInfo::exists(sTwin));
  const QString sCopy = TKqProjStore::asRecoveryF(sFn).value(0);
  EXPECT_EQ(testkit::readFile(sCopy.toStdString()), sTheirs);
  EXPECT_TRUE(xSink.xTexts().join('\n').contains(sCopy));
  SettleP();
}

// Another instance on the project ended after its automatic save (its exit
// writes one): what it left holds changes this instance never had. A save
// keeps it, without a question, and it is offered at the next open; "No" to
// "Save?" and the automatic save leave it too. A twin of this instance's own
// goes without a question.
TEST_F(ProjStore, ATwinAnotherInstanceLeftStaysAndIsOfferedAgain) {
  const QString sFn = sFileF("left.quelt"), sTwin = sFileF("left.auto.quelt");
  WriteP(sFn, R"({"TNotes":{"v":"saved"}})");
  xStore.OpenP(sFn, false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !xStore.Loading(); }, 30000));
  const std::string sTheirs = OtherLeavesTwinF(sFn, "other instance");
  ASSERT_EQ(xReadF(sTwin)["TNotes"]["v"], "other instance");
  auto TypeP = [&](const char* s) {
    xNotes->sValue = s;
    xStore.ProjChangedP(false);
  };
  TypeP("this instance");
  EXPECT_THROW(xStore.AutoSaveP(), EOwnNonFatal);
  EXPECT_EQ(testkit::readFile(sTwin.toStdString()), sTheirs) << "the automatic save wrote over it";
  aeAnswers = {TKqProjStore::anNo};
  xStore.SaveAskP();
  EXPECT_EQ(testkit::readFile(sTwin.toStdString()), sTheirs) << "No to Save? deleted it";

  TypeP("this instance");
  asQuestions.clear();
  xStore.SaveDoP(true);
  EXPECT_TRUE(asQuestions.isEmpty()) << asQuestions.join(" | ").toStdString();
  EXPECT_EQ(xReadF(sFn)["TNotes"]["v"], "this instance");
  EXPECT_EQ(testkit::readFile(sTwin.toStdString()), sTheirs);
  EXPECT_TRUE(TKqIOUtils::fFileIsNewerF(sFn, sTwin)) << "a twin kept is offered at the next open";
  // the next open offers the one kept: taken, it is this instance's
  asQuestions.clear();
  aeAnswers = {TKqProjStore::anYes};
  xStore.OpenP(sFn, false);
  EXPECT_EQ(asQuestions.size(), 1);
  EXPECT_EQ(xNotes->sValue, "other instance");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !xStore.Loading(); }, 30000));
  TypeP("both");
  xStore.AutoSaveP();
  EXPECT_EQ(xReadF(sTwin)["TNotes"]["v"], "both");
  asQuestions.clear();
  aeAnswers = {TKqProjStore::anYes};  // the file was written here since the other made its automatic save
  xStore.SaveDoP(true);
  ASSERT_EQ(asQuestions.size(), 1);
  EXPECT_TRUE(asQuestions[0].contains("außerhalb dieses Fensters")) << asQuestions[0].toStdString();
  EXPECT_FALSE(QFileInfo::exists(sTwin));
}

// This instance's twin, deleted or replaced by another instance, no longer
// holds its changes: the next automatic save (the exit's) writes it again
// although nothing changed since, and one replaced is not written over.
TEST_F(ProjStore, AnAutomaticSaveDeletedByAnotherIsWrittenAgain) {
  const QString sFn = sFileF("again.quelt"), sTwin = sFileF("again.auto.quelt");
  WriteP(sFn, R"({"TNotes":{"v":"saved"}})");
  xStore.OpenP(sFn, false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !xStore.Loading(); }, 30000));
  xNotes->sValue = "only here";
  xStore.ProjChangedP(false);
  xStore.AutoSaveP();
  ASSERT_EQ(xReadF(sTwin)["TNotes"]["v"], "only here");
  ASSERT_TRUE(QFile::remove(sTwin));
  xStore.AutoSaveP();
  EXPECT_EQ(xReadF(sTwin)["TNotes"]["v"], "only here") << "the changes are in no file";
  const std::string sOther = R"({"TNotes":{"v":"another's"}})";
  WriteP(sTwin, sOther);
  EXPECT_THROW(xStore.AutoSaveP(), EOwnNonFatal);
  EXPECT_EQ(testkit::readFile(sTwin.toStdString()), sOther);
}

// A twin that names another host (a renamed machine, a container) is written
// by a live instance only while another process holds the data folder's
// lock: without one, "No" at the open deletes it and the automatic save
// writes it again.
TEST_F(ProjStore, ATwinOfAnotherHostIsLiveOnlyWhileTheDataFolderIsHeld) {
  const QString sFn = sFileF("host.quelt"), sTwin = sFileF("host.auto.quelt");
  const std::string sOtherHost =
      R"({"TNotes":{"v":"elsewhere"},"AutoSavedBy":{"Host":"old-laptop-name","Pid":4242,"Process":"4242:1"}})";
  auto OpenWithOtherTwinP = [&] {
    WriteP(sFn, R"({"TNotes":{"v":"saved"}})");
    WriteP(sTwin, sOtherHost);
    ASSERT_TRUE(fTimeSetF(sTwin, sFn, 60));
    aeAnswers = {TKqProjStore::anNo};
    asQuestions.clear();
    xStore.OpenP(sFn, false);
    EXPECT_EQ(asQuestions.size(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !xStore.Loading(); }, 30000));
  };
  {
    testkit::LockHolder xHolder((sDataDirF() + "tavenor.lock").toStdString());
    ASSERT_GT(xHolder.pid(), 0);
    ASSERT_FALSE(TKqDataLock::fAcquireF(sDataDirF(), QStringLiteral("tavenor")));
    OpenWithOtherTwinP();
    EXPECT_EQ(testkit::readFile(sTwin.toStdString()), sOtherHost) << "held folder: its writer may run";
    xHolder.end();
  }
  OpenWithOtherTwinP();
  EXPECT_FALSE(QFileInfo::exists(sTwin)) << "a writer that holds no lock counted as running";
  xNotes->sValue = "here";
  xStore.ProjChangedP(false);
  xStore.AutoSaveP();
  EXPECT_EQ(xReadF(sTwin)["TNotes"]["v"], "here");
  TKqDataLock::ReleaseP();
}

// Another instance deciding about an automatic save and writing or deleting
// it holds the folder's lock meanwhile (here an open of the folder of this
// process): this instance neither writes nor deletes the automatic save on a
// decision the other one's write may undo, and does once the lock is free.
TEST_F(ProjStore, AnAutomaticSaveWaitsForAnotherInstancesWrite) {
  xStore.NewP(QStringLiteral("lk"));
  SettleP();
  const QString sTwin = sFileF("lk.auto.quelt");
  xNotes->sValue = "typed";
  xStore.ProjChangedP(false);
  const int iFd = ::open(QFile::encodeName(sDataDirF()).constData(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(iFd, 0);
  ASSERT_EQ(::flock(iFd, LOCK_EX), 0);
  EXPECT_THROW(xStore.AutoSaveP(), EOwnNonFatal);
  EXPECT_FALSE(QFileInfo::exists(sTwin));
  ::close(iFd);
  xStore.AutoSaveP();
  ASSERT_EQ(xReadF(sTwin)["TNotes"]["v"], "typed");
  // "No" to "Save?" drops this instance's automatic save, but not while another decides
  const int iFd2 = ::open(QFile::encodeName(sDataDirF()).constData(), O_RDONLY | O_DIRECTORY);
  ASSERT_EQ(::flock(iFd2, LOCK_EX), 0);
  aeAnswers = {TKqProjStore::anNo};
  xStore.SaveAskP();
  EXPECT_TRUE(QFileInfo::exists(sTwin));
  ::close(iFd2);
}

// An automatic save that fails is tried again a period later, not at every
// tick of the timer (a full disk, as a file-size limit in a child).
TEST_F(ProjStore, AFailingAutomaticSaveIsTriedAgainAPeriodLater) {
  // opened, not saved here: no automatic save has been made in this run
  WriteP(sFileF("retry.quelt"), "{}");
  xStore.OpenP(sFileF("retry.quelt"), false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !xStore.Loading(); }, 30000));
  xStore.iAutoSaveMin = 10;
  xNotes->sValue = QString(4000, u'n');
  xStore.ProjChangedP(false);
  const int iCode = testkit::runInChild(
      [&] {
        // the saves so far are older than a period
        try {
          xStore.AutoSaveTickP();
          return 2;
        } catch (const EOwnGeneral&) {
        }
        try {
          xStore.AutoSaveTickP();
        } catch (const EOwnGeneral&) {
          return 3;  // tried again at the next tick
        }
        return 0;
      },
      {.fileSize = 1024});
  EXPECT_EQ(iCode, 0);
}

// Cancel on the start's question about a newer automatic save leaves the
// default project, and the last project within reach in the history.
TEST_F(ProjStore, CancelAtTheStartKeepsTheLastProjectInTheHistory) {
  const QString sLast = sFileF("last.quelt"), sTwin = sFileF("last.auto.quelt");
  WriteP(sLast, R"({"TNotes":{"v":"saved"}})");
  WriteP(sTwin, sTwinTextF(sLast, R"({"TNotes":{"v":"twin"}})"));
  ASSERT_TRUE(fTimeSetF(sTwin, sLast, 60));
  xStore.SetHist({});
  xStore.SetProjLast(sLast);
  aeAnswers = {TKqProjStore::anCancel};
  xStore.StartP({});
  EXPECT_EQ(asQuestions.size(), 1);
  EXPECT_EQ(xStore.ProjFile(), sFileF("default.quelt"));
  EXPECT_EQ(xStore.Hist(), QStringList{sLast});
  EXPECT_TRUE(QFileInfo::exists(sTwin));
  SettleP();
}

// Changes the project when the widget gets an input event, as a control the
// user works does while it handles the input.
class TChangingWidget : public QWidget {
 public:
  std::function<void()> OnInput;

 protected:
  bool event(QEvent* e) override {
    if (OnInput && (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::Wheel ||
                    e->type() == QEvent::KeyPress))
      OnInput();
    return QWidget::event(e);
  }
};

// What the open's reads change is part of the open; what the user changes
// before they settled is a change all the same, and is what a quit saves.
// Input that changes nothing (the second click of a double click that
// opened the project) leaves the open to settle.
TEST_F(ProjStore, WhatTheUserDoesWhileTheOpenSettlesIsAChange) {
  const QString sFn = sFileF("p5.quelt");
  WriteP(sFn, R"({"TNotes":{"v":"opened"}})");
  xStore.xLoadSettledF = [] { return false; };  // reads still running
  TChangingWidget xW;
  const QPointF xAt(5, 5);
  const std::vector<std::pair<const char*, std::function<void()>>> axInputs = {
      {"click", [&] {
         QMouseEvent e(QEvent::MouseButtonPress, xAt, xW.mapToGlobal(xAt), Qt::LeftButton, Qt::LeftButton,
                       Qt::NoModifier);
         QCoreApplication::sendEvent(&xW, &e);
       }},
      {"wheel", [&] {
         QWheelEvent e(xAt, xW.mapToGlobal(xAt), {}, QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
         QCoreApplication::sendEvent(&xW, &e);
       }},
      {"key", [&] {
         QKeyEvent e(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
         QCoreApplication::sendEvent(&xW, &e);
       }},
  };
  for (const auto& [sInput, Input] : axInputs) {
    SCOPED_TRACE(sInput);
    xStore.OpenP(sFn, false);
    WaitMsP(300);
    xStore.ProjChangedP(false);
    EXPECT_TRUE(xStore.Loading());
    EXPECT_FALSE(xStore.ProjChanged()) << "a change of the open's own";
    xW.OnInput = nullptr;
    Input();
    QCoreApplication::processEvents();
    xStore.ProjChangedP(false);
    EXPECT_TRUE(xStore.Loading()) << "input that changed nothing";
    EXPECT_FALSE(xStore.ProjChanged()) << "a change of the open's own";
    xW.OnInput = [&] { xStore.ProjChangedP(false); };
    Input();
    EXPECT_FALSE(xStore.Loading());
    EXPECT_TRUE(xStore.ProjChanged());
    xStore.SetProjChanged(false);
  }
}

TEST_F(ProjStore, OpeningWithATwin) {
  const QString sFn = sFileF("p3.quelt"), sTwin = sFileF("p3.auto.quelt");
  WriteP(sFn, R"({"TNotes":{"v":"regular"}})");
  auto TwinP = [&](int iAgeSec) {
    WriteP(sTwin, sTwinTextF(sFn, R"({"TNotes":{"v":"twin"}})"));
    QFile xF(sTwin);
    xF.open(QIODevice::ReadWrite);
    xF.setFileTime(QFileInfo(sFn).lastModified().addSecs(-iAgeSec), QFileDevice::FileModificationTime);
  };
  // An older twin goes without a question.
  TwinP(60);
  xStore.OpenP(sFn, false);
  EXPECT_TRUE(asQuestions.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(sTwin));
  EXPECT_EQ(xNotes->sValue, "regular");

  struct TCase {
    TKqProjStore::TAnswer eAnswer;
    QString sValue;
    bool fTwinStays, fAborts;
  };
  for (const TCase& c :
       {TCase{TKqProjStore::anYes, "twin", true, false}, TCase{TKqProjStore::anNo, "regular", false, false},
        TCase{TKqProjStore::anCancel, "", true, true}}) {
    TwinP(-60);
    xNotes->sValue.clear();
    asQuestions.clear();
    aeAnswers = {c.eAnswer};
    if (c.fAborts)
      EXPECT_THROW(xStore.OpenP(sFn, false), EAbort);
    else
      xStore.OpenP(sFn, false);
    ASSERT_EQ(asQuestions.size(), 1);
    EXPECT_TRUE(asQuestions[0].contains("[p3]")) << asQuestions[0].toStdString();
    EXPECT_EQ(xNotes->sValue, c.sValue);
    EXPECT_EQ(QFileInfo::exists(sTwin), c.fTwinStays);
    // the twin taken is a backup: the project is still the regular file
    if (!c.fAborts) {
      EXPECT_EQ(xStore.ProjFile(), sFn);
    }
    EXPECT_EQ(xStore.TwinNewer(), c.eAnswer == TKqProjStore::anYes);
    SettleP();
    // the twin's state is not in the project file: the project is marked
    if (!c.fAborts) {
      EXPECT_EQ(xStore.ProjChanged(), c.eAnswer == TKqProjStore::anYes);
    }
  }
  // The twin opened by its own name (from the file list): the project, in the twin's state.
  TwinP(-60);
  asQuestions.clear();
  xStore.OpenP(sTwin, false);
  EXPECT_TRUE(asQuestions.isEmpty());
  EXPECT_EQ(xNotes->sValue, "twin");
  EXPECT_EQ(xStore.ProjFile(), sFn);
  EXPECT_EQ(xStore.ProjLast(), sFn);
  EXPECT_TRUE(xStore.TwinNewer());
  SettleP();
}

// An automatic save beside a damaged project file is often the only readable
// copy of the project: the open that refuses the file leaves it as it was,
// whether it is older or newer and whatever the answer about it.
TEST_F(ProjStore, ADamagedProjectKeepsItsAutomaticSave) {
  const QString sFn = sFileF("xp.quelt"), sTwin = sFileF("xp.auto.quelt"), sOther = sFileF("other.quelt");
  const std::string sTwinText = sTwinTextF(sFn, R"({"TNotes":{"v":"only copy"}})");
  WriteP(sOther, R"({"TNotes":{"v":"other"}})");
  const struct {
    const char* sName;
    int iTwinAgeSec;  // > 0: older than the project file
    QList<TKqProjStore::TAnswer> aeAnswers;
    bool fAtStart;
  } aCase[] = {
      {"older, from the menu", 60, {}, false},
      {"newer, not taken", -60, {TKqProjStore::anNo}, false},
      {"older, at the start", 60, {}, true},
      {"newer, not taken at the start", -60, {TKqProjStore::anNo}, true},
  };
  for (const auto& c : aCase) {
    SCOPED_TRACE(c.sName);
    WriteP(sFn, std::string(R"({"TNotes":{"v":"saved", "x": ")") + std::string(5000, 'x'));  // cut short
    WriteP(sTwin, sTwinText);
    ASSERT_TRUE(fTimeSetF(sTwin, sFn, -c.iTwinAgeSec));
    xSink.xEntries.clear();
    aeAnswers = c.aeAnswers;
    if (c.fAtStart) {
      xStore.StartP({sFn});
      EXPECT_EQ(xStore.ProjFile(), sFileF("default.quelt"));
    } else {
      xStore.OpenP(sOther, false);
      EXPECT_THROW(xStore.OpenP(sFn, true), EAbort);
      EXPECT_EQ(xStore.ProjFile(), sOther);
    }
    EXPECT_EQ(testkit::readFile(sTwin.toStdString()), sTwinText);
    EXPECT_TRUE(xSink.xTexts().join('\n').contains("ist beschädigt"));
    SettleP();
  }
}

// An automatic save found older than its project file was asked about by
// nobody: it is moved aside into a recovery copy (every one stays: each may
// hold work found nowhere else), and one newer than the project file is
// offered by the next open as the automatic save is.
TEST_F(ProjStore, AnOlderAutomaticSaveIsMovedAsideAndOfferedWhenNewer) {
  const QString sFn = sFileF("rc.quelt"), sTwin = sFileF("rc.auto.quelt");
  auto TwinP = [&](const QString& sValue, int iAgeSec) {
    WriteP(sTwin, sTwinTextF(sFn, R"({"TNotes":{"v":")" + sValue.toStdString() + R"("}})"));
    QFile xF(sTwin);
    ASSERT_TRUE(xF.open(QIODevice::ReadWrite));
    xF.setFileTime(QFileInfo(sFn).lastModified().addSecs(-iAgeSec), QFileDevice::FileModificationTime);
  };
  WriteP(sFn, R"({"TNotes":{"v":"saved"}})");
  for (int i = 0; i < 7; ++i) {
    TwinP(QStringLiteral("old %1").arg(i), 60);
    xStore.OpenP(sFn, false);
    EXPECT_TRUE(asQuestions.isEmpty());
    EXPECT_EQ(xNotes->sValue, "saved");
    EXPECT_FALSE(QFileInfo::exists(sTwin));
    QTest::qWait(2);  // copies made in one millisecond would share a name
  }
  const QStringList asCopies = TKqProjStore::asRecoveryF(sFn);
  ASSERT_EQ(asCopies.size(), 7);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(xReadF(asCopies[i])["TNotes"]["v"], "old " + std::to_string(6 - i));
  }
  // a recovery copy newer than the project file: offered, and taken on Yes
  ASSERT_TRUE(fTimeSetF(asCopies[0], sFn, 60));
  aeAnswers = {TKqProjStore::anYes};
  xStore.OpenP(sFn, false);
  ASSERT_EQ(asQuestions.size(), 1);
  EXPECT_TRUE(asQuestions[0].contains("[rc]"));
  EXPECT_EQ(xNotes->sValue, "old 6");
  EXPECT_TRUE(xStore.TwinNewer());
  // taken back as the project's automatic save: a save drops it
  xStore.SaveDoP(true);
  EXPECT_EQ(xReadF(sFn)["TNotes"]["v"], "old 6");
  EXPECT_FALSE(QFileInfo::exists(sTwin));
  EXPECT_EQ(TKqProjStore::asRecoveryF(sFn).size(), 6);
  SettleP();
}

// The open project opened again, with its automatic save: whatever the
// answers, the project comes up with what a file held, and nothing typed
// is lost. A save at the close is the latest state; "No" to "Save?" does not
// drop the automatic save the user chose to open.
TEST_F(ProjStore, ReopeningTheOpenProjectWithItsAutomaticSave) {
  const QString sFn = sFileF("demo.quelt"), sTwin = sFileF("demo.auto.quelt");
  const struct {
    const char* sName;
    bool fByTwinName;  // the twin opened by its name, else the project file
    QList<TKqProjStore::TAnswer> aeAnswers;
    const char *sShown, *sInFile;
    bool fChanged;
  } aCase[] = {
      {"twin by name, saved", true, {TKqProjStore::anYes}, "typed later", "typed later", false},
      {"twin by name, not saved", true, {TKqProjStore::anNo}, "auto saved", "saved", true},
      {"twin taken, saved", false, {TKqProjStore::anYes, TKqProjStore::anYes}, "typed later", "typed later", false},
      {"twin taken, not saved", false, {TKqProjStore::anYes, TKqProjStore::anNo}, "auto saved", "saved", true},
      {"twin not taken, saved", false, {TKqProjStore::anNo, TKqProjStore::anYes}, "typed later", "typed later", false},
  };
  for (const auto& c : aCase) {
    SCOPED_TRACE(c.sName);
    WriteP(sFn, R"({"TNotes":{"v":"saved"}})");
    xStore.OpenP(sFn, false);
    SettleP();
    xNotes->sValue = "auto saved";
    xStore.ProjChangedP(false);
    xStore.AutoSaveP();
    ASSERT_TRUE(QFileInfo::exists(sTwin));
    xNotes->sValue = "typed later";
    xStore.ProjChangedP(false);
    aeAnswers = c.aeAnswers;
    xStore.OpenP(c.fByTwinName ? sTwin : sFn, true);
    EXPECT_TRUE(aeAnswers.isEmpty());
    EXPECT_EQ(xStore.ProjFile(), sFn);
    EXPECT_EQ(xNotes->sValue, c.sShown);
    EXPECT_EQ(xReadF(sFn)["TNotes"]["v"], c.sInFile);
    SettleP();
    EXPECT_EQ(xStore.ProjChanged(), c.fChanged);
    // what is shown and not in the project file is in the automatic save
    EXPECT_EQ(QFileInfo::exists(sTwin), c.fChanged);
    if (c.fChanged) {
      EXPECT_EQ(xReadF(sTwin)["TNotes"]["v"], c.sShown);
    }
    // what the window has is its own: an automatic save and a save right
    // after write over nothing of another's, so nobody is asked
    asQuestions.clear();
    xNotes->sValue = "typed after";
    xStore.ProjChangedP(false);
    xStore.AutoSaveP();
    EXPECT_NO_THROW(xStore.SaveDoP(true));  // a question asked is cancelled
    EXPECT_TRUE(asQuestions.isEmpty()) << asQuestions.join(" | ").toStdString();
    EXPECT_EQ(xReadF(sFn)["TNotes"]["v"], "typed after");
    EXPECT_FALSE(QFileInfo::exists(sTwin));
    aeAnswers = {TKqProjStore::anNo};
    xStore.CloseP();
    QFile::remove(sTwin);
  }
}

// Every combination of the facts one decision about an automatic save rests
// on. The outcome each should have is derived from the properties the store
// promises, stated here without the function:
//  (1) nothing that exists nowhere else is deleted or written over;
//  (2) the user's answer is followed;
//  (3) after every outcome the work typed is in a file the program offers
//      (the automatic save or a recovery copy, newer than the project file)
//      or names (a recovery copy set aside, named on the status line).
TEST(ProjStoreDecide, EveryCombinationOfFacts) {
  using S = TKqProjStore;
  const auto xExpectedF = [](const S::TTwinFacts& x) -> S::TTwinOutcome {
    // (1) the only place its work is found besides itself: the project file
    // this window just wrote from it and read back
    const bool fInSavedFile = x.eEvent == S::teSaved && x.eWhose == S::twOurs && x.fWrittenHolds;
    // a user's file (without the store's mark): none of the store's outcomes touch it (1)
    const bool fUsers = x.eWhose == S::twForeign;
    // where another running instance writes, the only readable state is, or
    // nothing lies, it stays: moved, (3) would lose it or (1) another's write
    const bool fMayMove = (x.eWhose == S::twOurs || x.eWhose == S::twEnded) && x.eProj == S::phReadable;
    switch (x.eEvent) {
      case S::teClosed:
        // (3) the open shows the latest state: what the close wrote, unless
        // (2) the user chose an automatic save that still holds what was read
        return {S::tdKeep, false, false, !(x.fOpenLoadsIt && x.fChosenStillHolds)};
      case S::teAutoSave:
        if (fUsers) return {S::tdKeep};
        // (3) holds already: nothing new, and no state the file lacks outside the window's own newer automatic save
        if (!x.fChangesDue && (!x.fStateUnsaved || (x.eWhose == S::twOurs && x.fTwinNewerThanFile)))
          return {S::tdHolds};
        // (3) the work reaches a file, (1) over nothing of another's
        return {x.eWhose == S::twNone || x.eWhose == S::twOurs ? S::tdWrite : S::tdKeep};
      case S::teOpenNewer:
        if (fUsers) return {S::tdKeep};  // never offered
        // (2) Yes loads it (a recovery copy back into its place), No leaves it
        // offered no more (3: named where it can be moved), Cancel opens
        // nothing unless the default project must open
        if (x.eAnswer == S::anYes) return {x.fRecovery ? S::tdTakeBack : S::tdKeep, true};
        if (x.eAnswer == S::anNo) return {x.fRecovery ? S::tdDateBack : fMayMove ? S::tdAside : S::tdKeep};
        return {S::tdKeep, false, !x.fMustOpen};
      case S::teOpenOlder:
        // nobody was asked; not newer, the next open does not offer it: (3) named
        return {fMayMove && !fUsers ? S::tdAside : S::tdKeep};
      case S::teSaved:
        if (fInSavedFile) return {S::tdGo};
        // (3) work not found in the file just written stays offered (the
        // open loading it next takes it as it is)
        return {x.eWhose != S::twNone && !fUsers && !x.fOpenLoadsIt ? S::tdKeepNewer : S::tdKeep};
      case S::teDropped:
        // (2) No to "Save?" declines this window's changes: not offered
        // again, (3) named; the automatic save the open loads stays (2)
        return {x.eWhose == S::twOurs && fMayMove && !x.fOpenLoadsIt ? S::tdAside : S::tdKeep};
    }
    return {};
  };
  int iCombos = 0;
  for (const auto eEvent : {S::teOpenNewer, S::teOpenOlder, S::teSaved, S::teDropped, S::teAutoSave, S::teClosed})
    for (const auto eAnswer : {S::anYes, S::anNo, S::anCancel})
      for (const auto eProj : {S::phReadable, S::phDamaged, S::phMissing})
        for (const auto eWhose : {S::twNone, S::twOurs, S::twLive, S::twEnded, S::twForeign})
          for (unsigned iFlags = 0; iFlags < (1u << 9); ++iFlags) {
            const auto fF = [&](int i) { return bool(iFlags & (1u << i)); };
            const S::TTwinFacts x{eProj,  eWhose, eEvent, eAnswer, fF(0), fF(1), fF(2),
                                  fF(3), fF(4),  fF(5),  fF(6),   fF(7)};
            if (fF(8)) continue;  // the ninth bit: none
            const S::TTwinOutcome xDo = S::xTwinDecideF(x);
            const std::string sCell = "event " + std::to_string(eEvent) + " answer " + std::to_string(eAnswer) +
                                      " proj " + std::to_string(eProj) + " whose " + std::to_string(eWhose) +
                                      " flags " + std::to_string(iFlags);
            // (1) stated on its own: the one deletion, the one overwrite
            if (xDo.eTwin == S::tdGo) {
              EXPECT_TRUE(eEvent == S::teSaved && eWhose == S::twOurs && x.fWrittenHolds) << sCell;
            }
            if (xDo.eTwin == S::tdWrite) {
              EXPECT_TRUE(eWhose == S::twNone || eWhose == S::twOurs) << sCell;
            }
            // (2) stated on its own: a file declined is not left offered where it may be moved
            if (eEvent == S::teOpenNewer && eAnswer == S::anNo && eWhose == S::twEnded && eProj == S::phReadable) {
              EXPECT_TRUE(xDo.eTwin == S::tdAside || xDo.eTwin == S::tdDateBack) << sCell;
            }
            EXPECT_EQ(xDo, xExpectedF(x)) << sCell << ": twin " << int(xDo.eTwin) << " load " << xDo.fLoadTwin
                                          << " abort " << xDo.fAbort << " load written " << xDo.fLoadWritten;
            ++iCombos;
          }
  EXPECT_EQ(iCombos, 6 * 3 * 3 * 5 * 256);
}

// Automatic saves other instances left, where their work went, and the questions asked.
struct ProjStoreTwins : ProjStore {
  // Where the automatic save's work is now: in place, or in a recovery copy
  // a message named.
  QString sWhereF(const QString& sTwin, const std::string& sWork) {
    if (QFileInfo::exists(sTwin) && testkit::readFile(sTwin.toStdString()) == sWork) return sTwin;
    for (const QString& sCopy : TKqProjStore::asRecoveryF(TKqProjStore::sRegularFileF(sTwin)))
      if (testkit::readFile(sCopy.toStdString()) == sWork && xSink.xTexts().join('\n').contains(sCopy)) return sCopy;
    return {};
  }
  bool fAskedF(const char* s) const {
    return std::any_of(asQuestions.begin(), asQuestions.end(), [&](const QString& q) { return q.contains(s); });
  }
};

// No answer to any question deletes an automatic save whose work exists
// nowhere else: "No" after opening a damaged project's automatic save, "No"
// to loading another's, the close's save inside an open that loads it. No
// question offers to delete one.
TEST_F(ProjStoreTwins, NoAnswerDeletesAnAutomaticSaveOfWorkFoundNowhereElse) {
  const QString sOther = sFileF("other.quelt");
  WriteP(sOther, R"({"TNotes":{"v":"other"}})");
  {
    SCOPED_TRACE("a damaged project's automatic save, opened, then No to Save?");
    const QString sFn = sFileF("xp.quelt"), sTwin = sFileF("xp.auto.quelt");
    const std::string sTwinText = sTwinTextF(sFn, R"({"TNotes":{"v":"only copy"}})");
    for (const bool fByName : {true, false}) {
      for (const bool fCloseToDefault : {false, true}) {
        WriteP(sFn, R"({"broken": )");
        WriteP(sTwin, sTwinText);
        ASSERT_TRUE(fTimeSetF(sTwin, sFn, 60));
        aeAnswers = {TKqProjStore::anYes};
        xStore.OpenP(fByName ? sTwin : sFn, true);
        EXPECT_EQ(xNotes->sValue, "only copy");
        SettleP();
        aeAnswers = {TKqProjStore::anNo};
        if (fCloseToDefault)
          xStore.CloseToDefaultP();
        else
          xStore.OpenP(sOther, true);
        QTest::qWait(100);
        EXPECT_EQ(testkit::readFile(sTwin.toStdString()), sTwinText) << fByName << fCloseToDefault;
        SettleP();
      }
    }
  }
  // The project reopened beside an ended instance's automatic save, with Yes
  // to "Save?" of this window's changes and either answer to loading it.
  const QString sFn = sFileF("demo.quelt"), sTwin = sFileF("demo.auto.quelt");
  const struct {
    const char* sName;
    TKqProjStore::TAnswer eLoad;  // to loading the automatic save, and to any later question
    const char* sShown;
  } aReopen[] = {
      {"No to loading it", TKqProjStore::anNo, "mine"},
      {"Yes to loading it", TKqProjStore::anYes, "theirs"},
  };
  for (const auto& c : aReopen) {
    SCOPED_TRACE(c.sName);
    WriteP(sFn, R"({"TNotes":{"v":"saved"}})");
    xStore.OpenP(sFn, false);
    SettleP();
    const std::string sTheirs = OtherLeavesTwinF(sFn, "theirs");
    xNotes->sValue = "mine";
    xStore.ProjChangedP(false);
    asQuestions.clear();
    aeAnswers = {c.eLoad, TKqProjStore::anYes, c.eLoad, c.eLoad};
    xStore.OpenP(sFn, true);
    EXPECT_FALSE(fAskedF("gelöscht")) << asQuestions.join(" | ").toStdString();
    EXPECT_EQ(xReadF(sFn)["TNotes"]["v"], "mine");
    EXPECT_EQ(xNotes->sValue, c.sShown) << "the open loads what the user chose";
    QTest::qWait(100);
    SettleP();
    EXPECT_FALSE(sWhereF(sTwin, sTheirs).isEmpty()) << "the other instance's work is gone";
    if (c.eLoad == TKqProjStore::anYes) {
      EXPECT_EQ(testkit::readFile(sTwin.toStdString()), sTheirs);
      EXPECT_TRUE(xStore.ProjChanged());
      // what this window saved in the close is not written over without a question
      asQuestions.clear();
      aeAnswers = {TKqProjStore::anNo};
      EXPECT_THROW(xStore.SaveDoP(true), EAbort);
      EXPECT_TRUE(fAskedF("außerhalb dieses Fensters")) << asQuestions.join(" | ").toStdString();
      EXPECT_EQ(xReadF(sFn)["TNotes"]["v"], "mine");
      EXPECT_EQ(testkit::readFile(sTwin.toStdString()), sTheirs);
    }
    aeAnswers = {TKqProjStore::anNo};
    xStore.CloseP();
    EXPECT_FALSE(sWhereF(sTwin, sTheirs).isEmpty()) << "No to Save? dropped it";
    for (const QString& s : TKqProjStore::asRecoveryF(sFn)) QFile::remove(s);
    QFile::remove(sTwin);
  }
}

// A default project that cannot be read is set aside (its copy beside it)
// and a fresh one made, with a word; one that cannot be written leaves the
// window a project whose changes stay marked and whose save says why.
TEST_F(ProjStore, ADamagedOrUnwritableDefaultProjectStillTakesTheWork) {
  const QString sDefault = sFileF("default.quelt"), sTwin = sFileF("default.auto.quelt");
  const QString sBad = sFileF("bad.quelt"), sFine = sFileF("fine.quelt");
  const std::string sBroken = R"({"broken": )", sTwinText = sTwinTextF(sDefault, R"({"TNotes":{"v":"twin"}})");
  WriteP(sFine, R"({"TNotes":{"v":"fine"}})");
  for (const bool fTwin : {false, true})
    for (const int iHow : {0, 1, 2}) {  // the start on nothing, the start on a damaged project, Close project
      SCOPED_TRACE(std::to_string(fTwin) + " " + std::to_string(iHow));
      WriteP(sDefault, sBroken);
      QFile::remove(sDefault + ".damaged");
      if (fTwin) WriteP(sTwin, sTwinText);
      xSink.xEntries.clear();
      if (iHow == 0) {
        xStore.SetProjLast({});
        xStore.StartP({});
      } else if (iHow == 1) {
        WriteP(sBad, sBroken);
        xStore.StartP({sBad});
      } else {
        xStore.OpenP(sFine, false);
        xStore.CloseToDefaultP();
      }
      EXPECT_EQ(xStore.ProjFile(), sDefault);
      EXPECT_EQ(testkit::readFile((sDefault + ".damaged").toStdString()), sBroken);
      EXPECT_TRUE(xSink.xTexts().join('\n').contains("Standardprojekt")) << xSink.xTexts().join('\n').toStdString();
      if (fTwin) {
        EXPECT_EQ(testkit::readFile(sTwin.toStdString()), sTwinText);
      }
      ASSERT_TRUE(QTest::qWaitFor([&] { return !xStore.Loading(); }, 30000));
      xNotes->sValue = "typed";
      xStore.ProjChangedP(false);
      EXPECT_TRUE(xStore.ProjChanged());
      xStore.SaveDoP(true);
      EXPECT_EQ(xReadF(sDefault)["TNotes"]["v"], "typed");
      if (fTwin) {
        EXPECT_EQ(testkit::readFile(sTwin.toStdString()), sTwinText) << "another's stays";
      }
      QFile::remove(sTwin);
      xStore.CloseP();
    }
  // no file can be written (a file-size limit in a child): changes stay
  // marked, the save and the exit's automatic save say why
  QFile::remove(sDefault);
  const int iCode = testkit::runInChild(
      [&] {
        xStore.SetProjLast({});
        xStore.StartP({});
        if (xStore.ProjFile() != sDefault) return 2;
        if (!xSink.xTexts().join('\n').contains("kann nicht geschrieben werden")) return 3;
        if (!QTest::qWaitFor([&] { return !xStore.Loading(); }, 60000)) return 11;
        xNotes->sValue = "typed";
        xStore.ProjChangedP(false);
        if (!xStore.ProjChanged()) return 4;
        try {
          xStore.SaveDoP(true);
          return 5;
        } catch (const EAbort&) {
          return 6;
        } catch (const Exception& e) {
          if (!e.Message().contains(sDefault)) return 7;
        }
        if (!xStore.ProjChanged()) return 8;
        try {
          xStore.AutoSaveP();
          return 9;
        } catch (const EAbort&) {
          return 10;
        } catch (const Exception&) {
        }
        return 0;
      },
      {.fileSize = 1, .quiet = true});
  EXPECT_EQ(iCode, 0);
}

// A project file, automatic save or default project larger than any project
// is (64 MiB, as the user is told) is never read: parsed, one of 100 MB held
// the window for most of a minute. It is not opened nor offered, nothing is
// written over it, the user learns which file and the bound, and what is
// sound opens instead. One of exactly that size is read as any project.
TEST_F(ProjStore, AProjectFileBeyondTheBoundIsNeitherReadNorWrittenOver) {
  constexpr qint64 iBound = 64 * 1024 * 1024;
  const QString sFn = sFileF("big.quelt"), sTwin = sFileF("big.auto.quelt"), sOther = sFileF("other.quelt");
  const QString sDefault = sFileF("default.quelt");
  // what a file of iSize bytes holds: sJson, then blanks
  const auto sPaddedF = [](const std::string& sJson, qint64 iSize) {
    return sJson + std::string(size_t(iSize) - sJson.size(), ' ');
  };
  enum TBig { bProject, bProjectFromMenu, bTwin, bDefault };
  const struct {
    const char* sWhat;
    TBig eBig;
    qint64 iSize;
  } aCase[] = {{"project at the bound", bProject, iBound},
               {"project over", bProject, iBound + 1},
               {"menu: project over", bProjectFromMenu, iBound + 1},
               {"twin over", bTwin, iBound + 1},
               {"default over", bDefault, iBound + 1}};
  for (const auto& c : aCase) {
    SCOPED_TRACE(c.sWhat);
    for (const QString& s : QDir(sDataDirF()).entryList(QDir::Files)) QFile::remove(sDataDirF() + s);
    const bool fOver = c.iSize > iBound;
    WriteP(sDefault, R"({"TNotes":{"v":"default"}})");
    WriteP(sOther, R"({"TNotes":{"v":"other"}})");
    const QString sBig = c.eBig == bTwin ? sTwin : c.eBig == bDefault ? sDefault : sFn;
    const std::string sBigText =
        sPaddedF(c.eBig == bTwin ? sTwinTextF(sFn, R"({"TNotes":{"v":"twin"}})") : R"({"TNotes":{"v":"big"}})", c.iSize);
    if (c.eBig == bTwin) WriteP(sFn, R"({"TNotes":{"v":"regular"}})");
    WriteP(sBig, sBigText);
    if (c.eBig == bTwin) {
      QFile xF(sTwin);
      ASSERT_TRUE(xF.open(QIODevice::ReadWrite));
      xF.setFileTime(QFileInfo(sFn).lastModified().addSecs(60), QFileDevice::FileModificationTime);
    }
    xSink.xEntries.clear();
    asQuestions.clear();
    aeAnswers = {TKqProjStore::anYes};
    xStore.SetProjLast({});
    switch (c.eBig) {
      case bProject:
      case bTwin:
        xStore.StartP({sFn});
        break;
      case bProjectFromMenu:
        xStore.OpenP(sOther, false);
        SettleP();
        xNotes->sValue = "typed";
        xStore.ProjChangedP(false);
        EXPECT_THROW(xStore.OpenP(sFn, true), EAbort);
        break;
      case bDefault:
        xStore.StartP({});
        break;
    }
    SettleP();
    const QString sLog = xSink.xTexts().join('\n');
    if (!fOver) {
      EXPECT_EQ(xStore.ProjFile(), sFn);
      EXPECT_EQ(xNotes->sValue, "big");
      EXPECT_TRUE(asQuestions.isEmpty());
      continue;
    }
    // what is sound opened instead: the default project at a start, the
    // project open before from the menu, a new file for the default's work
    const QString sOpen = c.eBig == bTwin ? sFn : c.eBig == bProjectFromMenu ? sOther
                        : c.eBig == bDefault ? sFileF("default-1.quelt") : sDefault;
    EXPECT_EQ(xStore.ProjFile(), sOpen);
    EXPECT_EQ(xNotes->sValue, c.eBig == bTwin             ? "regular"
                              : c.eBig == bProjectFromMenu ? "typed"
                              : c.eBig == bDefault         ? ""
                                                           : "default");
    EXPECT_TRUE(asQuestions.isEmpty()) << asQuestions.join('\n').toStdString();
    // the user is told which file and the bound (with or without thousands marks)
    EXPECT_TRUE(sLog.contains(sBig) && QString(sLog).remove(u'.').remove(u',').contains(QStringLiteral("67108864")))
        << sLog.toStdString();
    // nothing read from it, nothing written over it, no copy made of it
    xStore.SaveDoP(true);
    EXPECT_EQ(QFileInfo(sBig).size(), c.iSize);
    EXPECT_TRUE(testkit::readFile(sBig.toStdString()) == sBigText);
    EXPECT_FALSE(QFileInfo::exists(sBig + ".damaged"));
  }
  // a save of more is written all the same (nothing lost), and says that it will not open
  xStore.OpenP(sOther, false);
  SettleP();
  xNotes->sValue = QString(iBound, u'n');
  xSink.xEntries.clear();
  xStore.SaveDoP(true);
  EXPECT_GT(QFileInfo(sOther).size(), iBound);
  const QString sLog = xSink.xTexts().join('\n');
  EXPECT_TRUE(sLog.contains(sOther) && QString(sLog).remove(u'.').remove(u',').contains(QStringLiteral("67108864")))
      << sLog.left(2000).toStdString();
}

// A name the user gives a project never ends in ".auto": such a file would
// be taken for an automatic save and deleted by its project's save.
TEST_F(ProjStore, AProjectNameEndingInAutoIsRefused) {
  xStore.NewP(QStringLiteral("plain"));
  SettleP();
  xNotes->sValue = "note";
  xStore.ProjChangedP(false);
  // the automatic saves' names, and the recovery copies'
  for (const QString& sName : {QStringLiteral("keep.auto"), QStringLiteral("Notes.AUTO"),
                               QStringLiteral("keep.auto.quelt"), sFileF("x.Auto"),
                               QStringLiteral("demo.auto.20261218-040000-000"),
                               QStringLiteral("Demo.AUTO.20261218-040000-000.quelt")}) {
    SCOPED_TRACE(sName.toStdString());
    try {
      xStore.SaveAsP(sName);
      ADD_FAILURE() << "taken";
    } catch (const EOwnNonFatal& e) {
      EXPECT_TRUE(e.Message().contains(".auto")) << e.Message().toStdString();
    }
    EXPECT_THROW(xStore.NewP(sName), EOwnNonFatal);
    EXPECT_EQ(xStore.ProjFile(), sFileF("plain.quelt"));
    EXPECT_TRUE(xStore.ProjChanged());
  }
  EXPECT_EQ(QDir(sDataDirF()).entryList(QDir::Files), QStringList{"plain.quelt"});
  EXPECT_TRUE(TKqProjStore::sNameRefusedF(QStringLiteral("autobahn")).isEmpty());
  EXPECT_TRUE(TKqProjStore::sNameRefusedF(QStringLiteral("my.autos")).isEmpty());
  EXPECT_TRUE(TKqProjStore::sNameRefusedF(QStringLiteral("demo.auto.2026")).isEmpty());
}

// The store knows its own files by the mark it writes into them, never by a
// name a user can give: a project saved elsewhere or copied in under a
// recovery copy's or an automatic save's name is neither offered, renamed,
// moved nor deleted, and opens as the project it is (Save as and New refuse
// those names: AProjectNameEndingInAutoIsRefused).
TEST_F(ProjStore, ANameInTheStoresFormsIsNoProofOfWhatAFileIs) {
  const QString sFn = sFileF("demo.quelt");
  const std::string sUsers = R"({"TNotes":{"v":"the user's own"}})";
  // a recovery copy's form, an automatic save's, and a store's recovery copy of another project
  const std::pair<QString, std::string> aOutside[] = {
      {sFileF("demo.auto.20261218-040000-000.quelt"), sUsers},
      {sFileF("demo.auto.quelt"), sUsers},
      {sFileF("demo.auto.20261218-050000-000.quelt"), sTwinTextF(sFileF("other.quelt"), sUsers)},
  };
  for (const auto& [sOutside, sText] : aOutside) {
    SCOPED_TRACE(sOutside.toStdString());
    WriteP(sFn, R"({"TNotes":{"v":"saved"}})");
    WriteP(sOutside, sText);
    ASSERT_TRUE(fTimeSetF(sOutside, sFn, 60));
    asQuestions.clear();
    aeAnswers = {TKqProjStore::anYes, TKqProjStore::anYes};
    xStore.OpenP(sFn, true);
    SettleP();
    EXPECT_TRUE(asQuestions.isEmpty()) << asQuestions.join(" | ").toStdString();
    EXPECT_EQ(xNotes->sValue, "saved");
    xNotes->sValue = "typed";
    xStore.ProjChangedP(false);
    try {
      xStore.AutoSaveP();
    } catch (const EOwnNonFatal&) {
      // not written over: said
    }
    xStore.SaveDoP(true);
    aeAnswers = {TKqProjStore::anNo};
    xStore.CloseP();
    aeAnswers = {TKqProjStore::anYes};
    xStore.OpenP(sFn, false);
    SettleP();
    EXPECT_EQ(xNotes->sValue, "typed");
    EXPECT_EQ(testkit::readFile(sOutside.toStdString()), sText);
    // opened by its name, it is the project it is
    aeAnswers = {TKqProjStore::anNo};
    xStore.OpenP(sOutside, true);
    SettleP();
    EXPECT_EQ(xStore.ProjFile(), sOutside);
    EXPECT_EQ(xNotes->sValue, "the user's own");
    xStore.CloseP();
    EXPECT_EQ(testkit::readFile(sOutside.toStdString()), sText);
    QFile::remove(sOutside);
    QFile::remove(TKqProjStore::sAutoFileF(sFn));
  }
}

// A damaged default project whose copy cannot be written (a file-size limit
// below its size) stays as it was: the work goes to a new file beside it,
// and the message names it. With the copy written, a fresh one takes its place.
TEST_F(ProjStore, ADamagedDefaultProjectWhoseCopyFailsIsNotWrittenOver) {
  const QString sDefault = sFileF("default.quelt"), sInstead = sFileF("default-1.quelt");
  const std::string sBroken = R"({"TNotes":{"v":")" + std::string(20000, 'n') + R"(", "cut)";
  WriteP(sDefault, sBroken);
  const int iCode = testkit::runInChild(
      [&] {
        xStore.SetProjLast({});
        xStore.StartP({});
        if (xStore.ProjFile() != sInstead) return 2;
        const QString sLog = xSink.xTexts().join('\n');
        if (!sLog.contains("Die Arbeit geht in [" + sInstead + "]")) return 3;
        if (sLog.contains("Eine Kopie liegt")) return 4;
        xNotes->sValue = "typed";
        xStore.ProjChangedP(false);
        xStore.SaveDoP(true);
        return 0;
      },
      {.fileSize = 8192, .quiet = true});
  EXPECT_EQ(iCode, 0);
  EXPECT_TRUE(testkit::readFile(sDefault.toStdString()) == sBroken) << "the damaged default project was written over";
  EXPECT_FALSE(QFileInfo::exists(sDefault + ".damaged"));
  EXPECT_EQ(xReadF(sInstead)["TNotes"]["v"], "typed");
}

// An automatic save that cannot be loaded (a version entry with values of
// other types, answered Yes at the start) leaves the sound project file open
// and says why, in the program's words; one that cannot be read at all is no
// automatic save of the project and is not offered. Neither is touched.
TEST_F(ProjStore, AnAutomaticSaveThatCannotBeLoadedOpensTheProjectFileAndSaysWhy) {
  const QString sFn = sFileF("demo.quelt"), sTwin = sFileF("demo.auto.quelt");
  const std::string aTwin[] = {
      R"({"AutoSavedBy":{"Host":"h","Pid":1,"Process":"","Project":"demo.quelt",)"
      R"("ProjVersion":{"Exists":"yes","Size":"big","MtimeNs":[],"Inode":{}}},"TNotes":{"v":"twin"}})",
      R"({"AutoSavedBy":{"Host":"h","Pid":1,"Process":"","Project":"demo.quelt"},"TNotes":{"v":"tw)",
  };
  for (const std::string& sTwinText : aTwin) {
    SCOPED_TRACE(sTwinText);
    WriteP(sFn, R"({"TNotes":{"v":"saved"}})");
    WriteP(sTwin, sTwinText);
    ASSERT_TRUE(fTimeSetF(sTwin, sFn, 60));
    xSink.xEntries.clear();
    asQuestions.clear();
    aeAnswers = {TKqProjStore::anYes};
    xStore.SetProjLast(sFn);
    xStore.StartP({});
    SettleP();
    EXPECT_EQ(xStore.ProjFile(), sFn);
    EXPECT_EQ(xNotes->sValue, "saved");
    const QString sLog = xSink.xTexts().join('\n');
    EXPECT_TRUE(sLog.contains(sTwin)) << sLog.toStdString();
    EXPECT_FALSE(sLog.contains("type_error") || sLog.contains("type must be")) << sLog.toStdString();
    if (asQuestions.isEmpty()) {
      EXPECT_TRUE(sLog.contains("keine automatische Speicherung")) << sLog.toStdString();
    } else {
      EXPECT_TRUE(sLog.contains("Versionseintrag")) << sLog.toStdString();
    }
    EXPECT_EQ(testkit::readFile(sTwin.toStdString()), sTwinText);
    aeAnswers = {TKqProjStore::anNo};
    xStore.CloseP();
  }
}

// A FIFO in place of the automatic save holds nothing up: the open, the
// automatic save, the save and the close go on (in a child that a read
// waiting on the FIFO would keep from ending), and the FIFO stays.
TEST_F(ProjStore, AFifoInPlaceOfTheAutomaticSaveHoldsNothingUp) {
  const QString sFn = sFileF("fifo.quelt"), sTwin = sFileF("fifo.auto.quelt");
  WriteP(sFn, R"({"TNotes":{"v":"saved"}})");
  testkit::makeFifo(sTwin.toStdString());
  const int iCode = testkit::runInChild(
      [&] {
        ::alarm(120);  // a read that waits on the FIFO ends the child with SIGALRM
        xStore.OpenP(sFn, false);
        SettleP();
        if (xNotes->sValue != "saved") return 2;
        xNotes->sValue = "typed";
        xStore.ProjChangedP(false);
        try {
          xStore.AutoSaveP();
          return 3;  // no automatic save is written into a FIFO
        } catch (const EOwnNonFatal&) {
        }
        xStore.SaveDoP(true);
        aeAnswers = {TKqProjStore::anNo};
        xStore.CloseP();
        return 0;
      },
      {.quiet = true});
  EXPECT_EQ(iCode, 0) << (iCode == 128 + SIGALRM ? "a read waited on the FIFO" : "");
  EXPECT_EQ(xReadF(sFn)["TNotes"]["v"], "typed");
  struct stat xSt {};
  ASSERT_EQ(::lstat(QFile::encodeName(sTwin).constData(), &xSt), 0);
  EXPECT_TRUE(S_ISFIFO(xSt.st_mode));
  QFile::remove(sTwin);
}

// One start asks about one automatic save once, however many opens it
// tries (here a damaged default project with a newer automatic save, and
// Close project); a folder in place of the default project starts the
// window unchanged.
TEST_F(ProjStore, OneStartAsksOnceAndAFolderForTheDefaultIsNoChange) {
  const QString sDefault = sFileF("default.quelt"), sTwin = sFileF("default.auto.quelt");
  for (const bool fClose : {false, true}) {
    SCOPED_TRACE(fClose ? "Close project" : "start");
    WriteP(sDefault, R"({"broken": )");
    WriteP(sTwin, sTwinTextF(sDefault, R"({"TNotes":{"v":"twin"}})"));
    ASSERT_TRUE(fTimeSetF(sTwin, sDefault, 60));
    asQuestions.clear();
    aeAnswers = {TKqProjStore::anNo, TKqProjStore::anNo, TKqProjStore::anNo};
    if (fClose) {
      xStore.CloseToDefaultP();
    } else {
      xStore.SetProjLast({});
      xStore.StartP({});
    }
    SettleP();
    EXPECT_EQ(asQuestions.size(), 1) << asQuestions.join(" | ").toStdString();
    EXPECT_EQ(xStore.ProjFile(), sDefault);
    aeAnswers = {TKqProjStore::anNo};
    xStore.CloseP();
    QFile::remove(sTwin);
    for (const QString& s : TKqProjStore::asRecoveryF(sDefault)) QFile::remove(s);
  }
  QFile::remove(sDefault);
  ASSERT_TRUE(QDir().mkdir(sDefault));
  // a part that sets itself up on New once the events are handled
  xStore.OnNew = [this] {
    QMetaObject::invokeMethod(&xRoot, [this] { xStore.ProjChangedP(false); }, Qt::QueuedConnection);
  };
  xStore.SetProjLast({});
  xStore.StartP({});
  SettleP();
  EXPECT_EQ(xStore.ProjFile(), sDefault);
  EXPECT_FALSE(xStore.ProjChanged());
  xStore.OnNew = nullptr;
  QDir().rmdir(sDefault);
}

// Where the file system gives no locks, the store goes on without one and
// says so once; nobody is taken for another running instance.
TEST_F(ProjStore, AFolderWithoutLocksIsNoOtherInstance) {
  const QString sFn = sFileF("nolock.quelt"), sTwin = sFileF("nolock.auto.quelt");
  WriteP(sFn, R"({"TNotes":{"v":"saved"}})");
  xStore.OpenP(sFn, false);
  SettleP();
  for (const int iErr : {ENOLCK, ENOSYS, EOPNOTSUPP, EINVAL}) {
    SCOPED_TRACE(iErr);
    iFolderLockErrno = iErr;
    xNotes->sValue = "typed " + QString::number(iErr);
    xStore.ProjChangedP(false);
    EXPECT_NO_THROW(xStore.AutoSaveP());
    EXPECT_EQ(xReadF(sTwin)["TNotes"]["v"], xNotes->sValue.toStdString());
    xStore.SaveDoP(true);
    EXPECT_FALSE(QFileInfo::exists(sTwin));
  }
  iFolderLockErrno = 0;
  const QString sLog = xSink.xTexts().join('\n');
  EXPECT_EQ(sLog.count("gibt keine Sperre"), 1) << sLog.toStdString();
  EXPECT_FALSE(sLog.contains("andere laufende Instanz")) << sLog.toStdString();
}

// An automatic save knows the version of the project file it was made from:
// loaded after another window saved the file, the save asks before it goes
// over that; one of this window's own over an unchanged file does not ask.
// Automatic saves written before the version was recorded open as before.
TEST_F(ProjStore, AnAutomaticSaveLoadedOverAFileSavedSinceAsksBeforeTheSave) {
  const QString sFn = sFileF("ab.quelt"), sTwin = sFileF("ab.auto.quelt");
  auto TwinNewerP = [&] {
    QFile xF(sTwin);
    ASSERT_TRUE(xF.open(QIODevice::ReadWrite));
    xF.setFileTime(QFileInfo(sFn).lastModified().addSecs(60), QFileDevice::FileModificationTime);
  };
  WriteP(sFn, R"({"TNotes":{"v":"saved"}})");
  // window A types and leaves it unsaved; its exit writes the automatic save
  xStore.OpenP(sFn, false);
  SettleP();
  xNotes->sValue = "A typed";
  xStore.ProjChangedP(false);
  xStore.AutoSaveP();
  ASSERT_TRUE(QFileInfo::exists(sTwin));
  // window B saves the file meanwhile
  QTest::qWait(20);
  WriteP(sFn, R"({"TNotes":{"v":"B saved"}})");
  // A's next start takes its automatic save; the save asks, and No keeps B's
  for (const auto eAnswer : {TKqProjStore::anNo, TKqProjStore::anYes}) {
    TwinNewerP();
    aeAnswers = {TKqProjStore::anYes};
    xStore.OpenP(sFn, false);
    EXPECT_EQ(xNotes->sValue, "A typed");
    SettleP();
    asQuestions.clear();
    aeAnswers = {eAnswer};
    if (eAnswer == TKqProjStore::anNo) {
      EXPECT_THROW(xStore.SaveDoP(true), EAbort);
      EXPECT_EQ(xReadF(sFn)["TNotes"]["v"], "B saved");
      EXPECT_EQ(xReadF(sTwin)["TNotes"]["v"], "A typed");
    } else {
      xStore.SaveDoP(true);
      EXPECT_EQ(xReadF(sFn)["TNotes"]["v"], "A typed");
    }
    ASSERT_EQ(asQuestions.size(), 1);
    EXPECT_TRUE(asQuestions[0].contains("außerhalb dieses Fensters")) << asQuestions[0].toStdString();
  }
  // this window's own, over the file as it left it, and one that records no
  // version (written before): no question
  for (const bool fOld : {false, true}) {
    SCOPED_TRACE(fOld ? "written before" : "own");
    xNotes->sValue = "mine";
    xStore.ProjChangedP(false);
    xStore.AutoSaveP();
    TKqJson x = xReadF(sTwin);
    ASSERT_TRUE(x["AutoSavedBy"].contains("ProjVersion"));
    if (fOld) {
      x["AutoSavedBy"].erase("ProjVersion");
      WriteP(sTwin, x.dump());
    }
    TwinNewerP();
    aeAnswers = {TKqProjStore::anYes};
    xStore.OpenP(sFn, false);
    EXPECT_EQ(xNotes->sValue, "mine");
    SettleP();
    asQuestions.clear();
    xStore.SaveDoP(true);
    EXPECT_TRUE(asQuestions.isEmpty()) << asQuestions.join(" | ").toStdString();
    EXPECT_EQ(xReadF(sFn)["TNotes"]["v"], "mine");
    EXPECT_FALSE(QFileInfo::exists(sTwin));
  }
  // a reopen with its automatic save, whose close saved: the next save asks nothing
  xNotes->sValue = "auto";
  xStore.ProjChangedP(false);
  xStore.AutoSaveP();
  TwinNewerP();
  xNotes->sValue = "later";
  xStore.ProjChangedP(false);
  asQuestions.clear();
  aeAnswers = {TKqProjStore::anYes, TKqProjStore::anYes};
  xStore.OpenP(sFn, true);
  SettleP();
  xNotes->sValue = "after";
  xStore.ProjChangedP(false);
  aeAnswers.clear();
  xStore.SaveDoP(true);
  EXPECT_EQ(asQuestions.size(), 2) << asQuestions.join(" | ").toStdString();
  EXPECT_EQ(xReadF(sFn)["TNotes"]["v"], "after");
}

// What the open checked is what it loads: a file written over or deleted
// meanwhile (here while the project before is closed) does not come up
// empty or other than it was checked, and is not read twice.
TEST_F(ProjStore, AnOpenLoadsWhatItChecked) {
  const QString sFn = sFileF("checked.quelt"), sBefore = sFileF("before.quelt");
  WriteP(sBefore, R"({"TNotes":{"v":"before"}})");
  for (const bool fDelete : {false, true}) {
    SCOPED_TRACE(fDelete ? "deleted" : "written over");
    WriteP(sFn, R"({"TNotes":{"v":"checked"}})");
    xStore.OpenP(sBefore, false);
    SettleP();
    xStore.OnClose = [&] {
      if (fDelete)
        QFile::remove(sFn);
      else
        WriteP(sFn, R"({"TNotes":{"v":"written meanwhile"}})");
    };
    xStore.OpenP(sFn, true);
    xStore.OnClose = nullptr;
    EXPECT_EQ(xStore.ProjFile(), sFn);
    EXPECT_EQ(xNotes->sValue, "checked");
    SettleP();
    // a write meanwhile is someone else's: the save asks before it goes over it
    if (!fDelete) {
      aeAnswers = {TKqProjStore::anCancel};
      EXPECT_THROW(xStore.SaveDoP(true), EAbort);
      EXPECT_EQ(xReadF(sFn)["TNotes"]["v"], "written meanwhile");
    }
  }
}

// A start whose last project and default project both have a newer automatic
// save, cancelled twice, still ends with a project: the default one, from its
// file, its automatic save left for the next open; what is typed is marked.
TEST_F(ProjStore, AStartCancelledTwiceEndsWithTheDefaultProject) {
  const QString sLast = sFileF("a.quelt"), sDefault = sFileF("default.quelt");
  for (const QString& sFn : {sLast, sDefault}) {
    const QString sTwin = TKqProjStore::sAutoFileF(sFn);
    WriteP(sFn, R"({"TNotes":{"v":"saved"}})");
    WriteP(sTwin, sTwinTextF(sFn, R"({"TNotes":{"v":"twin"}})"));
    QFile xF(sTwin);
    ASSERT_TRUE(xF.open(QIODevice::ReadWrite));
    xF.setFileTime(QFileInfo(sFn).lastModified().addSecs(60), QFileDevice::FileModificationTime);
  }
  xStore.SetProjLast(sLast);
  aeAnswers = {TKqProjStore::anCancel, TKqProjStore::anCancel};
  xStore.StartP({});
  EXPECT_EQ(asQuestions.size(), 2);
  EXPECT_EQ(xStore.ProjFile(), sDefault);
  EXPECT_EQ(xNotes->sValue, "saved");
  EXPECT_TRUE(QFileInfo::exists(sFileF("a.auto.quelt")));
  EXPECT_TRUE(QFileInfo::exists(sFileF("default.auto.quelt")));
  SettleP();
  xNotes->sValue = "typed";
  xStore.ProjChangedP(false);
  EXPECT_TRUE(xStore.ProjChanged());
  // the same for "Close project": saved, the automatic save of another kept
  aeAnswers = {TKqProjStore::anYes, TKqProjStore::anNo, TKqProjStore::anCancel};
  xStore.CloseToDefaultP();
  EXPECT_EQ(xStore.ProjFile(), sDefault);
  SettleP();
}

TEST_F(ProjStore, CloseAsksAndKeepsTheHistory) {
  xStore.NewP(QStringLiteral("h1"));
  xStore.NewP(QStringLiteral("h2"));
  SettleP();
  const QString sH1 = sFileF("h1.quelt"), sH2 = sFileF("h2.quelt");
  const std::string sSaved = testkit::readFile(sH2.toStdString());

  // No: the changed project stays unsaved; the file goes to the history.
  xNotes->sValue = "unsaved";
  xStore.ProjChangedP(false);
  aeAnswers = {TKqProjStore::anNo};
  xStore.CloseP();
  EXPECT_EQ(asQuestions.size(), 1);
  EXPECT_EQ(testkit::readFile(sH2.toStdString()), sSaved);
  EXPECT_TRUE(xStore.ProjFile().isEmpty());
  EXPECT_EQ(xStore.Hist(), QStringList{sH2});

  // Opening takes a file out of the history; closing puts it on top.
  xStore.HistAddP(sH1);
  xStore.HistOpenIdxP(1);
  SettleP();
  EXPECT_EQ(xStore.ProjFile(), sH2);
  EXPECT_EQ(xStore.Hist(), QStringList{sH1});
  xStore.CloseP();
  EXPECT_EQ(xStore.Hist(), (QStringList{sH2, sH1}));
  xStore.SetHistCntMax(1);
  EXPECT_EQ(xStore.Hist(), QStringList{sH2});
  xStore.HistOpenIdxP(5);
  EXPECT_TRUE(xStore.ProjFile().isEmpty());

  // Cancel keeps the project as it was; the twin as current switches back on No.
  xStore.OpenP(sH1, false);
  SettleP();
  xStore.ProjChangedP(false);
  EXPECT_THROW(xStore.CloseP(), EAbort);
  EXPECT_EQ(xStore.ProjFile(), sH1);
  xStore.AutoSaveP();
  aeAnswers = {TKqProjStore::anNo};
  xStore.CloseP();
  EXPECT_EQ(xStore.Hist().first(), sH1);
}

// The history lists each project file once, whatever its spelling. A file
// that is away (deleted, or on a share that is not mounted) keeps its line:
// chosen, it says why it does not open, and it opens once it is back. A twin
// that an open deletes leaves it.
TEST_F(ProjStore, TheHistoryListsEachFileOnceAndKeepsTheOnesAway) {
  const QString sA = sFileF("a.quelt"), sB = sFileF("b.quelt"), sP = sFileF("p.quelt"),
                sTwin = sFileF("p.auto.quelt"), sGone = sFileF("gone.quelt");
  for (const QString& s : {sA, sB, sP}) WriteP(s, "{}");
  xStore.SetHist({sA, sDataDirF() + "./a.quelt", sGone, sB, sDataDirF() + "x/../a.quelt"});
  EXPECT_EQ(xStore.Hist(), (QStringList{sA, sGone, sB}));
  xStore.HistAddP(sDataDirF() + "/b.quelt");
  EXPECT_EQ(xStore.Hist(), (QStringList{sB, sA, sGone}));

  // A twin in the history that the open deletes: older, or newer and not wanted.
  for (const TKqProjStore::TAnswer e : {TKqProjStore::anCancel, TKqProjStore::anNo}) {
    WriteP(sTwin, sTwinTextF(sP, R"({"TNotes":{}})"));
    QFile xF(sTwin);
    xF.open(QIODevice::ReadWrite);
    xF.setFileTime(QFileInfo(sP).lastModified().addSecs(e == TKqProjStore::anNo ? 60 : -60),
                   QFileDevice::FileModificationTime);
    xStore.HistAddP(sTwin);
    ASSERT_EQ(xStore.Hist().first(), sTwin);
    aeAnswers = {e};
    xStore.OpenP(sP, false);
    SettleP();
    EXPECT_FALSE(QFileInfo::exists(sTwin));
    EXPECT_EQ(xStore.Hist(), (QStringList{sB, sA, sGone})) << int(e);
  }

  // Moved away behind the program's back: chosen, it says why and stays;
  // back again, it opens.
  ASSERT_TRUE(QFile::rename(sB, sB + ".away"));
  try {
    xStore.HistOpenIdxP(0);
    ADD_FAILURE() << "opened a missing project";
  } catch (const EOwnNonFatal& e) {
    EXPECT_EQ(e.Message(), "Projekt [" + sB + "] kann nicht geöffnet werden: die Datei existiert nicht");
  }
  EXPECT_EQ(xStore.ProjFile(), sP);
  EXPECT_EQ(xStore.Hist(), (QStringList{sB, sA, sGone}));
  ASSERT_TRUE(QFile::rename(sB + ".away", sB));
  xStore.HistOpenIdxP(0);
  EXPECT_EQ(xStore.ProjFile(), sB);
  SettleP();

  // What the user removes goes.
  xStore.HistClearP();
  EXPECT_TRUE(xStore.Hist().isEmpty());
}

TEST_F(ProjStore, DefaultProjectIsNeverWrittenOver) {
  const QString sDefault = sFileF("default.quelt");
  // Closing to the default project opens the existing one.
  WriteP(sDefault, R"({"TNotes":{"v":"kept"}})");
  xStore.NewP(QStringLiteral("c1"));
  xStore.CloseToDefaultP();
  EXPECT_EQ(xStore.ProjFile(), sDefault);
  EXPECT_EQ(xNotes->sValue, "kept");
  EXPECT_EQ(xReadF(sDefault)["TNotes"]["v"], "kept");
  SettleP();
  xStore.CloseP();

  // A last project that is gone at the start leaves the default file alone.
  WriteP(sDefault, R"({"TNotes":{"v":"kept"}})");
  xStore.SetProjLast(sFileF("missing.quelt"));
  xStore.StartP({});
  EXPECT_EQ(xStore.ProjFile(), sDefault);
  EXPECT_EQ(xReadF(sDefault)["TNotes"]["v"], "kept");
}

TEST_F(ProjStore, StartOpensWhatTheCommandLineAsks) {
  const QString sArg = sFileF("arg.quelt");
  WriteP(sArg, R"({"TView":{"v":"arg"}})");
  xStore.SetProjLast(sFileF("missing.quelt"));
  xStore.StartP({QStringLiteral("/noproject"), sArg});
  EXPECT_TRUE(xStore.ProjFile().isEmpty());
  EXPECT_TRUE(xSink.xTexts().contains("project load last skip"));

  xStore.StartP({sArg});
  EXPECT_EQ(xStore.ProjFile(), sArg);
  EXPECT_EQ(xView->sValue, "arg");
  SettleP();
  xStore.CloseP();

  // No last project: a fresh default project.
  xStore.SetProjLast({});
  xStore.StartP({});
  EXPECT_EQ(xStore.ProjFile(), sFileF("default.quelt"));
  EXPECT_TRUE(QFileInfo::exists(sFileF("default.quelt")));
}

// The project open at the last exit, and one named before on the same
// command line, stay in the history when the start opens another one.
TEST_F(ProjStore, AStartWithAnotherProjectKeepsTheLastOneInTheHistory) {
  const QString sLast = sFileF("last.quelt"), sArg = sFileF("arg.quelt"), sArg2 = sFileF("arg2.quelt");
  for (const QString& s : {sLast, sArg, sArg2}) WriteP(s, "{}");
  xStore.SetHist({});
  xStore.SetProjLast(sLast);
  xStore.StartP({sArg});
  EXPECT_EQ(xStore.ProjFile(), sArg);
  EXPECT_EQ(xStore.Hist(), QStringList{sLast});
  SettleP();
  xStore.SetProjFile({});  // the next start
  xStore.StartP({sArg, sArg2});
  EXPECT_EQ(xStore.ProjFile(), sArg2);
  EXPECT_EQ(xStore.Hist(), (QStringList{sArg, sLast}));
  SettleP();
  xStore.SetProjFile({});  // the next start
  // The last one named again: nothing doubled, the open one not listed.
  xStore.StartP({sArg});
  EXPECT_EQ(xStore.Hist(), (QStringList{sArg2, sLast}));
  SettleP();
}

TEST_F(ProjStore, InfoTextsOfAProjectFile) {
  const QString sFn = sFileF("info.quelt");
  WriteP(sFn, R"({"TView":{"v":"view"},"TNotes":{"v":"notes"}})");
  TKqProjStore xSecond;
  xSecond.fSecondary = true;
  xSecond.xRootsF = xStore.xRootsF;
  EXPECT_EQ(xSecond.sProjInfoGetF(sFn), "notes\r\nview");
  EXPECT_TRUE(xNotes->sValue.isEmpty());
  EXPECT_TRUE(xSecond.sProjInfoGetF(sFileF("none.quelt")).isEmpty());
}

TEST_F(ProjStore, PathsRelativeToTheProject) {
  xStore.SetProjFile(QStringLiteral("/data/proj/a.quelt"));
  EXPECT_EQ(xStore.sDirFnRelToProjF("/data/proj/sub/x.las"), "sub/x.las");
  EXPECT_EQ(xStore.sDirFnRelToProjF("/other/x.las"), "/other/x.las");
  EXPECT_EQ(xStore.sFnAbsToProjF("sub/x.las"), "/data/proj/sub/x.las");
  EXPECT_EQ(xStore.sFnAbsToProjF("/abs/x.las"), "/abs/x.las");
  EXPECT_EQ(xStore.sDirAbsToProjF(""), "/data/proj/");
  EXPECT_EQ(xStore.sDirAbsToProjF("/abs/"), "/abs/");
  xStore.SetProjFile({});
}

}  // namespace

#include "KqProjStoreTest.moc"
