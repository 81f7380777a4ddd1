/*
 * Checks the text helpers: formatting with typed arguments, cutting and searching, file names,
 * string lists, command-line switches and a reversible scrambler. Larger groups of one-line cases
 * are collected in a table, whose calls run while the table is built, and are then compared one by
 * one. Functions that shorten their input in place are tested in sequences, where each step relies
 * on the text left by the one before. File tests work in a temporary directory.
 */
#include <gtest/gtest.h>

#include <QPointer>

#include "KqConsole.h"
#include "KqFormat.h"
#include "KqStrings.h"
#include "KqTestSupport.h"
#include "TestKit.h"

namespace {

// Holds a finished result, not a call, so an exception in one case would end the test before any
// case is compared.
struct TextCase {
  const char* sName;
  QString sGot;
  QString sWant;
};

void ExpectCases(const std::vector<TextCase>& xCases) {
  for (const TextCase& c : xCases) EXPECT_EQ(c.sGot, c.sWant) << c.sName;
}

TEST(KqFormat, PatternsWithTypedArguments) {
  const TFormatSettings& xFs = xKqFormatSettings();
  // A star takes its number from the arguments, so "%.*n" uses two of them. An explicit index also
  // moves the position for what follows: after "%0:s" a plain "%s" takes argument 1, which gives
  // "b a b". With "%.3e" the precision counts all digits, so 12345 becomes 1.23E+004. The value
  // 1234567.25 shows that halves are rounded away from zero.
  ExpectCases({
      {"string", sFormatFsF("a %s b", {"x"}, xFs), "a x b"},
      {"integer", sFormatFsF("%d/%d", {-5, 12}, xFs), "-5/12"},
      {"min digits", sFormatFsF("%.3d", {-5}, xFs), "-005"},
      {"hex", sFormatFsF("%x", {255}, xFs), "FF"},
      {"hex of -1 (32 bit)", sFormatFsF("%x", {-1}, xFs), "FFFFFFFF"},
      {"fixed", sFormatFsF("%.2f", {1234.567}, xFs), "1234.57"},
      {"fixed default 2", sFormatFsF("%f", {1.0}, xFs), "1.00"},
      {"grouped", sFormatFsF("%.*n", {1, 1234567.25}, xFs), "1,234,567.3"},
      {"grouped negative", sFormatFsF("%.0n", {-1234}, xFs), "-1,234"},
      {"no minus zero", sFormatFsF("%.1f", {-0.01}, xFs), "0.0"},
      {"integer as float", sFormatFsF("%.1f", {3}, xFs), "3.0"},
      {"width", sFormatFsF("[%5s|%-5s]", {"ab", "cd"}, xFs), "[   ab|cd   ]"},
      {"star width", sFormatFsF("[%*d]", {4, 7}, xFs), "[   7]"},
      {"index", sFormatFsF("%1:s %0:s %s", {"a", "b"}, xFs), "b a b"},
      {"precision cuts strings", sFormatFsF("%.2s", {"abcdef"}, xFs), "ab"},
      {"percent", sFormatFsF("100%%", {}, xFs), "100%"},
      {"general", sFormatFsF("%g", {1.5}, xFs), "1.5"},
      {"scientific", sFormatFsF("%.3e", {12345.0}, xFs), "1.23E+004"},
      {"vector text", sFormatFsF("[%.*n|%.*n|%.*n]", {2, 1.0, 2, 2.5, 0, 1000.0}, xFs), "[1.00|2.50|1,000]"},
  });
}

TEST(KqFormat, BadPatternsBecomeTextNeverACrash) {
  const TFormatSettings& xFs = xKqFormatSettings();
  // Each pattern gets the single argument 1.5, which "%d" refuses because it is not an integer.
  // The result is the pattern itself followed by the reason in brackets.
  for (const char* sPat : {"%d", "%s %s", "%", "%q", "%.*f", "%99999:s", "%-", "%d"}) {
    QString sOut;
    EXPECT_NO_THROW(sOut = sFormatSafeFsF(QString::fromUtf8(sPat), {1.5}, xFs)) << sPat;
    EXPECT_TRUE(sOut.startsWith(QString::fromUtf8(sPat) + QStringLiteral(" (")))
        << sPat << " " << sOut.toStdString();
  }
  // The variant without "Safe" in its name passes the error on as an exception.
  EXPECT_THROW(sFormatFsF(QStringLiteral("%d"), {"x"}, xFs), EConvertError);
  EXPECT_EQ(sFormatSafeF(QStringLiteral("%s"), {}), QStringLiteral("%s (No argument for format '%s')"));
}

TEST(KqStrings, CuttingAndSearchingRules) {
  // Positions count from 1. Overwriting three characters from position 2 of "abcdef" with "XY"
  // gives "aXYef", or "aXY ef" when the new text is padded to the old length. Shortening to 10
  // leaves 7 characters before the dots: "abcde f" is cut back to the blank after "abcde", but in
  // "abc def" the blank is too far from the end, so the word is cut. Zero padding counts the minus
  // sign as part of the width, so -5 becomes "-05".
  ExpectCases({
      {"prefix removed", sRemovePrefixF("abc", "ab"), "c"},
      {"prefix not at start", sRemovePrefixF("cab", "ab"), "cab"},
      {"empty prefix", sRemovePrefixF("abc", ""), "abc"},
      {"suffix ensured", sEnsureSuffixF("a/", "/") + sEnsureSuffixF("a", "/"), "a/a/"},
      {"suffix removed", sRemoveSuffixF("file.las", ".las"), "file"},
      {"from sub", sFromSubStrF("abcabc", "ca"), "cabc"},
      {"from missing", sFromSubStrF("abc", "x"), "abc"},
      {"before sub", sBeforeSubStrF("=", "k=v"), "k"},
      {"before drop 1", sBeforeSubStrDrop1F("ab\"key\"", "key"), "ab"},
      {"before drop 1 at start", sBeforeSubStrDrop1F("key", "key"), "key"},
      {"after sub", sAfterSubStrF("=", "k=v=w", false), "v=w"},
      {"after missing all", sAfterSubStrF("=", "kv", true), "kv"},
      {"after missing empty", sAfterSubStrF("=", "kv", false), ""},
      {"after last", sAfterLastF(u'/', "a/b/c", false), "c"},
      {"up to sub", sUpToSubStrF("b", "abcdef", 2, 1), "abcd"},
      {"up to from start pos", sUpToSubStrF("a", "abca", 0, 2), "abca"},
      {"token nth", sTokenNthF("a;b;c", u';', 2), "b"},
      {"token nth past end", sTokenNthF("a;b;c", u';', 4), ""},
      {"token nth 0", sTokenNthF("a;b;c", u';', 0), ""},
      {"right", sRightF("abcdef", 2), "ef"},
      {"cut end", sCutEndF("abcdef", 2), "abcd"},
      {"overwrite", sOverwriteF("abcdef", 2, 3, "XY", false), "aXYef"},
      {"overwrite fit", sOverwriteF("abcdef", 2, 3, "XY", true), "aXY ef"},
      {"shorten after blank", sShortenF("abcde fghijkl", 10), "abcde ..."},
      {"shorten blank too far", sShortenF("abc defghijkl", 10), "abc def..."},
      {"shorten one word", sShortenF("abcdefghijkl", 10), "abcdefg..."},
      {"shorten short text", sShortenF("abc", 10), "abc"},
      {"zero pad", sIntZeroPadF(3, 7), "007"},
      {"zero pad long", sIntZeroPadF(3, 1234), "1234"},
      {"zero pad negative", sIntZeroPadF(3, -5), "-05"},
      {"pad left", sIntPadLeftF(4, 12), "  12"},
      {"pad right", sPadRightF(4, "ab") + u'|', "ab  |"},
      {"ctrl to blank", sCtrlToBlankF("a\tb\x01"), "a b "},
      {"one line", sOneLineF("a\r\nb\nc"), "a bc"},
      {"append if", sAppendIfF(": ", "x") + sAppendIfF(": ", ""), ": x"},
      {"suffix if", sSuffixIfF("x", ", ") + sSuffixIfF("", ", "), "x, "},
  });
  int iIdx = -1;
  // Both "b" and "bc" are found at position 2 and "cd" at 3. The smallest position counts, not the
  // first element that is found.
  EXPECT_EQ(iPosAnyIdxF({"cd", "b", "bc"}, "abcd", iIdx, false), 2);
  EXPECT_EQ(iIdx, 1) << "the first element in array order wins a tie";
  // A value that no search would return here, to show that a failed search leaves the index alone.
  iIdx = 7;
  EXPECT_EQ(iPosAnyIdxF({"X"}, "abc", iIdx, false), 0);
  EXPECT_EQ(iIdx, 7);
  EXPECT_EQ(iPosAnyF({"B"}, "abc", true), 2);
  // Without a match the result is the largest 32-bit integer, so it loses every comparison for the
  // smallest position.
  EXPECT_EQ(iPosAnyOrMaxF({"x"}, "abc"), 2147483647);
  EXPECT_TRUE(fContainsAnyCharF("xyc", "abc"));
  EXPECT_EQ(iSwap32F(0x11223344u), 0x44332211u);
}

TEST(KqStrings, CutBetweenAndTokens) {
  QString s = "pre<B>mid</b>post";
  // Both markers are found regardless of case. The text is cut up to the end marker, which itself
  // stays in s.
  EXPECT_EQ(sCutBetweenF(s, "<b>", "</B>", false), "mid");
  EXPECT_EQ(s, "</b>post");
  s = "abc";
  // If the start is missing and no error is wanted, the result is empty and the rest of the text
  // is dropped as well.
  EXPECT_EQ(sCutBetweenF(s, "x", "y", false), "");
  EXPECT_EQ(s, "");
  s = "abc";
  // An empty start marker means the beginning of the text, and a missing end marker means its end.
  EXPECT_EQ(sCutBetweenF(s, "", "y", false), "abc");
  EXPECT_EQ(s, "");
  s = "abc";
  try {
    sCutBetweenF(s, "x", "y", true);
    FAIL();
  } catch (const EOwnUnexpected& e) {
    // The message shows the marker in upper case, although it was passed as "x".
    EXPECT_EQ(e.Message(), "Start item not found: X");
  }
  s = "abc";
  EXPECT_THROW(sCutBetweenF(s, "a", "y", true), EOwnUnexpected);

  s = "a;b";
  EXPECT_EQ(sTokenCutF(s, u';'), "a");
  // The last token has no separator after it; it is returned whole and leaves s empty.
  EXPECT_EQ(sTokenCutF(s, u';'), "b");
  EXPECT_EQ(s, "");
  QString sHead;
  s = " a || b ";
  EXPECT_TRUE(fTokenCutStrF(s, sHead, "||"));
  EXPECT_EQ(sHead, "a");
  // The last piece still counts as a token although no separator follows. Only the next call, on
  // an empty text, returns false. The pieces are trimmed.
  EXPECT_TRUE(fTokenCutStrF(s, sHead, "||"));
  EXPECT_EQ(sHead, "b");
  EXPECT_FALSE(fTokenCutStrF(s, sHead, "||"));
}

TEST(KqStrings, FileNames) {
  // Without flags a forbidden character becomes a dot; the first flag removes it instead. The
  // second flag accepts a path: in "/d/a:b:c" the slashes and the first colon stay, and the second
  // colon becomes a dot. The third raises an error when the name had to be changed, and the fourth
  // when it is empty.
  EXPECT_EQ(sFileNameValidF("a:b.txt", false, false, false, false), "a.b.txt");
  EXPECT_EQ(sFileNameValidF("a:b.txt", true, false, false, false), "ab.txt");
  EXPECT_EQ(sFileNameValidF("/d/a:b:c", false, true, false, false), "/d/a:b.c");
  EXPECT_EQ(sFileNameValidF("a*b?c<d>e|f\"g\\h", false, true, false, false), "a.b.c.d.e.f.g.h");
  try {
    sFileNameValidF("a:b.txt", true, false, true, false);
    FAIL();
  } catch (const EOwnNonFatal& e) {
    // The message quotes the corrected name, not the one that was passed.
    EXPECT_TRUE(e.Message().startsWith("Ungültiger Dateiname: ab.txt\n\nDer Dateiname darf nicht \"/:\""));
  }
  EXPECT_THROW(sFileNameValidF("", false, false, false, true), EOwnNonFatal);
  // Names are cut to 255 characters.
  EXPECT_EQ(sFileNameValidF(QString(300, u'x'), false, false, false, false).size(), 255);

  testkit::TempDir xDir;
  const QString sFn = QString::fromStdString((xDir / "a.txt").string());
  EXPECT_EQ(sFileNotFoundTextF("x"), "Datei [x] nicht gefunden.");
  try {
    FileExistsCheckP(sFn, "Load");
    FAIL();
  } catch (const EOwnGeneral& e) {
    EXPECT_EQ(e.Message(), "Load: Datei [" + sFn + "] nicht gefunden.");
  }
  QStringList xSl{"old"};
  EXPECT_FALSE(fLoadFromFileIfExistsF(xSl, sFn, "ctx"));
  // Starts with the UTF-8 byte order mark and mixes both kinds of line end. Neither the mark nor a
  // carriage return may reach the list, and the final line end adds no empty item.
  testkit::writeFile(xDir / "a.txt", "\xEF\xBB\xBFz\xC3\xA4hl\r\nb\n");
  EXPECT_NO_THROW(FileExistsCheckP(sFn, ""));
  EXPECT_TRUE(fLoadFromFileIfExistsF(xSl, sFn, "ctx"));
  EXPECT_EQ(xSl, (QStringList{"zähl", "b"}));
  // The literal is split because a hexadecimal escape takes in as many digits as follow, and "a"
  // is one.
  EXPECT_EQ(xEncodingFromBomF("\xFF\xFE"
                              "a"),
            QStringConverter::Utf16LE);
  // Two of the three bytes of the UTF-8 mark do not count as a mark.
  EXPECT_EQ(xEncodingFromBomF("\xEF\xBB"), std::nullopt);
}

TEST(KqStrings, StringLists) {
  QStringList xSl{"a=1", "B"};
  EXPECT_FALSE(fAddIfMissingF(xSl, "b"));
  EXPECT_TRUE(fAddIfMissingF(xSl, "c"));
  // Names match regardless of case. With the flag false the new value is appended after the
  // separator, so "a=1" becomes "a=1,2" and keeps its own spelling of the name. The result is true
  // only when a new entry was added.
  EXPECT_FALSE(fNameValueSetF(xSl, "A", "2", false, u','));
  EXPECT_TRUE(fNameValueSetF(xSl, "d", "4", true, u','));
  EXPECT_EQ(xSl, (QStringList{"a=1,2", "B", "c", "d=4"}));
  EXPECT_FALSE(fNameValueSetF(xSl, "a", "9", true, u','));
  EXPECT_EQ(xSl.first(), "a=9");
  // The list has four items, so index 4 lies just past the end.
  EXPECT_EQ(sItemOrEmptyF(xSl, 4), "");
  // Adds the lengths of the texts found in both lists, ignoring case: 2 for "ab" and 3 for "cde".
  // The empty texts add nothing and "x" has no partner.
  EXPECT_EQ(iCommonTextLenF({"ab", "", "cde", "x"}, {"AB", "cde", ""}), 5);
  QStringList xSort{"b", "a", "C"};
  SortAscDescP(xSort, false);
  // Case is ignored here too; by character code "C" would come last.
  EXPECT_EQ(xSort, (QStringList{"C", "b", "a"}));
  EXPECT_TRUE(fDeleteTextF(xSort, "B"));
  EXPECT_FALSE(fDeleteTextF(xSort, "B"));

  TKqStrings xObjs;
  auto* xObj = new QObject;
  EXPECT_TRUE(fAddOrSetObjectF(xObjs, "o", nullptr));
  // The name exists already, so its object is set and no entry is added, which the result false
  // tells.
  EXPECT_FALSE(fAddOrSetObjectF(xObjs, "O", xObj));
  EXPECT_EQ(xObjs.Objects(0).value<QObject*>(), xObj);
  QPointer<QObject> xWatch(xObj);
  // Deletes the object along with the entry; the QPointer turns null when that happens.
  DeleteWithObjectP(xObjs, 0);
  EXPECT_TRUE(xWatch.isNull());
  EXPECT_EQ(xObjs.Count(), 0);
}

TEST(KqStrings, SwitchCountsOnlyAsAWholeArgument) {
  struct Case {
    QStringList xArgs;
    bool fWant;
  };
  // A switch needs "/" or "--" in front and nothing behind it, and case does not matter. A path
  // such as "/data/debug5/p.quelt" also begins with a slash, so a search for the word inside the
  // argument would be wrong.
  const std::vector<Case> xCases = {
      {{"/DEBUG5"}, true},
      {{"--debug5"}, true},
      {{"x", "/Debug5"}, true},
      {{"/debug55"}, false},
      {{"/data/debug5/p.quelt"}, false},
      {{"-debug5"}, false},
      {{"debug5"}, false},
      {{}, false},
  };
  for (const Case& c : xCases)
    EXPECT_EQ(fParamSwitchInF(c.xArgs, "debug5"), c.fWant) << c.xArgs.join(' ').toStdString();
  EXPECT_FALSE(fParamSwitchInF({"/data/admin/p.quelt"}, "admin"));
}

TEST(KqStrings, ScramblerRoundTrip) {
  for (const QString& s : {QString(), QString("secret"), QString("äöü ß €"), QString(40, u'x')})
    EXPECT_EQ(sUnscrambleF(sScrambleF(s)), s);
  const QString sScr = sScrambleF("abc");
  // Each of these characters takes two hexadecimal digits.
  EXPECT_EQ(sScr.size(), 6);
  EXPECT_EQ(sScr, sScr.toUpper());
  EXPECT_NE(sScr, sScrambleF("abd"));
  EXPECT_EQ(sUnscrambleF("Z" + sScr), "abc") << "the first character of an odd text is ignored";
  EXPECT_EQ(sUnscrambleF("zz" + sScr), "abc") << "a pair that is not hexadecimal ends the work";
  // Unscrambling reads the pairs from the end, where the first character is stored. The last two
  // pairs give "a" and "b", then "zz" ends the work before the pair for "c" is reached. In the
  // case above, "zz" stands in front and is met only after all three.
  EXPECT_EQ(sUnscrambleF(sScr.left(2) + "zz" + sScr.mid(2)), "ab");
}

}  // namespace
