// The catalogue cache over the sample catalogue: what the three queries load,
// the tolerant tool look-ups, the executable names, the sample texts and the
// classification of parameter samples, the group selection and filter.
#include <gtest/gtest.h>

#include "ConsoleTestSupport.h"
#include "KqExceptions.h"

namespace {

// Keeps the list's order, so comparing the result checks the sorting as well as the names.
QStringList xNamesF(const TListDataBrekkan& xL) {
  QStringList x;
  for (const auto& d : xL) x.append(d->sBrekkan);
  return x;
}

// Compares names exactly, case included. The reference points into the cache, so the cache must
// outlive it; an unknown name throws, as there is nothing to refer to.
const TArgument& xArgF(const TdmArgumentCache& c, const QString& sName) {
  for (const auto& a : c.xAc)
    if (a->sName == sName) return *a;
  throw std::runtime_error("no argument " + sName.toStdString());
}

TEST(ArgumentCache, LoadsToolsArgumentsAndGroups) {
  TSampleCatalogue s;
  const TdmArgumentCache& c = *s.xCache;
  ASSERT_EQ(c.xAc.size(), 20);
  for (qsizetype i = 0; i < c.xAc.size(); ++i) EXPECT_EQ(c.xAc.at(i)->iIdx, i);
  EXPECT_EQ(c.xAc.first()->sName, "compressed");  // name order
  // The orphan tool has no argument rows and is not listed.
  EXPECT_EQ(xNamesF(c.xDataBrekkan), (QStringList{"dunmere", "quistal", "quistor", "tool"}));
  EXPECT_FALSE(c.xDataBrekkan.fDataBrekkanF("orphan"));
  // quistal has "i" directly and through its module: two entries.
  const TDataBrekkan& q = *c.xDataBrekkan.xDataF("QUISTAL");
  EXPECT_EQ(std::count_if(q.xAol.begin(), q.xAol.end(), [](const TArgumentOfBrekkan& a) { return a.iArgumentId == 1; }), 2);
  EXPECT_TRUE(q.fIsModuleArgF(1));
  EXPECT_TRUE(q.fIsToolArgF(1));
  const TDataBrekkan& r = *c.xDataBrekkan.xDataF("quistor");
  EXPECT_FALSE(r.fHasArgumentIdF(1));
  EXPECT_FALSE(r.fIsModuleArgF(2));
  QStringList xSl;
  c.xDataBrekkan.BrekkanOfArgumentIdP(1, xSl);
  // quistal holds argument 1 twice, yet it is listed once.
  EXPECT_EQ(xSl, (QStringList{"dunmere", "quistal", "tool"}));
  EXPECT_TRUE(c.xDataBrekkan.fIsModuleArgF(4));
  EXPECT_FALSE(c.xDataBrekkan.fIsToolArgF(4));
  // Groups in name order; an argument in two groups, one in none.
  ASSERT_EQ(c.xAg.size(), 3);
  EXPECT_EQ(c.xAg.at(0).sAGroup, "io");
  EXPECT_EQ(c.xAg.at(1).sAGroup, "filter");
  EXPECT_EQ(c.xAg.at(2).sAGroup, "tool");
  EXPECT_EQ(xArgF(c, "keep_class").xSlAGroup, (QStringList{"filter", "tool"}));
  // No group is an absent optional, not an empty list.
  EXPECT_FALSE(xArgF(c, "v").xSlAGroup.has_value());
  try {
    c.xDataBrekkan.xDataF("nosuch");
    // Reached only if the look-up of an unknown tool returns instead of throwing.
    ADD_FAILURE();
  } catch (const EOwnUnexpected& e) {
    EXPECT_EQ(e.Message(), "tool not found: nosuch");
  }
}

TEST(ArgumentCache, ToolLookUpAndExecutableNames) {
  TSampleCatalogue s;
  TListDataBrekkan& l = s.xCache->xDataBrekkan;
  // Folder, ".exe", "64" and following arguments are ignored, and so is case. A backslash path
  // among the arguments finds nothing, nor does the mere beginning of a name.
  const struct {
    const char* sWord;
    const char* sFound;  // empty: nothing
  } axLookUp[] = {{"tool64.EXE", "tool"},       {"c:\\x\\Tool.exe", "tool"}, {"tool -i a.laz", "tool"},
                  {"/opt/brekkans/quistal64", "quistal"}, {"", ""},      {"tool -i c:\\d\\a.las", ""},
                  {"orphan", ""},                {"quist", ""}};
  for (const auto& c : axLookUp) {
    TDataBrekkanPtr x;
    EXPECT_EQ(l.fDataF(c.sWord, x), *c.sFound != 0) << c.sWord;
    if (*c.sFound) {
      EXPECT_EQ(x->sBrekkan, c.sFound) << c.sWord;
    }
  }
  // A known tool gets the name of a build it has: "tool" becomes "tool64" with only f64 set,
  // "tool64" becomes "tool" with only f32 set. With both, "tool64" stays and "tool.exe" becomes
  // "tool64". An unknown name loses only its ".exe".
  const struct {
    bool f32, f64;
    const char *sIn, *sOut;
  } axFix[] = {{false, true, "tool", "tool64"},   {true, false, "tool64", "tool"}, {true, true, "tool64", "tool64"},
               {false, false, "tool.exe", "tool"}, {true, true, "tool.exe", "tool64"}, {true, false, "other64", "other64"},
               {true, true, "other.exe", "other"}};
  // A reference to the entry in the list, so the flags set for each case are those Brekkan3264FixP
  // works with.
  TDataBrekkan& t = *l.xDataF("tool");
  for (const auto& c : axFix) {
    t.fHas32 = c.f32;
    t.fHas64 = c.f64;
    QString s = c.sIn;
    l.Brekkan3264FixP(s);
    EXPECT_EQ(s, c.sOut) << c.sIn << " 32=" << c.f32 << " 64=" << c.f64;
  }
}

TEST(ArgumentCache, SampleClassification) {
  // Particular values win over the ranges around them: 200 is pdtInt255, but 235 is pdtColorU8 and
  // 30 is pdtScanangle30. The sample keeps its text while the number is parsed, so "1,000.5" gives
  // 1000.5; text gives 0. A file name is cut to its extension, a path stays whole, and "space"
  // counts only in lower case.
  const struct {
    const char* sVal;
    TParamDataType e;
    const char* sSample;
    double d;
  } axCases[] = {
      {"6", pdtClass, "6", 6},        {"7", pdtInt7, "7", 7},          {"-3", pdtInt7, "-3", -3},
      {"12", pdtInt15, "12", 12},     {"235", pdtColorU8, "235", 235}, {"200", pdtInt255, "200", 200},
      {"256", pdtColorU16, "256", 256}, {"4326", pdtEpsg, "4326", 4326}, {"65535", pdtIntOther, "65535", 65535},
      {"1000000", pdtIntOther, "1000000", 1e6}, {"30", pdtScanangle30, "30", 30}, {"12756", pdtGpsTime, "12756", 12756},
      {"0.5", pdtFloat0to1, "0.5", 0.5}, {"1.4", pdtLasVersion, "1.4", 1.4}, {"2.5", pdtFloatSmall, "2.5", 2.5},
      {"-2.5", pdtFloatSmall, "-2.5", -2.5}, {"50.5", pdtFloatMed, "50.5", 50.5}, {"1,000.5", pdtFloatAll, "1,000.5", 1000.5},
      {"xyzc", pdtParse, "xyzc", 0},   {"space", pdtSeparator, "space", 0}, {"Space", pdtString, "Space", 0},
      {"CO_S", pdtCrsStatePlan, "CO_S", 0}, {"32U", pdtCrsUtm, "32U", 0}, {"230 2025", pdtFileCreationDate, "230 2025", 0},
      {"out.laz", pdtFile, "laz", 0},  {"a.b", pdtString, "a.b", 0},    {"c:\\data", pdtFile, "c:\\data", 0},
      {"/data/out", pdtFile, "/data/out", 0}, {"", pdtUnknown, "", 0},
  };
  for (const auto& c : axCases) {
    // A fresh object for each case, because InitP can keep a type set earlier, as the switch below
    // shows.
    TArgumentParamInfo x;
    x.InitP(c.sVal);
    EXPECT_EQ(x.ePdt, c.e) << c.sVal;
    EXPECT_EQ(x.sSample, c.sSample) << c.sVal;
    EXPECT_DOUBLE_EQ(x.dSample, c.d) << c.sVal;
  }
  // A switch keeps its type for a sample word and loses it without one.
  TArgumentParamInfo x;
  x.InitByDescP("0/1 compress");
  x.InitP("1");
  EXPECT_EQ(x.ePdt, pdtBool);
  x.InitP("");
  EXPECT_EQ(x.ePdt, pdtUnknown);
}

TEST(ArgumentCache, SampleTextsAndParameterInfo) {
  // A stored sample wins over the description. Without one, bracketed words are taken in order up
  // to the parameter count, and an unclosed bracket is closed. With no brackets, letters of the
  // description stand in: "no brackets" with two parameters gives "[n] [o]".
  const struct {
    const char *sSample, *sDesc;
    int iCount;
    const char* sOut;
  } axCases[] = {{"5", "anything [x]", 1, "5"},
                 {"", "keep [class] and [class2]", 2, "[class] [class2]"},
                 {"", "keep [class] or [CLASS] then [", 1, "[class]"},
                 {"", "no brackets", 2, "[n] [o]"},
                 {"", "unclosed [part", 1, "[part]"},
                 {"", "no parameters", 0, ""}};
  for (const auto& c : axCases) {
    TArgument a;
    a.sParamSample = c.sSample;
    a.sDesc = c.sDesc;
    a.iParamCount = c.iCount;
    EXPECT_EQ(a.sSampleF(), c.sOut) << c.sDesc;
  }
  TSampleCatalogue s;
  const TArgument& xComp = xArgF(*s.xCache, "compressed");
  EXPECT_EQ(xComp.xArgumentParamInfoF(0).ePdt, pdtBool);
  EXPECT_EQ(xComp.sTextF(), "-compressed 1");
  const TArgument& xDrop = xArgF(*s.xCache, "drop_class");
  EXPECT_EQ(xDrop.sTextF(), "-drop_class [class] [class2]");
  TArgumentParamInfo xApi;
  EXPECT_TRUE(xDrop.fArgumentParamInfoF(1, xApi));
  EXPECT_EQ(xApi.ePdt, pdtString);
  EXPECT_EQ(xApi.sSample, "[class2]");
  // Indexes start at 0, so the two parameters of drop_class end at 1. This form reports a bad
  // index by its result, the one below by answering pdtUnknown.
  EXPECT_FALSE(xDrop.fArgumentParamInfoF(2, xApi));
  EXPECT_EQ(xDrop.xArgumentParamInfoF(-1).ePdt, pdtUnknown);
  EXPECT_EQ(xArgF(*s.xCache, "o").xArgumentParamInfoF(0).sSample, "laz");
}

TEST(ArgumentCache, GroupSelectionAndFilter) {
  // Each test builds its own catalogue, so groups and flags changed here do not reach the others.
  TSampleCatalogue s;
  TListArgument& l = s.xCache->xAc;
  l.FilterP("");
  // With no group chosen and no text, every argument is selected.
  EXPECT_EQ(l.CntSel(), 20);
  l.AGroupAddP("FILTER");
  l.AGroupAddP("filter");
  // Group names ignore case, so the second add changes nothing.
  EXPECT_EQ(l.AGroupCntSel(), 1);
  l.FilterP("");
  EXPECT_EQ(l.CntSel(), 3);  // keep_class, drop_class, keep_random_fraction; v has no group
  // Text and groups both have to match: of the three arguments in the group, one is left.
  l.FilterP("random");
  QStringList xSel;
  l.IterateSelP([&](const TArgument& a) { xSel.append(a.sName); });
  EXPECT_EQ(xSel, QStringList{"keep_random_fraction"});
  l.AGroupAllP(s.xCache->xAg);
  l.FilterP("VERBOSE");
  // The text is also sought outside the name, as neither "v" nor "vv" contains it. Choosing all
  // groups still drops arguments without a group; choosing none lifts that limit, so both are
  // found below.
  EXPECT_EQ(l.CntSel(), 1);  // vv is in "tool", v in no group
  l.AGroupNoneP();
  l.FilterP("verbose output");
  EXPECT_EQ(l.CntSel(), 2);
  l.AGroupAddP("io");
  l.AGroupDelP("IO");
  EXPECT_EQ(l.AGroupCntSel(), 0);
  // The selection survives a refresh and marks the groups.
  l.AGroupAddP("tool");
  s.xCache->RefreshFullP();
  // Groups are marked by position: 2 is "tool", 0 is "io".
  EXPECT_TRUE(s.xCache->xAg.at(2).fSel);
  EXPECT_FALSE(s.xCache->xAg.at(0).fSel);
  // by name: compressed, cores, drop_class, ellipsoid, epsg, i, keep_class,
  // keep_random_fraction, then nc, whose id is 20
  EXPECT_EQ(l.iIdxOfIdF(20), 8);
  EXPECT_EQ(l.at(8)->sName, "nc");
  // An id is not a position, and an unknown id answers -1, which must be checked before it is used
  // as an index.
  EXPECT_EQ(l.iIdxOfIdF(999), -1);
}

}  // namespace
