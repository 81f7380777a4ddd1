// A seeded walk through the project store with two instances on one data
// folder: each instance is a process of its own (a forked copy of this one
// driven through a pipe), with its own store and parts, as two running
// programs are; while one works a step, the other runs its automatic-save
// timer. The walk opens projects (also damaged ones with an automatic save
// beside them, a project's automatic save by its name, also a damaged
// project's, and the project open again), closes to the default project
// (also a damaged one, or one no file can be written for), types, switches
// stored views and user modes, saves, saves as (also to names ending in
// ".auto"), saves automatically, exits with each answer of the exit's dialog,
// kills and starts again (on a project or on none, also with Cancel to each
// question), saves as under a recovery copy's name, copies a project outside
// the program under the store's own names, and spoils the default project
// with one too large for its copy (each instance writes under a file-size
// limit, as on a nearly full disk). After every step it checks that each change the user made is in
// a file the program offers again (a project, its automatic save, the
// recovery copy the next open offers, or one a message named) or in an
// instance that saves it or asks, unless the user was asked in that step
// about that very file or that instance's changes and chose to drop them, or
// the instance that held it alone was killed; that an instance always has a
// project, and that what an open shows is what a file held; that a user's file
// under the store's names is never moved, changed or deleted; and that a
// damaged default project is written over only where a copy holds it.
//
// TAV_PROJ_MODEL_SEEDS="1-50" (or "7,9") walks other seeds,
// TAV_PROJ_MODEL_STEPS the steps of each walk.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "KqDataLock.h"
#include "KqExitWrites.h"
#include "KqIOUtils.h"
#include "KqMainTestSupport.h"
#include "KqProjStore.h"
#include "KqVclProjJson.h"

