/*
 * Builds the entries that may replace the token at the caret, ranks them against the typed word,
 * narrows them by a filter and turns the chosen one into command text. TLcpModel::fPrepareF stores
 * the token, and CpListUpdateP fills xCpList according to the token's place in the command, then
 * ranks and sorts it. fFilterSetF collects pointers to the matching entries in xCpListFilter, so
 * that list is valid only until xCpList is cleared. Row numbers passed to sResultF, fEnterTakesF
 * and fTabTakesF go through xUsedF, which picks the filtered or the full list. These calls read
 * the stored token again, so its run item must outlive them.
 */
#include "LasConsolePopupModel.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <cmath>

#include "DataArgumentCache.h"
#include "KqConsoleWrap.h"
#include "KqFormat.h"
#include "KqIOUtils.h"
#include "KqStrings.h"
#include "KqVclGr32.h"
#include "LasBase.h"
#include "ListLri.h"
#include "dprocess.h"

namespace {

// Rank of an entry that does not match the word. A match at position p ranks p + 1, so this value
// has to stay above ordinary match positions to sort last.
constexpr int iOrderNone = 999;
// Limits for one history line: HistoryAddF stops after 21 new entries or 100 values looked at,
// whichever comes first. Values already listed count only towards the second limit.
constexpr int iHistAddMax = 21;
constexpr int iHistTakeMax = 100;
constexpr int iRangeMax = 100;

// The literals here hold umlauts, so they are read as UTF-8. The word table calls this inside
// lambdas, so a description is translated when it is asked for and not once at start-up.
QString sTrF(const char* s) {
  return sTranslateF(QString::fromUtf8(s));
}

// The words a Linux shell user types most, in the order offered.
const std::vector<TShellWord> axShellWords = {
    {"cd", [] { return TMsDosInfo::sMsDosCmdDescF(mdcCd); }},
    {"cp", [] { return TMsDosInfo::sMsDosCmdDescF(mdcCopy); }},
    {"date", [] { return TMsDosInfo::sMsDosCmdDescF(mdcDate); }},
    {"rm", [] { return TMsDosInfo::sMsDosCmdDescF(mdcDel); }},
    {"echo", [] { return TMsDosInfo::sMsDosCmdDescF(mdcEcho); }},
    {"diff", [] { return TMsDosInfo::sMsDosCmdDescF(mdcFc); }},
    {"grep", [] { return TMsDosInfo::sMsDosCmdDescF(mdcFindstr); }},
    {"find", [] { return sTrF("Sucht Dateien in einem Verzeichnisbaum"); }},
    {"mkdir", [] { return TMsDosInfo::sMsDosCmdDescF(mdcMkdir); }},
    {"mv", [] { return TMsDosInfo::sMsDosCmdDescF(mdcMove); }},
    {"read", [] { return TMsDosInfo::sMsDosCmdDescF(mdcPause); }},
    {"rmdir", [] { return TMsDosInfo::sMsDosCmdDescF(mdcRmdir); }},
    {"set", [] { return TMsDosInfo::sMsDosCmdDescF(mdcSet); }},
    {"cat", [] { return TMsDosInfo::sMsDosCmdDescF(mdcType); }},
    {"ls", [] { return sTrF("Listet den Inhalt eines Verzeichnisses"); }},
    {"pwd", [] { return sTrF("Gibt das aktuelle Verzeichnis aus"); }},
    {"touch", [] { return sTrF("Legt eine Datei an oder setzt ihre Zeit"); }},
    {"head", [] { return sTrF("Gibt den Anfang einer Datei aus"); }},
    {"tail", [] { return sTrF("Gibt das Ende einer Datei aus"); }},
    {"wc", [] { return sTrF("Zählt Zeilen, Wörter und Bytes"); }},
    {"sleep", [] { return sTrF("Wartet eine Anzahl Sekunden"); }},
    {"export", [] { return sTrF("Setzt eine Umgebungsvariable"); }},
};

const char* const asCommentMarkers[] = {"#", "rem", "::", "//"};

// One offer of a fixed table: sText is what goes into the command, sDesc is only shown.
struct TTableEntry {
  const char* sText;
  const char* sDesc;
};

const TTableEntry axEllipsoids[] = {
    {"1", "Airy"},          {"2", "Australian National"}, {"3", "Bessel 1841"},
    {"4", "Bessel 1841 (Namibia)"}, {"5", "Clarke 1866"}, {"6", "Clarke 1880"},
    {"7", "Everest 1830"},  {"8", "Fischer 1960 (Mercury)"}, {"9", "Fischer 1968"},
    {"10", "GRS 1967"},     {"11", "GRS 1980"},           {"12", "Helmert 1906"},
    {"13", "Hough"},        {"14", "International"},      {"15", "Krassovsky"},
    {"16", "Modified Airy"}, {"17", "Modified Everest"},  {"18", "Modified Fischer 1960"},
    {"19", "South American 1969"}, {"20", "WGS 60"},      {"21", "WGS 66"},
    {"22", "WGS-72"},       {"23", "WGS-84"},             {"24", "Indonesian National 1974"}};

const TTableEntry axEpsg[] = {{"4326", "WGS84"},
                              {"4258", "ETRS89"},
                              {"25832", "ETRS89 / UTM"},
                              {"31466", "Gauß - Krüger, DHDN"},
                              {"3857", "Web Mercator)"},
                              {"4269", "NAD83(North American Datum 1983)"},
                              {"32632", "WGS84 / UTM Zone 32 N"},
                              {"32633", "WGS84 / UTM Zone 33 N"},
                              {"27700", "OSGB 1936 / British National Grid"},
                              {"28992", "Amersfoort / RD New"},
                              {"2193", "NZGD2000 / New Zealand TM"},
                              {"2154", "RGF93 / Lambert - 93"},
                              {"5342", "POSGAR 2007"}};

// Point format k: record length and LAS version.
const std::pair<int, double> axPointFormats[] = {{20, 1.0}, {28, 1.0}, {26, 1.2}, {34, 1.2},
                                                 {57, 1.3}, {63, 1.3}, {30, 1.4}, {36, 1.4},
                                                 {38, 1.4}, {59, 1.4}, {67, 1.4}};

// Several letters occur in both cases with different meanings, so this table must be added with a
// case-sensitive duplicate check. Its descriptions go through sTrF, those of the ellipsoid and
// EPSG tables do not.
const TTableEntry axParseLetters[] = {
    {"x", "[x] coordinate"},
    {"y", "[y] coordinate"},
    {"z", "[z] coordinate"},
    {"X", "unscaled raw [X] value "},
    {"Y", "unscaled raw [Y] value"},
    {"Z", "unscaled raw [Z] value"},
    {"t", "gps [t]ime"},
    {"R", "RGB [R]ed channel"},
    {"G", "RGB [G]reen channel"},
    {"B", "RGB [B]lue channel"},
    {"I", "N[I]R channel of LAS 1.4 point type 8"},
    {"i", "[i]ntensity"},
    {"a", "scan [a]ngle"},
    {"n", "[n]umber of returns of that given pulse"},
    {"r", "number of [r]eturn"},
    {"h", "with[h]eld flag"},
    {"k", "[k]eypoint flag"},
    {"g", "synthetic fla[g]"},
    {"o", "[o]verlap flag of LAS 1.4 point types 6, 7, 8"},
    {"l", "scanner channe[l] of LAS 1.4 point types 6, 7, 8"},
    {"c", "[c]lassification. If extended classes are used: Use o,l or I to force 1.4 format."},
    {"u", "[u]ser data"},
    {"p", "[p]oint source ID"},
    {"e", "[e]dge of flight line flag"},
    {"d", "[d]irection of scan flag"},
    {"0-9", "additional attributes described as extra bytes (0 through 9)"},
    {"(13)", "additional attributes described as extra bytes (10 and up)"},
    {"m", "point index, starting at 0"},
    {"M", "point index, starting at 1"},
    {"w", "[w]avepacket descriptor index"},
    {"W", "all wavepacket attributes"},
    {"_", "diff of unscaled raw integer X to prev point"},
    {"!", "diff of unscaled raw integer Y to prev point"},
    {"@", "diff of unscaled raw integer Z to prev point"},
    {"#", "diff of gps-time to prev point"},
    {"$", "R difference to the last point"},
    {"&", "the byte-wise R difference to the last point"},
    {"%", "the G difference to the last point"},
    {"*", "the byte-wise G difference to the last point"},
    {"^", "the B difference to the last point"},
    {"+", "the byte-wise B difference to the last point"},
    {"V", "the waveform data"},
    {"E", "extra string (-extra)"},
    {"(HSV)", "color in HSV model [0,360|100]. Converted from RGB."},
    {"(HSL)", "color in HSL model [0,360|100]. Converted from RGB."},
    {"(hsv)", "color in HSV model [0,1]. Converted from RGB."},
    {"(hsl)", "color in HSL model [0,1]. Converted from RGB."}};

// Here sDesc is the character itself, set into a translated sentence: "comma" is described as "use
// [,] as separator".
const TTableEntry axSeparators[] = {{"comma", ","}, {"space", " "}, {"semicolon", ";"}, {"tab", "<t>"},
                                    {"colon", ":"}, {"hyphen", "-"}, {"dot", "."}};

// One "key=description" per line, split at the first "=". The last line has no line break, since
// an empty line would become an entry without text.
const char* const sStatePlanes =
    "AK_10=Alaska_zone_10\nAR_N=Arkansas_North\nAR_S=Arkansas_South\nCA_I=California_1\nCA_II=California_2\n"
    "CA_III=California_3\nCA_IV=California_4\nCA_V=California_5\nCA_VI=California_6\nCO_N=Colorado_North\n"
    "CO_C=Colorado_Central\nCO_S=Colorado_South\nCT=Connecticut\nFL_N=Florida_North\nIA_N=Iowa_North\n"
    "IA_S=Iowa_South\nKS_N=Kansas_North\nKS_S=Kansas_South\nKY_N=Kentucky_North\nKY_S=Kentucky_South\n"
    "LA_N=Louisiana_North\nLA_S=Louisiana_South\nMD=Maryland\nMA_M=Massachusetts\nMA_I=Massachusetts_Is\n"
    "MI_N=Michigan_North\nMI_C=Michigan_Central\nMI_S=Michigan_South\nMN_N=Minnesota_North\n"
    "MN_C=Minnesota_Central\nMN_S=Minnesota_South\nMT=Montana\nNE=Nebraska\nNY_LI=New_York_Long_Is\n"
    "NC=North_Carolina\nND_N=North_Dakota_N\nND_S=North_Dakota_S\nOH_N=Ohio_North\nOH_S=Ohio_South\n"
    "OK_N=Oklahoma_North\nOK_S=Oklahoma_South\nOR_N=Oregon_North\nOR_S=Oregon_South\nPA_N=Pennsylvania_N\n"
    "PA_S=Pennsylvania_S\nPR=Puerto_Rico\nSC=South_Carolina\nSD_N=South_Dakota_N\nSD_S=South_Dakota_S\n"
    "TN=Tennessee\nTX_N=Texas_North\nTX_NC=Texas_North_Central\nTX_C=Texas_Central\n"
    "TX_SC=Texas_South_Central\nTX_S=Texas_South\nUT_N=Utah_North\nUT_C=Utah_Central\nUT_S=Utah_South\n"
    "VA_N=Virginia_North\nVA_S=Virginia_South\nWA_N=Washington_North\nWA_S=Washington_South\n"
    "WV_N=West_Virginia_N\nWV_S=West_Virginia_S\nWI_N=Wisconsin_North\nWI_C=Wisconsin_Central\n"
    "WI_S=Wisconsin_South";

const char* const sUtmZones =
    "32U=Central Europe\n33U=Eastern Central Europe\n32T=Southern Central Europe\n33T=Southeastern Europe\n"
    "15S=Midwestern United States\n16S=Central Eastern United States\n17S=Southeastern United States\n"
    "18S=East Coast United States\n30U=Great Britain and Western France\n31U=France, Belgium, Luxembourg";

// The part of a path word up to and including its last "/"; empty without one.
QString sPathPartF(const QString& sWord) {
  // "data/in" gives "data/", and a word that ends in "/" comes back whole.
  const qsizetype i = sWord.lastIndexOf(u'/');
  return i < 0 ? QString() : sWord.left(i + 1);
}

}  // namespace

