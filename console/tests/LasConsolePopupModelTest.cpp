// The input assistant's list without widgets over the sample catalogue: the
// line start, ranking and its ties, value lists by parameter type, the
// history, the sample, files and folders, the filter and the committed text.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "ConsoleTestSupport.h"
#include "DataUser.h"
#include "KqConsoleWrap.h"
#include "LasBase.h"
#include "LasColorMap.h"
#include "LasConsolePopupModel.h"
#include "ListLri.h"

namespace {

// Editor lines over the sample catalogue and an assistant model for them.
struct TAssist {
  TSampleCatalogue xCat;
  TLriStringLines xLines;
  TListLri xList{&xLines, xCat.xCache.get()};
  TLcpModel xModel;
  TAssist() { xModel.xCtx.xCache = xCat.xCache.get(); }
  // Prepares the model for the caret at the end of line 0 holding sLine.
  bool fPrepareAtEndF(const QString& sLine) {
    xLines.xSl = {sLine};
    xList.MatchFullP();
    return fPrepareF(xTokenF(int(sLine.size())));
  }
  TLriToken xTokenF(int iX) {
    TLasRunItem* x = nullptr;
    if (!xList.fLasRunItemOfLineF(0, x)) {
      TLriToken t;
      t.InitP(nullptr);
      t.iCx = iX;
      t.iCy = 0;
      return t;
    }
    return x->xLriTokenF(iX, 0);
  }
  bool fPrepareF(const TLriToken& t) { return xModel.fPrepareF(t, int(xLines.xSl.value(0).size()) - t.iCx); }
  QStringList xTextsF() const {
    QStringList xSl;
    for (int i = 0; i < xModel.iUsedCountF(); ++i) xSl.append(xModel.xUsedF(i)->sText);
    return xSl;
  }
  int iIndexOfF(const QString& s) const { return int(xTextsF().indexOf(s)); }
};

// A user database with its seed maps behind the colour-map frame.
struct TUserMaps {
  testkit::TempDir xDir;
  QString sFile = QString::fromStdString((xDir / "tavenor.db3").string());
  std::unique_ptr<TdmUser> xDm;
  TUserMaps() {
    TdmUser::xDbFileF = [this] { return sFile; };
    xDm = std::make_unique<TdmUser>();
    bool fUp = false;
    const auto xProc = TKqNotifier<bool>::xProcF([&fUp](const bool& f) { fUp = f; });
    xDm->xNoti->AddP(xProc);
    QDeadlineTimer xDeadline(20000);
    while (!fUp && !xDeadline.hasExpired()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      QThread::msleep(1);
    }
    xDm->xNoti->RemoveP(xProc);
    TfrLasColorMap::xDmF = [this] { return xDm.get(); };
  }
  ~TUserMaps() {
    TfrLasColorMap::InstFreeP();
    TfrLasColorMap::xDmF = nullptr;
    TdmUser::xDbFileF = nullptr;
  }
};

TEST(LasConsolePopupModel, LineStartOffersToolsShellWordsAndCommentMarkers) {
  TAssist x;
  ASSERT_TRUE(x.fPrepareF(x.xTokenF(0)));  // empty editor
  const QStringList xSl = x.xTextsF();
  ASSERT_EQ(xSl.size(), 30) << xSl.join(u' ').toStdString();
  int iTools = 0, iCommands = 0, iMarkers = 0;
  for (int i = 0; i < x.xModel.xCpList.size(); ++i) {
    const TCpListItem* e = x.xModel.xCpList.at(i);
    iTools += e->eClit == clitBrekkan;
    iCommands += e->eClit == clitCommand;
    iMarkers += e->eClit == clitInternal;
    EXPECT_FALSE(e->sDesc.isEmpty()) << e->sText.toStdString();
  }
  EXPECT_EQ(iTools, 4);
  EXPECT_EQ(iCommands, 22);
  EXPECT_EQ(iMarkers, 4);
  QStringList xWords;
  for (const auto& w : xShellWordsF()) xWords.append(QString::fromLatin1(w.sWord));
  EXPECT_EQ(xWords.join(u' '), "cd cp date rm echo diff grep find mkdir mv read rmdir set cat ls pwd touch head tail wc "
                               "sleep export");
  // Unranked: by name; the description of a reused word is the shell table's.
  EXPECT_EQ(xSl.first(), "#");
  EXPECT_EQ(x.xModel.xCpList.at(x.iIndexOfF("cp"))->sDesc, TMsDosInfo::sMsDosCmdDescF(mdcCopy));
  EXPECT_EQ(x.xModel.xCpList.at(x.iIndexOfF("ls"))->sDesc, "Listet den Inhalt eines Verzeichnisses");
}

TEST(LasConsolePopupModel, RankingByTheTypedWordAndTies) {
  TAssist x;
  ASSERT_TRUE(x.fPrepareAtEndF("quist"));
  const TListCp& xl = x.xModel.xCpList;
  ASSERT_EQ(xl.size(), 30);
  EXPECT_EQ(xl.at(0)->sText, "quistal");
  EXPECT_EQ(xl.at(1)->sText, "quistor");
  for (int i = 0; i < xl.size(); ++i) EXPECT_EQ(xl.at(i)->iOrder, i < 2 ? 1 : 999) << xl.at(i)->sText.toStdString();
  EXPECT_EQ(xl.at(0)->iSelStart, 0);
  EXPECT_EQ(xl.at(0)->iSelEnd, 5);
  EXPECT_EQ(xl.at(2)->sText, "#");  // the rest by name

  // Exact, inner and caret-limited matches; ties: list < history < sample, then name.
  TListCp xOwn;
  const struct {
    const char* sText;
    const char* sWord;
    int iPos;
    int iOrder, iSelStart, iSelEnd;
  } axCases[] = {{"keep_class", "keep_class", 0, 0, 0, 10},
                 {"drop_class", "class", 0, 6, 5, 10},
                 {"drop_class", "dropx", 4, 1, 0, 4},
                 {"drop_class", "dropx", 0, 999, -1, 0},
                 {"Keep", "keep", 0, 999, -1, 0}};
  for (const auto& c : axCases) {
    TCpListItem* e = xOwn.xAddF(clisList, clitArgument, c.sText, {});
    e->OrderByWordP(c.sWord, c.iPos);
    EXPECT_EQ(e->iOrder, c.iOrder) << c.sText << " / " << c.sWord;
    EXPECT_EQ(e->iSelStart, c.iSelStart) << c.sText << " / " << c.sWord;
    EXPECT_EQ(e->iSelEnd, c.iSelEnd) << c.sText << " / " << c.sWord;
  }
  TListCp xTies;
  xTies.xAddF(clisSample, clitParameter, "a", {});
  xTies.xAddF(clisHistory, clitParameter, "b", {});
  xTies.xAddF(clisList, clitParameter, "C", {});
  xTies.xAddF(clisList, clitParameter, "a", {});
  xTies.SortP();
  QStringList xOrder;
  for (int i = 0; i < xTies.size(); ++i) xOrder.append(xTies.at(i)->sText + QString::number(xTies.at(i)->eClis));
  EXPECT_EQ(xOrder.join(u' '), "a0 C0 b1 a2");
}

TEST(LasConsolePopupModel, ValueListsByParameterType) {
  TAssist x;
  TUserMaps xMaps;
  x.xModel.xCtx.xCmlClass = TfrLasColorMap::xInstF()->xCmlByNameF(QStringLiteral("PointClass"));
  auto valuesF = [&x](const QString& sLine, TParamDataType ePdt, int iCores) {
    x.xLines.xSl = {sLine};
    x.xList.MatchFullP();
    TLriToken t = x.xTokenF(int(sLine.size()));
    EXPECT_EQ(t.eLtt, lttParameter) << sLine.toStdString();
    if (ePdt != pdtUnknown) t.xApi.ePdt = ePdt;
    x.xModel.xCtx.iProcessorCount = iCores;
    x.fPrepareF(t);
    return x.xTextsF().join(u' ');
  };
  EXPECT_EQ(valuesF("dunmere -keep_class ", pdtInt7, 1), "0 1 2 3 4 5 6");
  EXPECT_EQ(valuesF("dunmere -keep_random_fraction ", pdtUnknown, 1),
            "0.0 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 1.0");
  // One processor: nothing from the range, so the sample is offered.
  EXPECT_EQ(valuesF("quistal -cores ", pdtUnknown, 1), "32");
  EXPECT_EQ(x.xModel.xCpList.at(0)->eClis, clisSample);
  EXPECT_EQ(valuesF("quistal -cores ", pdtUnknown, 7), "1 4");
  EXPECT_EQ(valuesF("quistal -cores ", pdtColorU16, 1).count(u' ') + 1, 16);  // 0 .. 61440
  const QString sClasses = valuesF("dunmere -keep_class ", pdtUnknown, 1);
  EXPECT_EQ(sClasses.count(u' ') + 1, 22) << sClasses.toStdString();
  EXPECT_EQ(x.xModel.xCpList.at(x.iIndexOfF("2"))->sDesc, "Ground");
  EXPECT_EQ(valuesF("quistor -ellipsoid ", pdtUnknown, 1).count(u' ') + 1, 24);
  EXPECT_EQ(x.xModel.xCpList.at(x.iIndexOfF("23"))->sDesc, "WGS-84");
  EXPECT_EQ(valuesF("quistor -point_size ", pdtUnknown, 1).count(u' ') + 1, 11);
  EXPECT_EQ(x.xModel.xCpList.at(x.iIndexOfF("36"))->sDesc, "Point format 7 LAS 1.4");
  EXPECT_EQ(valuesF("dunmere -sep ", pdtUnknown, 1), "colon comma dot hyphen semicolon space tab");
  EXPECT_EQ(x.xModel.xCpList.at(x.iIndexOfF("tab"))->sDesc, "use [<t>] as separator");
  EXPECT_EQ(valuesF("quistor -utm ", pdtUnknown, 1).count(u' ') + 1, 10);
  EXPECT_EQ(valuesF("quistor -sp83 ", pdtUnknown, 1).count(u' ') + 1, 67);
  EXPECT_EQ(x.xModel.xCpList.at(x.iIndexOfF("CO_S"))->sDesc, "Colorado_South");
  EXPECT_EQ(valuesF("dunmere -parse ", pdtUnknown, 1).count(u' ') + 1, 47);  // x and X both stay
  EXPECT_EQ(valuesF("quistal -epsg ", pdtUnknown, 1).count(u' ') + 1, 13);
  EXPECT_EQ(valuesF("quistal -compressed ", pdtUnknown, 1), "0 1");
  // A word after the caret ranks the values: "0.5" exactly first.
  EXPECT_EQ(valuesF("dunmere -keep_random_fraction 0.5", pdtUnknown, 1).section(u' ', 0, 1), "0.5 0.0");
}

TEST(LasConsolePopupModel, HistoryPromotesAndAddsThenTheSample) {
  TAssist x;
  x.xModel.xCtx.fHistUpdateDone = true;
  QStringList xMany;
  for (int i = 0; i < 40; ++i) xMany.append(QStringLiteral("v%1").arg(i));
  x.xModel.xCtx.xSlArgHist = {QStringLiteral("keep_class1=9"), QStringLiteral("KEEP_random_fraction0=0.5;;0.25;0.5"),
                              QStringLiteral("timeout0=") + xMany.join(u';')};
  ASSERT_TRUE(x.fPrepareAtEndF("dunmere -keep_random_fraction "));
  const TListCp& xl = x.xModel.xCpList;
  EXPECT_EQ(xl.size(), 12);  // eleven values and "0.25"
  for (int i = 0; i < xl.size(); ++i) {
    const bool fHist = xl.at(i)->sText == "0.5" || xl.at(i)->sText == "0.25";
    EXPECT_EQ(xl.at(i)->eClis, fHist ? clisHistory : clisList) << xl.at(i)->sText.toStdString();
  }
  EXPECT_EQ(xl.at(x.iIndexOfF("0.25"))->sDesc, "kürzlich benutzer Parameter");
  // At most 21 values are added.
  x.xLines.xSl = {"tool -timeout "};
  x.xList.MatchFullP();
  TLriToken t = x.xTokenF(14);
  t.xApi.ePdt = pdtString;
  x.fPrepareF(t);
  EXPECT_EQ(xl.size(), 21);
  // Before the history is loaded nothing of it is offered.
  x.xModel.xCtx.fHistUpdateDone = false;
  x.fPrepareF(t);
  EXPECT_EQ(x.xTextsF(), QStringList{"60"});
  EXPECT_EQ(xl.at(0)->sDesc, "  Beispielwert");
  EXPECT_EQ(xl.at(0)->eClis, clisSample);
  // Neither a list, nor history, nor a sample: nothing to offer.
  t.xApi.sSample.clear();
  EXPECT_FALSE(x.fPrepareF(t));
}

TEST(LasConsolePopupModel, FilterSearchesTextAndDescription) {
  TAssist x;
  ASSERT_TRUE(x.fPrepareAtEndF("quistor -sp83 "));
  const int iAll = x.xModel.iUsedCountF();
  EXPECT_TRUE(x.xModel.fFilterSetF(QStringLiteral(" Tex ")));
  EXPECT_EQ(x.xModel.sFilter, "tex");
  EXPECT_EQ(x.xTextsF().join(u' '), "TX_C TX_N TX_NC TX_S TX_SC");
  const TCpListItem* e = x.xModel.xUsedF(0);
  EXPECT_EQ(e->iTextFilterStart, -1);
  EXPECT_EQ(e->iDescFilterStart, 0);
  EXPECT_EQ(e->iDescFilterEnd, 3);
  // Upper-case texts are found by the lower-case filter.
  EXPECT_TRUE(x.xModel.fFilterSetF(QStringLiteral("co_")));
  EXPECT_EQ(x.xTextsF().join(u' '), "CO_C CO_N CO_S");
  EXPECT_EQ(x.xModel.xUsedF(0)->iTextFilterStart, 0);
  // No hit: the whole list stays shown.
  EXPECT_FALSE(x.xModel.fFilterSetF(QStringLiteral("zzz")));
  EXPECT_EQ(x.xModel.iUsedCountF(), iAll);
  EXPECT_TRUE(x.xModel.fFilterSetF(QString()));
  EXPECT_EQ(x.xModel.iUsedCountF(), iAll);
}

TEST(LasConsolePopupModel, CommittedTexts) {
  TAssist x;
  x.xCat.xCache->xDataBrekkan.xDataF(QStringLiteral("dunmere"))->fHas64 = true;
  testkit::TempDir xDir;
  const QString sDir = QString::fromStdString(xDir.path().string());
  QDir(sDir).mkpath(QStringLiteral("data/survey"));
  QDir(sDir).mkpath(QStringLiteral("data/summer"));
  for (const char* s : {"data/sub.laz", "data/sun.txt"}) {
    QFile f(sDir + u'/' + QLatin1String(s));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  x.xModel.xCtx.sDirectory = sDir + u'/';
  auto commitF = [&x](const QString& sLine, const QString& sEntry, bool fCancel = false) {
    EXPECT_TRUE(x.fPrepareAtEndF(sLine)) << sLine.toStdString();
    return x.xModel.sResultF(x.iIndexOfF(sEntry), fCancel);
  };
  EXPECT_EQ(commitF("dunmere -keep", "keep_class"), "-keep_class");
  EXPECT_EQ(commitF("dunm", "dunmere"), "dunmere64");
  EXPECT_EQ(commitF("quist", "quistal"), "quistal");
  // After the program word a command's entry names it and takes nothing.
  EXPECT_EQ(commitF("ls", "ls"), "ls");
  EXPECT_EQ(commitF("ls -l", "ls"), "");
  EXPECT_EQ(commitF("cd /tmp", "cd"), "");
  // A shell line's program is the word after "!C": the line start's entries
  // there, its entry after it, and "!C" never replaces a word.
  EXPECT_EQ(commitF("!C quist", "quistal"), "quistal");
  EXPECT_EQ(commitF("!C printf '[%s]' \"a", "printf"), "");
  EXPECT_EQ(x.xTextsF(), QStringList{"printf"});
  EXPECT_EQ(commitF("quistal -epsg 43", "4326"), "4326");
  EXPECT_EQ(commitF("quistal -epsg 43", "4326", true), "");
  EXPECT_EQ(x.xModel.sResultF(-1, false), "");
  // Folders: the word walks back to the folder it names ("/data/su" to
  // "/data/"); files by the sample's extension kind.
  const QString sAbs = QStringLiteral("dunmere -o ") + sDir + QStringLiteral("/data/su");
  EXPECT_EQ(commitF(sAbs, "survey"), sDir + "/data/survey/");
  EXPECT_EQ(x.xTextsF().join(u' '), "sub.laz summer survey");
  EXPECT_EQ(x.xModel.xCpList.at(0)->iOrder, 1);  // ranked by the part after the last "/"
  EXPECT_EQ(commitF(sAbs, "sub.laz"), sDir + "/data/sub.laz");
  EXPECT_EQ(commitF("dunmere -o data/su", "summer"), "data/summer/");
  // Without "/" the file list's files are offered.
  TFileData xFd;
  xFd.sFn = QStringLiteral("in.laz");
  x.xModel.xCtx.xIterateFiles = [&xFd](const std::function<void(const TFileData&)>& xProc) {
    xProc(xFd);
    TFileData xTxt;
    xTxt.sFn = QStringLiteral("notes.txt");
    xProc(xTxt);
  };
  EXPECT_EQ(commitF("dunmere -o i", "in.laz"), "in.laz");
  EXPECT_EQ(x.xTextsF(), QStringList{"in.laz"});
}

TEST(LasConsolePopupModel, ArgumentsOfTheToolAndCommandEntries) {
  TAssist x;
  ASSERT_TRUE(x.fPrepareAtEndF("quistal -"));
  EXPECT_TRUE(x.xModel.fToolArgumentsOnlyVisible);
  // "i" once, although the tool has it directly and through its module.
  EXPECT_EQ(x.xTextsF().join(u' '), "compressed cores epsg i nc set_version v vv");
  x.xModel.fToolArgumentsOnly = true;
  x.xModel.CpListUpdateP();
  EXPECT_EQ(x.xTextsF().join(u' '), "compressed cores epsg nc set_version vv");
  // The hint: the token's description, the entry's in front when it goes there.
  const TCpListItem* e = x.xModel.xCpList.at(0);
  EXPECT_EQ(x.xModel.sHintF(e, false), "quistal: reports the contents of point files.");
  EXPECT_EQ(x.xModel.sHintF(e, true), "# write compressed output [0/1 compress]\rquistal: reports the contents of point files.");
  // A command's own entry; an internal command with the token's description.
  ASSERT_TRUE(x.fPrepareAtEndF("grep -n x"));
  EXPECT_EQ(x.xTextsF(), QStringList{"grep"});
  EXPECT_EQ(x.xModel.xCpList.at(0)->sDesc, TMsDosInfo::sMsDosCmdDescF(mdcFindstr));
  ASSERT_TRUE(x.fPrepareAtEndF("set A=1"));
  EXPECT_EQ(x.xTextsF(), QStringList{"set"});
  EXPECT_EQ(x.xModel.xCpList.at(0)->eClit, clitInternal);
  // An unknown tool word after the start is a command; a comment offers nothing.
  EXPECT_FALSE(x.fPrepareAtEndF("# note x"));
}

}  // namespace