namespace {

// A part of the project: the changes it was given, as tokens ("n3 n7").
class TModelPart : public QObject, public IZidIvij {
 public:
  TModelPart(QObject* xOwner, int iOrder) : QObject(xOwner), iOrder(iOrder) {}
  void ProjResetP() override { asTokens.clear(); }
  bool fProjLoadF(const TKqJson& x) override {
    asTokens = QString::fromStdString(x.value("v", "")).split(u' ', Qt::SkipEmptyParts);
    return true;
  }
  void ProjSaveP(TKqJson& x) override { x["v"] = asTokens.join(u' ').toStdString(); }
  QString sProjInfoF(const TKqJson&) override { return {}; }
  int iProjOrderF() override { return iOrder; }
  int iOrder;
  QStringList asTokens;
};
// the notes, the stored views (the active one switched), the user mode's arrangement
class TModelNotes : public TModelPart {
  Q_OBJECT
  using TModelPart::TModelPart;
};
class TModelViews : public TModelPart {
  Q_OBJECT
  using TModelPart::TModelPart;
};
class TModelMode : public TModelPart {
  Q_OBJECT
  using TModelPart::TModelPart;
};

const QStringList asPartIds = {"TModelNotes", "TModelViews", "TModelMode"};

// The tokens a project file holds; none for a damaged one.
std::optional<QStringList> asFileTokensF(const QString& sFn) {
  QFile xF(sFn);
  if (!xF.open(QIODevice::ReadOnly)) return {};
  QStringList as;
  try {
    const TKqJson x = TKqJson::parse(xF.readAll().toStdString());
    if (!x.is_object()) return {};
    for (const QString& sId : asPartIds) {
      const auto it = x.find(sId.toStdString());
      if (it != x.end() && it->is_object())
        as << QString::fromStdString(it->value("v", "")).split(u' ', Qt::SkipEmptyParts);
    }
  } catch (const std::exception&) {
    return {};
  }
  return as;
}

// One command to an instance: tab-separated command, argument, the store's
// answers ("ync"), the exit dialog's answers ("rebq"), the name a save
// elsewhere takes.
struct TCommand {
  std::string sCmd, sArg, sAnswers, sExitAnswers, sElsewhere;
  std::string sLineF() const {
    return sCmd + '\t' + sArg + '\t' + sAnswers + '\t' + sExitAnswers + '\t' + sElsewhere + '\n';
  }
};

// What an instance says after a command: its state and the questions it
// was asked, each with the answer it gave ("Qn:Projekt [a] wurde geändert…").
struct TReply {
  std::string sStatus;  // ok, abort, error: …, exited
  QString sProjFile;
  bool fChanged = false;
  QStringList asTokens, asQuestions;
  // the files the status line named in the step
  QStringList asNamed;
};

std::string sReadLineF(int iFd) {
  std::string s;
  char c;
  for (;;) {
    const ssize_t n = ::read(iFd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || c == '\n') return s;
    s += c;
  }
}

void WriteAllP(int iFd, const std::string& s) {
  size_t iDone = 0;
  while (iDone < s.size()) {
    const ssize_t n = ::write(iFd, s.data() + iDone, s.size() - iDone);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    iDone += size_t(n);
  }
}

// The tab-separated fields of a line (six at least).
std::vector<std::string> asFieldsF(const std::string& s) {
  std::vector<std::string> as;
  size_t iPos = 0;
  for (size_t i; (i = s.find('\t', iPos)) != std::string::npos; iPos = i + 1) as.push_back(s.substr(iPos, i - iPos));
  as.push_back(s.substr(iPos));
  as.resize(std::max<size_t>(as.size(), 6));
  return as;
}

QStringList asSplitF(const std::string& s, char cSep) {
  return QString::fromStdString(s).split(QChar::fromLatin1(cSep), Qt::SkipEmptyParts);
}

// The instance's side: a store with its parts on the data folder, taking
// commands until it exits or is killed.
[[noreturn]] void InstanceRunP(int iFdIn, int iFdOut, const QString& sStart, const std::string& sStartAnswers) {
  TKqDataLock::fAcquireF(sDataDirF(), QStringLiteral("tavenor"));
  QObject xRoot;
  auto* xNotes = new TModelNotes(&xRoot, 0);
  auto* xViews = new TModelViews(&xRoot, 1);
  auto* xMode = new TModelMode(&xRoot, 2);
  TKqProjStore xStore;
  xStore.xRootsF = [&xRoot] { return QList<QObject*>{&xRoot}; };
  TRecordingSink xStatus(true);
  std::string sAnswers = sStartAnswers;
  QStringList asQuestions;
  xStore.xAskF = [&](const QString& sQuestion) {
    const char c = sAnswers.empty() ? 'c' : sAnswers[0];
    if (!sAnswers.empty()) sAnswers.erase(0, 1);
    asQuestions << QStringLiteral("Q%1:%2").arg(QChar::fromLatin1(c), sQuestion);
    return c == 'y' ? TKqProjStore::anYes : c == 'n' ? TKqProjStore::anNo : TKqProjStore::anCancel;
  };
  auto ReplyP = [&](const std::string& sStatus) {
    QStringList as = xNotes->asTokens + xViews->asTokens + xMode->asTokens;
    static const QRegularExpression xNamedRe(QStringLiteral("\\[([^\\]]*\\.quelt)\\]"));
    QStringList asNamed;
    for (const QString& sText : std::as_const(xStatus.xStatus))
      for (auto it = xNamedRe.globalMatch(sText); it.hasNext();) asNamed << it.next().captured(1);
    xStatus.xStatus.clear();
    std::string s = sStatus + '\t' + xStore.ProjFile().toStdString() + '\t' +
                    (xStore.ProjChanged() ? "1" : "0") + '\t' + as.join(u' ').toStdString() + '\t' +
                    asQuestions.join(QChar(0x1f)).replace(u'\n', u' ').replace(u'\t', u' ').toStdString() +
                    '\t' + asNamed.join(QChar(0x1f)).toStdString() + '\n';
    WriteAllP(iFdOut, s);
  };
  // What a step answers once the store has settled: a store still loading
  // after a minute is an error of the step.
  auto SettledF = [&](const std::string& sStatus) {
    return QTest::qWaitFor([&] { return !xStore.Loading(); }, 60000)
               ? sStatus
               : std::string("error: the project was still loading after 60 s");
  };
  auto RunP = [&](const std::function<void()>& xProc) {
    try {
      xProc();
      return std::string("ok");
    } catch (const EAbort&) {
      return std::string("abort");
    } catch (const Exception& e) {
      return "error: " + e.Message().toStdString();
    } catch (const std::exception& e) {
      return std::string("error: ") + e.what();
    }
  };
  {
    const std::string sStatus = RunP([&] {
      xStore.SetProjLast(sStart);
      xStore.StartP({});
    });
    ReplyP(SettledF(sStatus));
  }
  // the automatic-save timer, ticking while the instance waits for the user
  xStore.iAutoSaveMin = 0;
  for (;;) {
    for (;;) {
      pollfd xPoll{iFdIn, POLLIN, 0};
      if (::poll(&xPoll, 1, 20) != 0) break;
      QCoreApplication::processEvents();
      if (xStore.Loading()) continue;
      try {
        xStore.AutoSaveTickP();
      } catch (...) {
      }
    }
    const std::string sLine = sReadLineF(iFdIn);
    if (sLine.empty()) ::_exit(0);
    const std::vector<std::string> as = asFieldsF(sLine);
    const TCommand c{as[0], as[1], as[2], as[3], as[4]};
    sAnswers = c.sAnswers;
    asQuestions.clear();
    const QString sArg = QString::fromStdString(c.sArg);
    bool fExited = false;
    auto ChangeP = [&](TModelPart* x) {
      x->asTokens << sArg;
      xStore.ProjChangedP(false);
    };
    const std::string sStatus = RunP([&] {
      if (c.sCmd == "open") xStore.OpenP(sArg, true);
      if (c.sCmd == "close") xStore.CloseToDefaultP();
      if (c.sCmd == "type") ChangeP(xNotes);
      if (c.sCmd == "view") ChangeP(xViews);
      if (c.sCmd == "mode") ChangeP(xMode);
      if (c.sCmd == "save") xStore.SaveDoP(true);
      if (c.sCmd == "saveas") xStore.SaveAsP(sArg);
      if (c.sCmd == "auto") xStore.AutoSaveP();
      if (c.sCmd == "exit") {
        // the main window's exit: the project into its twin, a failure asked about
        TKqExitWrites xExit;
        std::string sExit = c.sExitAnswers;
        xExit.AddP(QStringLiteral("Projekt"), [&] { xStore.AutoSaveP(); });
        xExit.SaveElsewhereP = [&] { xStore.SaveAsP(QString::fromStdString(c.sElsewhere)); };
        xExit.xAskF = [&](const QString& sText, bool) {
          const char a = sExit.empty() ? 'b' : sExit[0];
          if (!sExit.empty()) sExit.erase(0, 1);
          asQuestions << QStringLiteral("E%1:%2").arg(QChar::fromLatin1(a), sText);
          return a == 'r'   ? TKqExitWrites::anRetry
                 : a == 'e' ? TKqExitWrites::anSaveElsewhere
                 : a == 'q' ? TKqExitWrites::anQuit
                            : TKqExitWrites::anBack;
        };
        fExited = xExit.fDoneF(nullptr);
      }
    });
    ReplyP(SettledF(fExited ? "exited" : sStatus));
    if (fExited) ::_exit(0);
  }
}

// What an instance may write into one file.
constexpr rlim_t ciWriteLimit = 100000;

class TInstance {
 public:
  bool fAlive() const { return iPid > 0; }
  TReply xStartF(const QString& sStart, const std::string& sAnswers) {
    int aiIn[2], aiOut[2];
    if (::pipe(aiIn) != 0 || ::pipe(aiOut) != 0) return {"error: pipe", {}, false, {}, {}, {}};
    std::fflush(nullptr);
    iPid = ::fork();
    if (iPid == 0) {
      ::close(aiIn[1]);
      ::close(aiOut[0]);
      // a nearly full disk: the project files and automatic saves fit, the
      // copy of a large damaged default project does not
      const rlimit xLimit{ciWriteLimit, RLIM_INFINITY};
      std::signal(SIGXFSZ, SIG_IGN);
      ::setrlimit(RLIMIT_FSIZE, &xLimit);
      InstanceRunP(aiIn[0], aiOut[1], sStart, sAnswers);
    }
    ::close(aiIn[0]);
    ::close(aiOut[1]);
    iFdCmd = aiIn[1];
    iFdReply = aiOut[0];
    return xReplyF();
  }
  TReply xSendF(const TCommand& c) {
    WriteAllP(iFdCmd, c.sLineF());
    TReply x = xReplyF();
    if (x.sStatus == "exited" || x.sStatus == "gone") EndP(false);
    return x;
  }
  void EndP(bool fKill) {
    if (iPid <= 0) return;
    if (fKill) ::kill(iPid, SIGKILL);
    ::close(iFdCmd);
    ::close(iFdReply);
    int iStatus = 0;
    while (::waitpid(iPid, &iStatus, 0) < 0 && errno == EINTR) {
    }
    iPid = -1;
  }
  ~TInstance() { EndP(true); }