const std::vector<TShellWord>& xShellWordsF() {
  return axShellWords;
}

// The word is lowered first, so "CP" finds "cp"; the words in the table must therefore be lower
// case. Words not in the table are looked up in TMsDosInfo.
QString sShellWordDescF(const QString& sWord) {
  const QString s = sWord.toLower();
  for (const auto& x : axShellWords)
    if (s == QLatin1String(x.sWord)) return x.xDescF();
  return TMsDosInfo::sDosCmdDescF(s);
}

// The selection end starts at the full text length. It stays so when no word was typed, because
// CpListUpdateP then skips the ranking.
TCpListItem::TCpListItem(TListCp* xList, TCpListItemSource eClis, TCpListItemType eClit, const QString& sText,
                         const QString& sDesc)
    : xList(xList), eClis(eClis), eClit(eClit), sText(sText), sDesc(sDesc), iSelEnd(int(sText.size())) {}

// File entries carry bare names, so only the last path part is compared: "data/in" becomes "in".
// Without a "/" lastIndexOf gives -1 and the whole word is kept.
QString TCpListItem::sWordForF(const QString& sRaw, TCpListItemType eClit) {
  if (eClit != clitFilename && eClit != clitDirectory) return sRaw;
  return sRaw.mid(sRaw.lastIndexOf(u'/') + 1);
}

void TCpListItem::OrderSetP(const TLriToken& xLt, int iPosInTokenIn) {
  // File names are compared as they are, without the quotes that keep them one word.
  const bool fFile = eClit == clitFilename || eClit == clitDirectory;
  OrderByWordP(sWordForF((fFile ? xLt.sContentUnquotedF() : xLt.sContentRawF()).trimmed(), eClit), iPosInTokenIn);
}

// Sets the rank and the part of the text to highlight: 0 for an equal text, p + 1 for a match at
// position p, iOrderNone otherwise. The comparison respects case. The word "las" in "blast" is
// found at 1, giving rank 2 and the selection 1 to 4.
void TCpListItem::OrderByWordP(const QString& sWord, int iPosInTokenIn) {
  iSelStart = -1;
  iSelEnd = 0;
  if (sText == sWord) {
    iOrder = 0;
    iSelStart = 0;
    iSelEnd = int(sText.size());
    return;
  }
  int iLen = int(sWord.size());
  qsizetype p = sWord.isEmpty() ? -1 : sText.indexOf(sWord);
  // If the whole word is not found, the part before the caret is tried. With "lasxy" and the caret
  // at 3, "las" matches "laszip" at 0, for rank 1. The caret may lie past the end of the word,
  // hence the minimum; a caret at or before the start skips this attempt.
  if (p < 0 && iPosInTokenIn > 0) {
    iLen = std::min(iPosInTokenIn, int(sWord.size()));
    p = iLen > 0 ? sText.indexOf(QStringView(sWord).left(iLen)) : -1;
  }
  if (p < 0) {
    iOrder = iOrderNone;
    return;
  }
  iOrder = int(p) + 1;
  iSelStart = int(p);
  iSelEnd = int(p) + iLen;
}