 private:
  TReply xReplyF() {
    const std::string s = sReadLineF(iFdReply);
    if (s.empty()) return {"gone", {}, false, {}, {}, {}};
    const std::vector<std::string> as = asFieldsF(s);
    return {as[0],
            QString::fromStdString(as[1]),
            as[2] == "1",
            asSplitF(as[3], ' '),
            asSplitF(as[4], '\x1f'),
            asSplitF(as[5], '\x1f')};
  }
  pid_t iPid = -1;
  int iFdCmd = -1, iFdReply = -1;
};

// The file an answer in the step lets go, or the changes of the instance
// asked: "No" to "Save?" and quitting at the exit drop the instance's own
// changes ("*"); "Yes" to overwriting a file changed outside drops what that
// file held. No answer lets an automatic save go. Empty: the answer lets
// nothing go.
QString sDroppedF(const QString& sQuestion, const QString& sDir) {
  const QString sText = sQuestion.mid(3);
  const auto sNamedF = [&] {
    const qsizetype i = sText.indexOf(u'['), j = sText.indexOf(u']', i);
    return i < 0 || j < 0 ? QString() : sText.mid(i + 1, j - i - 1);
  };
  switch (sQuestion.at(1).toLatin1()) {
    case 'n':
      if (!sQuestion.startsWith(u'Q')) return {};
      if (sText.contains("Speichern?")) return QStringLiteral("*");
      return {};
    case 'y':
      if (sText.contains("Trotzdem überschreiben?")) return sDir + sNamedF() + ".quelt";
      return {};
    case 'q':
      return sQuestion.startsWith(u'E') ? QStringLiteral("*") : QString();
    default:
      return {};
  }
}

struct TWalk {
  std::mt19937 xRng;
  int iSteps;
  QString sDir = sDataDirF();
  TInstance axInst[2];
  TReply axLast[2];
  QStringList asSteps;
  QStringList asProjects{sDataDirF() + "a.quelt", sDataDirF() + "b.quelt"};
  int iToken = 0, iName = 0;
  // every change made, and the ones the user chose to drop or a kill took
  QSet<QString> xMade, xDropped;
  // the recovery copies a message named
  QSet<QString> xNamed;
  // the changes each instance made itself (what it loaded from a file is not its own)
  QSet<QString> axTyped[2];
  // a folder stands where the default project would be written
  bool fBlocked = false;
  // files the user made outside the program under the store's own name forms, as made
  QMap<QString, QByteArray> xUserFiles;
  // large damaged default projects, whose copy cannot be written: what they held
  QList<QByteArray> axDamaged;