// The better match comes first, then the lower source value, then the text without regard to case.
// The order of the values in TCpListItemSource thus decides between equally good matches.
int TListCpSort::iCompareF(const TCpListItem& a, const TCpListItem& b) {
  if (a.iOrder != b.iOrder) return a.iOrder < b.iOrder ? -1 : 1;
  if (a.eClis != b.eClis) return a.eClis < b.eClis ? -1 : 1;
  return a.sText.compare(b.sText, Qt::CaseInsensitive);
}

// Frees the entries, so pointers from xAddF and those in xCpListFilter are dead afterwards. The
// width figures are reset with them because they are summed up anew for each list.
void TListCp::ClearP() {
  xItems.clear();
  iCol0TextWidthSum = iCol0TextWidthMax = 0;
}

// Entries are held by pointer, so the returned address stays good while the list grows or is
// sorted, until ClearP.
TCpListItem* TListCp::xAddF(TCpListItemSource eClis, TCpListItemType eClit, const QString& sText,
                            const QString& sDesc) {
  xItems.push_back(std::make_unique<TCpListItem>(this, eClis, eClit, sText, sDesc));
  return xItems.back().get();
}

// Only entries of the same source count as duplicates, and the first one keeps its description.
// The answer is false when nothing was added.
bool TListCp::fAddUniqueF(TCpListItemSource eClis, TCpListItemType eClit, const QString& sText,
                          const QString& sDesc, Qt::CaseSensitivity eCs) {
  for (const auto& x : xItems)
    if (x->eClis == eClis && x->sText.compare(sText, eCs) == 0) return false;
  xAddF(eClis, eClit, sText, sDesc);
  return true;
}

// A value that is already listed is not added again: its entry is marked as history, which can
// change its place among equal ranks, and the answer is false. The loop does not stop at the first
// hit, so spellings that differ in case alone are all marked.
bool TListCp::fItemHistAddF(const QString& sTxt) {
  if (sTxt.isEmpty()) return false;
  bool fFound = false;
  for (const auto& x : xItems)
    if (x->sText.compare(sTxt, Qt::CaseInsensitive) == 0) {
      x->eClis = clisHistory;
      fFound = true;
    }
  if (fFound) return false;
  xAddF(clisHistory, clitParameter, sTxt, sTrF("kürzlich benutzer Parameter"));
  return true;
}

// Stable, because the comparison treats "x" and "X" as equal: they keep the order in which they
// were added.
void TListCp::SortP() {
  std::stable_sort(xItems.begin(), xItems.end(),
                   [](const auto& a, const auto& b) { return TListCpSort::iCompareF(*a, *b) < 0; });
}

// Widths are counted in characters, not pixels.
void TListCp::WidthStatAddP(const QString& sText) {
  iCol0TextWidthMax = std::max(iCol0TextWidthMax, int(sText.size()));
  iCol0TextWidthSum += int(sText.size());
}

// Turns the sum into the average length, rounded up, so it may run only once per list. Lengths 3,
// 4 and 12 give (19 + 2) / 3 = 7; 7.7 rounds to 8, the maximum 12 is not below that, and 7 stays.
// Three entries of length 10 give an average of 10 and a limit of 11, so the result is -1: the
// entries are about equally long. An empty list gives 0 without dividing.
void TListCp::WidthSettleP() {
  iCol0TextWidthSum = xItems.empty() ? 0 : (iCol0TextWidthSum + size() - 1) / size();
  // round() to the even neighbour, as the drawing expects
  if (iCol0TextWidthMax < int(std::nearbyint(iCol0TextWidthSum * 1.1))) iCol0TextWidthSum = -1;
}

// The cache of the context wins over that of the list the token came from. Both may be missing, so
// callers must test for null.
const TdmArgumentCache* TLcpModel::xCacheF() const {
  if (xCtx.xCache) return xCtx.xCache;
  if (xLtCurrent.xLri && xLtCurrent.xLri->xList) return xLtCurrent.xLri->xList->xCache.data();
  return nullptr;
}

// Quotes are still in this text; file names are compared through sContentUnquotedF instead.
QString TLcpModel::sWordF() const {
  return xLtCurrent.sContentRawF().trimmed();
}

// A new token starts with all arguments shown again; the filter is reset in CpListUpdateP.
bool TLcpModel::fPrepareF(const TLriToken& xLt, int iPosInTokenIn) {
  xLtCurrent = xLt;
  iPosInToken = iPosInTokenIn;
  fToolArgumentsOnly = false;
  CpListUpdateP();
  return !xCpList.isEmpty();
}

// Rebuilds the list for the stored token. It leaves fToolArgumentsOnly alone, so a caller can
// change that flag and run it again to get the other selection of arguments.
void TLcpModel::CpListUpdateP() {
  fToolArgumentsOnlyVisible = false;
  xCpList.ClearP();
  // These pointers refer to entries that ClearP has just freed, so they must go before anything
  // reads the list again.
  xCpListFilter.clear();
  fFilterUsed = false;
  sFilter.clear();
  const TLriToken& xLt = xLtCurrent;
  const TLriToken* xFirst = xLt.xLri && !xLt.xLri->xListLt.isEmpty() ? &xLt.xLri->xListLt.first() : nullptr;
  // On a shell line the program is the word after "!C".
  const int iProgram = iProgramIdxF();
  // With the caret on "!C" itself there is no program to describe: xFirst becomes null and nothing
  // is offered.
  if (iProgram > 0) xFirst = xLt.xLri->xListLt.size() > 1 && xLt.iIdx > 1 ? &xLt.xLri->xListLt.at(1) : nullptr;
  TLriToken xArg;
  if (xLt.iIdx == iProgram) {
    LineStartAddP();
  } else if (iProgram > 0) {
    if (xFirst) xCpList.xAddF(clisList, clitCommand, xFirst->sContent, sShellWordDescF(xFirst->sContent));
  } else if (xFirst && xFirst->eLtt == lttBrekkan && xLt.eLtt == lttArgument) {
    ArgumentsAddP();
  } else if (xFirst && xFirst->eLtt == lttBrekkan && xLt.eLtt == lttParameter && xLt.fArgOfParamF(xArg)) {
    // fArgOfParamF fills xArg with the argument this parameter belongs to, so xArg is usable only
    // in this branch.
    ParameterAddP(xArg);
  } else if (xFirst && xFirst->eLtt == lttCommand) {
    xCpList.xAddF(clisList, clitCommand, xFirst->sContent, sShellWordDescF(xFirst->sContent));
  } else if (xFirst && xFirst->eLtt == lttInternal) {
    xCpList.xAddF(clisList, clitInternal, xFirst->sContent, xLt.sDescF());
  }
  const QString sRaw = sWordF();
  // File names are compared as they are, without the quotes that keep them one word.
  const QString sRawFile = TCpListItem::sWordForF(xLtCurrent.sContentUnquotedF().trimmed(), clitFilename);
  // Ranking has to come before SortP. Without a typed word the entries keep the rank they were
  // created with and are ordered by source and text.
  for (int i = 0; i < xCpList.size(); ++i) {
    TCpListItem* x = xCpList.at(i);
    if (!sRaw.isEmpty()) {
      const bool fFile = x->eClit == clitFilename || x->eClit == clitDirectory;
      x->OrderByWordP(fFile ? sRawFile : sRaw, iPosInToken);
    }
    xCpList.WidthStatAddP(x->sText);
  }
  xCpList.SortP();
  xCpList.WidthSettleP();
}

// Offers for the program word: the tools of the catalogue, the shell words and the comment
// markers. Without a catalogue only the tools are left out.
void TLcpModel::LineStartAddP() {
  if (const TdmArgumentCache* xCache = xCacheF())
    for (const auto& x : xCache->xDataBrekkan) xCpList.xAddF(clisList, clitBrekkan, x->sBrekkan, x->sDesc);
  for (const auto& x : axShellWords)
    xCpList.xAddF(clisList, clitCommand, QString::fromLatin1(x.sWord), x.xDescF());
  const QString sComment = sTrF("Kommentarzeile");
  for (const char* s : asCommentMarkers) xCpList.xAddF(clisList, clitInternal, QString::fromLatin1(s), sComment);
}

void TLcpModel::ArgumentsAddP() {
  // Set before the early return, so the switch for tool arguments is offered even when the tool or
  // the catalogue is unknown.
  fToolArgumentsOnlyVisible = true;
  // CpListUpdateP comes here only after it found a first token, so first() has something to
  // return.
  const TDataBrekkanPtr& xTool = xLtCurrent.xLri->xListLt.first().xDataBrekkan;
  const TdmArgumentCache* xCache = xCacheF();
  if (!xTool || !xCache) return;
  const TListArgument& xAc = xCache->xAc;
  QSet<int> xListed;  // an argument the tool has itself and through a module is offered once
  for (const auto& xAob : xTool->xAol) {
    // iArgumentIdx is the position in the catalogue's list and is checked against its size;
    // iArgumentId identifies the argument and is what duplicates are judged by.
    if (xAob.iArgumentIdx < 0 || xAob.iArgumentIdx >= xAc.size() || xListed.contains(xAob.iArgumentId)) continue;
    xListed.insert(xAob.iArgumentId);
    const TArgument& xArg = *xAc.at(xAob.iArgumentIdx);
    // An argument without any group information is dropped here as well.
    if (fToolArgumentsOnly && !(xArg.xSlAGroup && xArg.xSlAGroup->contains(QStringLiteral("tool")))) continue;
    xCpList.xAddF(clisList, clitArgument, xArg.sName, xArg.sDesc);
  }
}