  // What an instance gone left as the automatic save of sProj: the store's mark and a change.
  static std::string sMarkedF(const QString& sProj, const QString& sToken) {
    return R"({"AutoSavedBy":{"Host":"gone","Pid":0,"Process":"","Project":")" +
           QFileInfo(sProj).fileName().toStdString() + R"("},"TModelNotes":{"v":")" + sToken.toStdString() + R"("}})";
  }

  // A project's copy made outside the program, with a change of its own,
  // newer than the project: under a recovery copy's name, or the automatic
  // save's when none lies there. Gives the project.
  std::string sOutsideF() {
    const TFolderHeld xHeld(sDir);
    QString sProj = asProjects[iF(asProjects.size())];
    const QString sTwin = sProj.chopped(6) + ".auto.quelt";
    const QString sFn = QFileInfo::exists(sTwin) || iF(2)
                            ? sProj.chopped(6) + QStringLiteral(".auto.20261218-04%1-000.quelt")
                                                     .arg(++iName % 10000, 4, 10, QLatin1Char('0'))
                            : sTwin;
    if (QFileInfo::exists(sFn)) return sProj.toStdString();
    const QString sToken = QStringLiteral("t%1").arg(++iToken);
    xMade.insert(sToken);
    const QByteArray x = QByteArray(R"({"TModelNotes":{"v":")") + sToken.toUtf8() + R"("}})";
    testkit::writeFile(sFn.toStdString(), x.toStdString());
    QFile xF(sFn);
    if (xF.open(QIODevice::ReadWrite))
      xF.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
    xUserFiles.insert(sFn, x);
    return sProj.toStdString();
  }

  TWalk(unsigned iSeed, int iSteps) : xRng(iSeed), iSteps(iSteps) {}

  int iF(int iN) { return std::uniform_int_distribution<int>(0, iN - 1)(xRng); }
  std::string sAnswersF() {
    std::string s;
    for (int i = 0; i < 4; ++i) s += "ync"[iF(3)];
    return s;
  }

  // The changes in each file of the folder the program offers again: the
  // projects, their automatic saves, the recovery copy the next open of its
  // project offers, and the ones a message named.
  QMap<QString, QStringList> xFilesF() const {
    QMap<QString, QStringList> x;
    static const QRegularExpression xCopyRe(QStringLiteral("^(.*)\\.auto\\.\\d{8}-\\d{6}-\\d{3}\\.quelt$"));
    for (const QString& s : QDir(sDir).entryList({"*.quelt"}, QDir::Files)) {
      const QString sFn = sDir + s;
      // a recovery copy counts where the next open offers it; a user's file under that name always
      if (const auto xM = xCopyRe.match(sFn); xM.hasMatch() && !xNamed.contains(sFn) && !xUserFiles.contains(sFn)) {
        const QString sProj = xM.captured(1) + ".quelt";
        if (QFileInfo::exists(xM.captured(1) + ".auto.quelt") || TKqProjStore::asRecoveryF(sProj).value(0) != sFn ||
            !TKqIOUtils::fFileIsNewerF(sProj, sFn))
          continue;
      }
      if (const auto as = asFileTokensF(sFn)) x[sFn] = *as;
    }
    return x;
  }
  static QSet<QString> xUnionF(const QMap<QString, QStringList>& xFiles) {
    QSet<QString> x;
    for (const QStringList& as : xFiles)
      for (const QString& t : as) x.insert(t);
    return x;
  }
  // Changes that are safe: in a file, or held by an instance whose project is
  // marked changed (it saves them or asks before they go).
  QSet<QString> xSafeF(const QMap<QString, QStringList>& xFiles) const {
    QSet<QString> x = xUnionF(xFiles);
    for (int i = 0; i < 2; ++i)
      if (axInst[i].fAlive() && axLast[i].fChanged)
        for (const QString& t : axLast[i].asTokens) x.insert(t);
    return x;
  }

  // What an instance gone left in the folder it wrote under the folder's
  // lock, as every instance does: an automatic save another instance writes
  // meanwhile is not replaced behind its back.
  struct TFolderHeld {
    explicit TFolderHeld(const QString& sDir)
        : iFd(::open(QFile::encodeName(sDir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
      if (iFd >= 0) ::flock(iFd, LOCK_EX);
    }
    ~TFolderHeld() {
      if (iFd >= 0) ::close(iFd);
    }
    TFolderHeld(const TFolderHeld&) = delete;
    TFolderHeld& operator=(const TFolderHeld&) = delete;
    int iFd;
  };

  // A damaged project with an automatic save beside it that holds a change of
  // an instance gone, older or newer than the project file.
  std::string sDamagedF() {
    const TFolderHeld xHeld(sDir);
    const QString sFn = sDir + QStringLiteral("d%1.quelt").arg(++iName), sTwin = sFn.chopped(6) + ".auto.quelt";
    const QString sToken = QStringLiteral("t%1").arg(++iToken);
    xMade.insert(sToken);
    testkit::writeFile(sTwin.toStdString(), sMarkedF(sFn, sToken));
    testkit::writeFile(sFn.toStdString(), R"({"broken": )");
    QFile xF(sTwin);
    if (xF.open(QIODevice::ReadWrite))
      xF.setFileTime(QFileInfo(sFn).lastModified().addSecs(iF(2) ? -60 : 60), QFileDevice::FileModificationTime);
    return sFn.toStdString();
  }

  // The default project damaged (with a readable automatic save of an
  // instance gone beside it, or not), or a folder in its way (no file can be
  // written there), or that folder gone again; a default project there was
  // kept under another name.
  void DefaultSpoilP(bool fBlock) {
    const TFolderHeld xHeld(sDir);
    const QString sDefault = sDir + "default.quelt", sTwin = sDir + "default.auto.quelt";
    if (fBlocked) {
      QDir(sDefault).removeRecursively();
      fBlocked = false;
      return;
    }
    if (QFileInfo::exists(sDefault)) {
      const QString sKept = sDir + QStringLiteral("k%1.quelt").arg(++iName);
      QFile::rename(sDefault, sKept);
      asProjects << sKept;
    }
    if (fBlock) {
      QDir().mkpath(sDefault);
      fBlocked = true;
      return;
    }
    // now and then larger than an instance may write: its copy cannot be written
    const QByteArray xBroken = iF(3) ? QByteArray(R"({"broken": )")
                                     : QByteArray(R"({"TModelNotes":{"v":")") + QByteArray(ciWriteLimit * 2, 'x') + "\", ";
    if (xBroken.size() > qsizetype(ciWriteLimit)) axDamaged << xBroken;
    testkit::writeFile(sDefault.toStdString(), xBroken.toStdString());
    if (!QFileInfo::exists(sTwin) && iF(2)) {
      const QString sToken = QStringLiteral("t%1").arg(++iToken);
      xMade.insert(sToken);
      testkit::writeFile(sTwin.toStdString(), sMarkedF(sDefault, sToken));
      QFile xF(sTwin);
      if (xF.open(QIODevice::ReadWrite))
        xF.setFileTime(QFileInfo(sDefault).lastModified().addSecs(iF(2) ? -60 : 60), QFileDevice::FileModificationTime);
    }
  }

  // One step of instance i; an empty string when every check holds.
  std::string sStepF(int i) {
    const QStringList asHeld = axInst[i].fAlive() ? axLast[i].asTokens : QStringList();
    TCommand c;
    bool fKill = false;
    if (!axInst[i].fAlive()) {
      c.sCmd = "start";
      // the last project, or none (the default project)
      c.sArg = iF(5) ? asProjects[iF(asProjects.size())].toStdString() : std::string();
      // Cancel to everything as often as not
      c.sAnswers = iF(2) ? "cccc" : sAnswersF();
    } else {
      static const struct {
        const char* sCmd;
        int iWeight;
      } aAction[] = {{"open", 10},   {"broken", 3},     {"damaged", 3}, {"damagedtwin", 3}, {"twin", 4},
                     {"reopen", 4},  {"close", 3},      {"spoil", 2},   {"block", 1},       {"type", 16},
                     {"view", 5},    {"mode", 5},       {"save", 9},    {"saveas", 4},      {"auto", 9},
                     {"exit", 6},    {"kill", 3},       {"outside", 3}};
      int iSum = 0;
      for (const auto& a : aAction) iSum += a.iWeight;
      int iPick = iF(iSum);
      for (const auto& a : aAction)
        if ((iPick -= a.iWeight) < 0) {
          c.sCmd = a.sCmd;
          break;
        }
      if (c.sCmd == "open") c.sArg = asProjects[iF(asProjects.size())].toStdString();
      if (c.sCmd == "outside") {
        // a copy made outside under one of the store's names, then its project opened
        c.sCmd = "open";
        c.sArg = sOutsideF();
      }
      if (c.sCmd == "broken") {
        c.sCmd = "open";
        c.sArg = (sDir + "broken.quelt").toStdString();
      }
      if (c.sCmd == "damaged") {
        c.sCmd = "open";
        c.sArg = sDamagedF();
      }
      if (c.sCmd == "damagedtwin") {
        // a damaged project's automatic save opened by its name
        c.sCmd = "open";
        c.sArg = sDamagedF();
        c.sArg = c.sArg.substr(0, c.sArg.size() - 6) + ".auto.quelt";
      }
      if (c.sCmd == "spoil" || c.sCmd == "block") {
        // the default project spoilt, then the project closed to it
        DefaultSpoilP(c.sCmd == "block");
        c.sCmd = "close";
      }
      if (c.sCmd == "twin") {
        // a project's automatic save opened by its name (the first there is)
        c.sCmd = "open";
        const QString sOpen = axLast[i].sProjFile;
        QString sTwin = sOpen.isEmpty() ? QString() : sOpen.chopped(6) + ".auto.quelt";
        if (!QFileInfo::exists(sTwin))
          for (const QString& s : asProjects)
            if (QFileInfo::exists(s.chopped(6) + ".auto.quelt") && !xUserFiles.contains(s.chopped(6) + ".auto.quelt"))
              sTwin = s.chopped(6) + ".auto.quelt";
        c.sArg = (sTwin.isEmpty() ? sOpen : sTwin).toStdString();
      }
      if (c.sCmd == "reopen") {
        c.sCmd = "open";
        c.sArg = axLast[i].sProjFile.toStdString();
      }
      if (c.sCmd == "type" || c.sCmd == "view" || c.sCmd == "mode") {
        c.sArg = "t" + std::to_string(++iToken);
        xMade.insert(QString::fromStdString(c.sArg));
        axTyped[i].insert(QString::fromStdString(c.sArg));
      }
      // a name in the store's forms now and then (an automatic save's, a recovery copy's), which is no project's
      if (c.sCmd == "saveas")
        c.sArg = (sDir + QStringLiteral("s%1").arg(++iName) +
                  (iF(4)     ? QStringLiteral(".quelt")
                   : iF(3)   ? QStringLiteral(".auto.20261218-040000-000")
                   : iF(2)   ? QStringLiteral(".auto")
                             : QStringLiteral(".AUTO.quelt")))
                     .toStdString();
      c.sAnswers = sAnswersF();
      for (int k = 0, n = 1 + iF(3); k < n; ++k) c.sExitAnswers += "rebq"[iF(4)];
      c.sElsewhere = (sDir + QStringLiteral("s%1.quelt").arg(++iName)).toStdString();
      fKill = c.sCmd == "kill";
    }
    // the folder as the step finds it (with the files it set up)
    const QMap<QString, QStringList> xFilesBefore = xFilesF();
    const QSet<QString> xSafeBefore = xSafeF(xFilesBefore);
    TReply x;
    if (fKill) {
      axInst[i].EndP(true);
    } else if (c.sCmd == "start") {
      x = axInst[i].xStartF(QString::fromStdString(c.sArg), c.sAnswers);
    } else {
      x = axInst[i].xSendF(c);
    }
    if (!fKill) axLast[i] = x;
    for (const QString& s : std::as_const(x.asNamed)) xNamed.insert(s);
    for (const QString& s : {QString::fromStdString(c.sArg), QString::fromStdString(c.sElsewhere)})
      if (s.endsWith(".quelt") && !s.endsWith("broken.quelt") && !s.endsWith(".auto.quelt") &&
          QFileInfo::exists(s) && !asProjects.contains(s))
        asProjects << s;
    QString sStep = QStringLiteral("%1: %2 %3 [%4|%5] -> %6 %7 changed=%8 {%9}")
                        .arg(char('A' + i))
                        .arg(QString::fromStdString(c.sCmd), QString::fromStdString(c.sArg).remove(sDir),
                             QString::fromStdString(c.sAnswers), QString::fromStdString(c.sExitAnswers),
                             QString::fromStdString(x.sStatus), QString(x.sProjFile).remove(sDir))
                        .arg(int(x.fChanged))
                        .arg(x.asTokens.join(u' '));
    for (const QString& q : x.asQuestions) sStep += QStringLiteral("\n      %1").arg(q.left(160));
    asSteps << sStep;
    if (x.sStatus == "gone") return "the instance ended without a word";
    // errors that say what went wrong: an open, an automatic save, the exit,
    // a name the automatic saves keep, a save where no file can be written
    const bool fAutoName = c.sCmd == "saveas" && QString::fromStdString(c.sArg).contains(".auto", Qt::CaseInsensitive);
    if (x.sStatus.rfind("error: ", 0) == 0 && c.sCmd != "open" && c.sCmd != "auto" && c.sCmd != "exit" &&
        !fAutoName && !(fBlocked && (c.sCmd == "save" || c.sCmd == "close")))
      return "an error: " + x.sStatus;
    if (fAutoName && x.sStatus.rfind("error: ", 0) != 0) return "a name ending in .auto was taken: " + x.sStatus;
    if (!fKill && x.sStatus != "exited" && x.sProjFile.isEmpty()) return "the instance has no project";
    // a damaged default project is written over only once a copy holds what it held
    for (const QByteArray& xBroken : std::as_const(axDamaged)) {
      bool fKept = false;
      for (const QString& s : QDir(sDir).entryList(QDir::Files))
        fKept |= QFileInfo(sDir + s).size() == xBroken.size() &&
                 QByteArray::fromStdString(testkit::readFile((sDir + s).toStdString())) == xBroken;
      if (!fKept) return "a damaged default project was written over, and no copy holds what it held";
    }
    // a user's file under one of the store's names is never moved, changed or deleted
    for (auto it = xUserFiles.cbegin(); it != xUserFiles.cend(); ++it)
      if (!QFileInfo(it.key()).isFile() || QByteArray::fromStdString(testkit::readFile(it.key().toStdString())) != *it)
        return "the user's file " + QString(it.key()).remove(sDir).toStdString() + " was moved or changed";

    // What this step may let go: the files the user's answers named, and the
    // instance's own changes.
    QSet<QString> xMayGo;
    for (const QString& q : x.asQuestions) {
      const QString sFile = sDroppedF(q, sDir);
      if (sFile == "*") {
        // "No" to "Save?" and quitting drop what this instance changed, not
        // what it loaded (an automatic save it opened, say)
        for (const QString& t : asHeld)
          if (axTyped[i].contains(t)) xMayGo.insert(t);
      } else if (!sFile.isEmpty()) {
        for (const QString& t : xFilesBefore.value(sFile)) xMayGo.insert(t);
      }
    }
    // the newer automatic save taken (asked, or opened by its name): what only
    // the project file held is let go, now or at the next save
    const bool fTwinTaken =
        std::any_of(x.asQuestions.begin(), x.asQuestions.end(),
                    [](const QString& q) {
                      return q.startsWith(QStringLiteral("Qy")) && q.contains("Soll diese Datei geladen werden?");
                    }) ||
        (c.sCmd == "open" && x.sStatus == "ok" && c.sArg.find(".auto.quelt") != std::string::npos);
    const QMap<QString, QStringList> xFilesNow = xFilesF();
    if (fTwinTaken)
      for (const QString& t : xFilesBefore.value(x.sProjFile) + xFilesNow.value(x.sProjFile))
        if (!x.asTokens.contains(t)) xDropped.insert(t);
    const QSet<QString> xSafeNow = xSafeF(xFilesNow), xDiskBefore = xUnionF(xFilesBefore);
    for (const QString& t : std::as_const(xMade)) {
      if (xDropped.contains(t) || xSafeNow.contains(t) || !xSafeBefore.contains(t)) continue;
      if ((fKill && asHeld.contains(t) && !xDiskBefore.contains(t)) || xMayGo.contains(t)) {
        xDropped.insert(t);
        continue;
      }
      QString sFiles;
      for (auto it = xFilesNow.begin(); it != xFilesNow.end(); ++it)
        sFiles += QStringLiteral("\n  %1: %2").arg(QString(it.key()).remove(sDir), it->join(u' '));
      return "change " + t.toStdString() + " lost without the user's say; the files now:" + sFiles.toStdString();
    }
    // what was typed is held: a change the instance took is marked
    if ((c.sCmd == "type" || c.sCmd == "view" || c.sCmd == "mode") && x.sStatus == "ok" &&
        (!x.asTokens.contains(QString::fromStdString(c.sArg)) || !x.fChanged))
      return "a change made is not marked";
    // what an open shows is what the project's file or an automatic save of
    // it held, before the step or after it
    if ((c.sCmd == "open" || c.sCmd == "start") && x.sStatus == "ok") {
      const QSet<QString> xShown(x.asTokens.begin(), x.asTokens.end());
      const QString sAutoPrefix = x.sProjFile.chopped(6) + ".auto.";
      bool fFound = false;
      for (const auto* xFiles : {&xFilesBefore, &xFilesNow})
        for (auto it = xFiles->begin(); it != xFiles->end(); ++it)
          if (it.key() == x.sProjFile || it.key().startsWith(sAutoPrefix))
            fFound |= QSet<QString>(it->begin(), it->end()) == xShown;
      // a default project no file can be written for starts empty
      fFound |= fBlocked && xShown.isEmpty() && x.sProjFile == sDir + "default.quelt";
      if (!fFound) return "the project opened shows what none of its files held";
    }
    return {};
  }

  std::string sRunF() {
    for (const QString& s : QDir(sDir).entryList(QDir::Files)) QFile::remove(sDir + s);
    QDir(sDir + "default.quelt").removeRecursively();
    testkit::writeFile((sDir + "a.quelt").toStdString(), R"({"TModelNotes":{"v":"a0"}})");
    testkit::writeFile((sDir + "b.quelt").toStdString(), R"({"TModelNotes":{"v":"b0"}})");
    testkit::writeFile((sDir + "broken.quelt").toStdString(), R"({"TModelNotes":{"v":"x" )");
    xMade = {"a0", "b0"};
    for (int iStep = 0; iStep < iSteps; ++iStep)
      if (std::string s = sStepF(iF(2)); !s.empty()) return s;
    return {};
  }
};

std::vector<unsigned> aiSeedsF() {
  const QString s = qEnvironmentVariable("TAV_PROJ_MODEL_SEEDS");
  // 34: an instance ended without a word after the other one had deleted its automatic save;
  // 2: a start cancelled twice left no project; 2, 3, 4: an open of the project open
  // came up empty after the close deleted its automatic save; 3: "No" to "Save?" deleted
  // another instance's automatic save; 4: an open of a damaged project deleted its
  // automatic save first; 4: "No" after opening a damaged project's automatic save deleted
  // it, a damaged default project left no project, a name ending in ".auto" was taken;
  // 10: the close's save inside an open deleted the automatic save the open loads, "No"
  // to loading another's deleted it
  if (s.isEmpty()) return {1, 2, 3, 4, 10, 34};
  std::vector<unsigned> ai;
  for (const QString& sPart : s.split(u',', Qt::SkipEmptyParts)) {
    const QStringList as = sPart.split(u'-');
    const unsigned iFrom = as[0].toUInt(), iTo = as.size() > 1 ? as[1].toUInt() : iFrom;
    for (unsigned i = iFrom; i <= iTo; ++i) ai.push_back(i);
  }
  return ai;
}

TEST(ProjStoreModel, TwoInstancesLoseNoChangeWithoutTheUsersSay) {
  xMainAppF();
  TRecordingSink xSink;
  const int iSteps = qEnvironmentVariableIsSet("TAV_PROJ_MODEL_STEPS")
                         ? qEnvironmentVariableIntValue("TAV_PROJ_MODEL_STEPS")
                         : 40;
  int iFailed = 0;
  for (const unsigned iSeed : aiSeedsF()) {
    std::string sFault;
    QStringList asSteps;
    {
      TWalk xWalk(iSeed, iSteps);
      sFault = xWalk.sRunF();
      asSteps = xWalk.asSteps;
    }  // its instances end
    if (sFault.empty()) continue;
    ++iFailed;
    ADD_FAILURE() << "seed " << iSeed << ": " << sFault << "\nsteps (TAV_PROJ_MODEL_SEEDS=" << iSeed
                  << "):\n  " << asSteps.join("\n  ").toStdString();
  }
  EXPECT_EQ(iFailed, 0);
  for (const QString& s : QDir(sDataDirF()).entryList(QDir::Files)) QFile::remove(sDataDirF() + s);
  QDir(sDataDirF() + "default.quelt").removeRecursively();
}

}  // namespace

#include "KqProjStoreModelTest.moc"