// The value list comes first, so that history values found in it are marked there and keep their
// description. The sample is a last resort, offered when neither source added an entry.
void TLcpModel::ParameterAddP(const TLriToken& xArg) {
  const TArgumentParamInfo& xApi = xLtCurrent.xApi;
  const int iBefore = xCpList.size();
  ValueListAddP(xApi);
  bool fAdded = xCpList.size() > iBefore;
  // HistoryAddF stands left of the "||" on purpose: the other way round it would be skipped
  // whenever the value list had already added something. Booleans and files take no history.
  if (xApi.ePdt != pdtBool && xApi.ePdt != pdtFile) fAdded = HistoryAddF(xArg) > 0 || fAdded;
  if (!fAdded && !xApi.sSample.isEmpty())
    xCpList.xAddF(clisSample, clitParameter, xApi.sSample, QStringLiteral("  ") + sTrF("Beispielwert"));
}

int TLcpModel::HistoryAddF(const TLriToken& xArg) {
  if (!xCtx.fHistUpdateDone) return 0;
  // For the argument text "abc" and parameter index 1 the key is "abc1=". Case is ignored, and
  // only the first line with this key is used.
  const QString sKey = xArg.sContentRawF() + QString::number(xLtCurrent.iParIdx) + u'=';
  for (const QString& sLine : xCtx.xSlArgHist) {
    if (!sLine.startsWith(sKey, Qt::CaseInsensitive)) continue;
    int iAdded = 0, iTaken = 0;
    for (QStringView sValue : QStringView(sLine).mid(sKey.size()).split(u';')) {
      if (xCpList.fItemHistAddF(sValue.toString())) ++iAdded;
      // Both limits end the loop. An empty value between two semicolons is not added but still
      // counts as looked at.
      if (iAdded >= iHistAddMax || ++iTaken >= iHistTakeMax) break;
    }
    return iAdded;
  }
  return 0;
}

// Offers values from dStart up to, but not including, dEnd, at most iRangeMax of them. From 0 to
// 30 in steps of 5 this gives 0, 5, 10, 15, 20 and 25.
void TLcpModel::RangeAddP(double dStart, double dEnd, double dStep, bool fDecimal) {
  double d = dStart;
  for (int i = 0; i < iRangeMax && d < dEnd; ++i, d += dStep)
    xCpList.fAddUniqueF(clisList, clitParameter,
                        fDecimal ? QString::number(d, 'f', 1) : QString::number(qint64(std::trunc(d))), QString());
}

void TLcpModel::ValueListAddP(const TArgumentParamInfo& xApi) {
  // Parse letters differ by case alone ("x" scaled, "X" raw).
  auto tableF = [this](const auto& axTable, bool fParse) {
    for (const TTableEntry& x : axTable)
      xCpList.fAddUniqueF(clisList, clitParameter, QString::fromUtf8(x.sText),
                          fParse ? sTrF(x.sDesc) : QString::fromUtf8(x.sDesc),
                          fParse ? Qt::CaseSensitive : Qt::CaseInsensitive);
  };
  // Turns each "key=description" line into an entry; "CT=Connecticut" offers CT.
  auto keyValueF = [this](const char* sPairs) {
    for (const QString& sLine : QString::fromUtf8(sPairs).split(u'\n')) {
      const qsizetype i = sLine.indexOf(u'=');
      xCpList.fAddUniqueF(clisList, clitParameter, sLine.left(i), sLine.mid(i + 1));
    }
  };
  switch (xApi.ePdt) {
    case pdtBool:
      xCpList.fAddUniqueF(clisList, clitParameter, QStringLiteral("0"), sTrF("Wert nicht gesetzt"));
      xCpList.fAddUniqueF(clisList, clitParameter, QStringLiteral("1"), sTrF("Wert gesetzt"));
      break;
    case pdtInt7: RangeAddP(0, 7, 1, false); break;
    case pdtInt15: RangeAddP(0, 15, 1, false); break;
    case pdtInt255: RangeAddP(0, 255, 10, false); break;
    case pdtIntOther: RangeAddP(0, 1000, 100, false); break;
    case pdtScanangle30: RangeAddP(0, 30, 5, false); break;
    case pdtClass:
      // Class values are stored as floating point and rounded to whole numbers. If two classes
      // round to the same number, the first description stays. Without a class table nothing is
      // added, and history or sample step in.
      if (xCtx.xCmlClass)
        for (const TColorMap32Item& x : *xCtx.xCmlClass)
          xCpList.fAddUniqueF(clisList, clitParameter, QString::number(qint64(std::nearbyint(x.dVal))), x.sDesc);
      break;
    case pdtEllipsoid: tableF(axEllipsoids, false); break;
    case pdtCores: {
      const int n = std::max(1, xCtx.iProcessorCount);
      // The step is a third of the count, rounded up, and at least 1 because n is at least 1.
      // Eight cores give a step of 3 and the values 1, 4 and 7. With one core the range is empty.
      RangeAddP(1, n, (n + 2) / 3, false);
      break;
    }
    case pdtPointSize:
      // The bound must match the number of rows in axPointFormats, and the row number is the point
      // format shown: row 0 reads "Point format 0 LAS 1.0".
      for (int k = 0; k < 11; ++k)
        xCpList.fAddUniqueF(clisList, clitParameter, QString::number(axPointFormats[k].first),
                            QStringLiteral("Point format %1 LAS %2").arg(k).arg(axPointFormats[k].second, 0, 'f', 1));
      break;
    case pdtSeconds: RangeAddP(0, 600, 100, false); break;
    case pdtColor100: RangeAddP(0, 100, 10, false); break;
    case pdtColorU8: RangeAddP(0, 255, 10, false); break;
    // Gives 16 values, 0 to 61440.
    case pdtColorU16: RangeAddP(0, 65535, 4096, false); break;
    case pdtEpsg: tableF(axEpsg, false); break;
    // 0.1 has no exact binary form: ten steps add up to slightly less than 1, so "1.0" is still
    // offered. Steps of 0.5 are exact, so the next range ends at 4.5.
    case pdtFloat0to1: RangeAddP(0, 1, 0.1, true); break;
    case pdtFloatSmall: RangeAddP(0, 5, 0.5, true); break;
    case pdtLasVersion:
      for (const char* s : {"1.2", "1.4", "1.5"})
        xCpList.fAddUniqueF(clisList, clitParameter, QString::fromLatin1(s),
                            QStringLiteral("Point format ") + QLatin1String(s));
      break;
    case pdtFloatMed: RangeAddP(0, 30, 2.5, true); break;
    case pdtFloatAll: RangeAddP(0, 10000, 1000, true); break;
    case pdtParse: tableF(axParseLetters, true); break;
    case pdtSeparator:
      for (const TTableEntry& x : axSeparators)
        xCpList.fAddUniqueF(clisList, clitParameter, QString::fromLatin1(x.sText),
                            sFormatSafeF(sTranslateF(QStringLiteral("use [%s] as separator")),
                                         {QString::fromLatin1(x.sDesc)}));
      break;
    case pdtCrsStatePlan: keyValueF(sStatePlanes); break;
    case pdtCrsUtm: keyValueF(sUtmZones); break;
    case pdtFile: FilesAddP(xApi); break;
    // These kinds have no fixed values; ParameterAddP goes on to the history or the sample. They
    // are listed instead of a default so that a compiler can warn about a new kind.
    case pdtUnknown:
    case pdtBitMask255:
    case pdtGpsTime:
    case pdtFileCreationDate:
    case pdtString: break;
  }
}

// Lists the folder named in the typed word, or the files of the context when the word names none.
void TLcpModel::FilesAddP(const TArgumentParamInfo& xApi) {
  const QString sDir = xCtx.sDirectory;
  auto dirExistsF = [](const QString& s) { return QFileInfo(s).isDir(); };
  QString w = xLtCurrent.sContentUnquotedF().trimmed();
  QString sFolder;
  if (w.contains(u'/')) {
    // Shortens the word from its end until an existing folder is left: "/home/u/da" becomes
    // "/home/u/" if no longer part is a folder. A relative word is appended to sDirectory without
    // a separator, so that path has to end in "/". If nothing fits, sFolder stays empty.
    while (!w.isEmpty()) {
      if (dirExistsF(w) && QDir::isAbsolutePath(w)) {
        sFolder = w;
        break;
      }
      if (!QDir::isAbsolutePath(w) && !sDir.isEmpty() && dirExistsF(sDir + w)) {
        sFolder = sDir + w;
        break;
      }
      w.chop(1);
    }
  }
  // For file parameters the sample holds the file type to match; folders are offered whatever the
  // type.
  const QString sExt = xApi.sSample;
  auto addF = [this, &sExt](const TFileData& xFd, bool fDir) {
    // A name that no command line can hold is not offered.
    if (!fShellNameOkF(xFd.sFn)) return;
    if (fDir)
      xCpList.xAddF(clisList, clitDirectory, xFd.sFn, xFd.sFileInfoShortF());
    else if (xFd.fExtTypeMatchF(sExt))
      xCpList.xAddF(clisList, clitFilename, xFd.sFn, xFd.sFileInfoShortF());
  };
  // Only this branch can offer subfolders; what xIterateFiles delivers is entered as files.
  if (!sFolder.isEmpty()) {
    TKqIOUtils::iDirectoryItemsIterateCntF(
        sFolder,
        [&](const TKqFile& xKf) {
          TFileData xFd;
          xFd.AssignP(xKf);
          addF(xFd, (xKf.iAttr & faDirectory) != 0);
        },
        {}, faDirectory | faReadOnly | faArchive);
  } else if (xCtx.xIterateFiles) {
    xCtx.xIterateFiles([&](const TFileData& xFd) { addF(xFd, false); });
  }
}

// Marks where the filter occurs in text and description and collects the matching entries in their
// sorted order. The answer is false only for a filter without any hit. An end position is
// meaningful only when its start is not -1.
bool TLcpModel::fFilterSetF(const QString& sFilterIn) {
  sFilter = sFilterIn.trimmed().toLower();
  xCpListFilter.clear();
  for (int i = 0; i < xCpList.size(); ++i) {
    TCpListItem* x = xCpList.at(i);
    x->iTextFilterStart = x->iDescFilterStart = -1;
    if (sFilter.isEmpty()) continue;
    // The filter is lower case: the text is searched ignoring case too.
    if (const qsizetype p = x->sText.indexOf(sFilter, 0, Qt::CaseInsensitive); p >= 0) {
      x->iTextFilterStart = int(p);
      x->iTextFilterEnd = int(p + sFilter.size());
    }
    if (const qsizetype p = x->sDesc.toLower().indexOf(sFilter); p >= 0) {
      x->iDescFilterStart = int(p);
      x->iDescFilterEnd = int(p + sFilter.size());
    }
    if (x->iTextFilterStart >= 0 || x->iDescFilterStart >= 0) xCpListFilter.push_back(x);
  }
  // Without hits the full list remains in use, so row numbers then refer to xCpList again.
  fFilterUsed = !xCpListFilter.empty();
  return sFilter.isEmpty() || fFilterUsed;
}

// A row number means something only for the current filter: the same row may be another entry
// after fFilterSetF.
TCpListItem* TLcpModel::xUsedF(int i) const {
  if (i < 0 || i >= iUsedCountF()) return nullptr;
  return fFilterUsed ? xCpListFilter.at(size_t(i)) : xCpList.at(i);
}

// The text that replaces the token, empty when cancelled or when the row does not exist.
QString TLcpModel::sResultF(int i, bool fCancel) const {
  const TCpListItem* x = fCancel ? nullptr : xUsedF(i);
  if (!x) return QString();
  QString s = x->sText;
  switch (x->eClit) {
    case clitBrekkan: {
      TDataBrekkanPtr xTool;
      const TdmArgumentCache* xCache = xCacheF();
      // Prefers the 64-bit name where the tool has one: "abc" becomes "abc64", while a name that
      // already ends in 64 stays.
      if (xCache && xCache->xDataBrekkan.fDataF(s, xTool) && xTool->fHas64 && !s.endsWith(QLatin1String("64")))
        s += QLatin1String("64");
      break;
    }
    case clitArgument: s.prepend(u'-'); break;
    case clitFilename:
    case clitDirectory:
      // The entry is only a name, so the typed path is put back: "data/in" with the entry
      // "input.las" gives "data/input.las". The path is taken without quotes because the complete
      // word is quoted afterwards.
      s.prepend(sPathPartF(xLtCurrent.sContentUnquotedF().trimmed()));
      if (x->eClit == clitDirectory) s += u'/';
      // One word that the shell takes literally.
      s = sShellFileArgF(s);
      break;
    case clitCommand:
    case clitInternal:
      // After the program word the command's entry only names it: taking
      // it leaves the word at the caret as it is.
      if (xLtCurrent.iIdx != iProgramIdxF()) return QString();
      break;
    case clitParameter: break;
  }
  return s;
}

// Index of the program word in the command: 1 after a leading "!C", otherwise 0, also when there
// is no token list.
int TLcpModel::iProgramIdxF() const {
  const TLasRunItem* xLri = xLtCurrent.xLri;
  return xLri && !xLri->xListLt.isEmpty() && xLri->xListLt.first().sContent == QLatin1String("!C") ? 1 : 0;
}

// Enter takes an entry the user moved to. Otherwise the typed word must match it and the result
// must differ from what already stands there; a finished word leaves Enter to the editor.
bool TLcpModel::fEnterTakesF(int i, bool fMoved) const {
  const TCpListItem* x = xUsedF(i);
  if (!x) return false;
  if (fMoved) return true;
  if (sWordF().isEmpty() || x->iOrder >= iOrderNone) return false;
  return sResultF(i, false) != xLtCurrent.sContent;
}

// Less strict than fEnterTakesF: a match is enough even if it changes nothing, and so is a filter
// in use.
bool TLcpModel::fTabTakesF(int i, bool fMoved) const {
  const TCpListItem* x = xUsedF(i);
  if (!x) return false;
  if (fMoved || fFilterUsed || x->iOrder < iOrderNone) return true;
  // Ranked against the same word as OrderSetP: empty when nothing was typed.
  const bool fFile = x->eClit == clitFilename || x->eClit == clitDirectory;
  // With nothing typed yet, any entry fits. For files this includes a word that ends in a folder:
  // "data/" leaves an empty name to compare.
  return TCpListItem::sWordForF((fFile ? xLtCurrent.sContentUnquotedF() : xLtCurrent.sContentRawF()).trimmed(),
                                x->eClit)
      .isEmpty();
}

// The description of the selected entry goes first, as a line starting with "#", followed by that
// of the token. Without a selection or a description only the token's text is shown.
QString TLcpModel::sHintF(const TCpListItem* xSel, bool fDescInHint) const {
  const QString sTok = xLtCurrent.sDescF();
  if (fDescInHint && xSel && !xSel->sDesc.isEmpty()) return QStringLiteral("# ") + xSel->sDesc + u'\r' + sTok;
  return sTok;
}
