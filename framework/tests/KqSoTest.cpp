/*
 * Checks how members of a current JSON document are read by name, how its members are iterated and
 * how text is parsed into a document. The static readers work on one shared pointer, so a test
 * first makes a document current and then calls them without passing it. The results depend on
 * whether the member is absent, null or of another type, and on whether there is a current
 * document at all. The parser test compares accepted text with the plain parser's result and
 * refused text by the byte position of the error.
 */
#include <gtest/gtest.h>

#include "KqSo.h"
#include "KqTestSupport.h"

namespace {

// Makes a document current for the test's lifetime.
struct Current {
  // The pointer refers to the member x, so this object must stay in place while it is current. The
  // destructor sets the pointer to null and does not restore an earlier document.
  explicit Current(const char* sJson) : x(TKqJson::parse(sJson)) { TKqSo::CurrentSetP(&x); }
  ~Current() { TKqSo::CurrentSetP(nullptr); }
  TKqJson x;
};

TEST(KqSo, AbsentMembersReadEmptyWrongTypesFail) {
  {
    Current xDoc(
        R"({"n": 3, "big": 9007199254740993, "s": "x", "d": 2.5, "f": true, "o": {"a": 1}, "z": null})");
    EXPECT_EQ(TKqSo::iFldDefaultF("n", 7), 3);
    // This is 2 to the power of 53 plus 1; a detour through a double would end in 2.
    EXPECT_EQ(TKqSo::iFldF("big"), 9007199254740993LL) << "64-bit integers are kept";
    EXPECT_EQ(TKqSo::sFldF("s"), "x");
    EXPECT_DOUBLE_EQ(TKqSo::dFldF("d"), 2.5);
    EXPECT_DOUBLE_EQ(TKqSo::dFldF("n"), 3);
    EXPECT_TRUE(TKqSo::fFldF("f"));
    EXPECT_EQ(TKqSo::xFldF("o").at("a"), 1);
    // absent and null members: the empty value, not the default
    EXPECT_EQ(TKqSo::iFldDefaultF("missing", 7), 0);
    // The default is not used here because a null member reads like an absent one.
    EXPECT_EQ(TKqSo::sFldDefaultF("z", "d"), "");
    EXPECT_FALSE(TKqSo::fFldF("missing"));
    // a member of another type
    EXPECT_EQ(TKqSo::iFldDefaultF("s", 7), 7);
    EXPECT_EQ(TKqSo::sFldDefaultF("n", "d"), "d");
    EXPECT_EQ(TKqSo::fFldDefaultF("n", true), true);
    // Without a default to fall back on, a wrong type raises an exception.
    EXPECT_THROW(TKqSo::iFldF("s"), ExceptionSoJson);
    EXPECT_THROW(TKqSo::sFldF("o"), ExceptionSoJson);
    EXPECT_THROW(TKqSo::xFldF("s"), ExceptionSoJson);
  }
  Current xEmpty("{}");
  try {
    // An absent object has no empty value to stand in for it, so this reader throws and names the
    // member.
    TKqSo::xFldF("a");
    FAIL();
  } catch (const ExceptionSoJson& e) {
    EXPECT_EQ(e.Message(), "JSON Error. Missing [a]");
  }
}

TEST(KqSo, WithoutACurrentObject) {
  TKqSo::CurrentSetP(nullptr);
  // With no document at all the default is returned, unlike an absent member of a current
  // document, which reads as 0.
  EXPECT_EQ(TKqSo::iFldDefaultF("n", 7), 7);
  EXPECT_EQ(TKqSo::sFldDefaultF("n", "d"), "d");
  EXPECT_THROW(TKqSo::iFldF("n"), ExceptionSoJson);
  TRecordingSink xSink;
  // Iterating without a document reports to the sink and does not throw.
  TKqSo::IterateObjectP([](const TKqJson&, const QString&) { FAIL(); });
  EXPECT_EQ(xSink.xTexts(), QStringList{"no json given"});
}

TEST(KqSo, IterationKeepsTheDocumentOrder) {
  TRecordingSink xSink;
  Current xDoc(R"({"z": 1, "a": "x", "m": [1]})");
  QStringList xNames;
  TKqSo::IterateObjectP([&](const TKqJson&, const QString& s) { xNames << s; });
  EXPECT_EQ(xNames, (QStringList{"z", "a", "m"}));
  Current xEmpty("{}");
  TKqSo::IterateObjectP([](const TKqJson&, const QString&) { FAIL(); });
  // An empty document is valid: nothing is visited and nothing is reported.
  EXPECT_TRUE(xSink.xEntries.isEmpty());
}

// Nesting is limited before the parser sees the text: a deeper document
// would overflow the stack of whatever walks, copies or writes it. Brackets
// in strings are text.
TEST(KqSo, ParseRefusesDeepNesting) {
  const int n = TKqSo::iDepthMax;
  const auto sNestedF = [](int iDepth) {
    return std::string(size_t(iDepth), '[') + std::string(size_t(iDepth), ']');
  };
  // a quote after a backslash does not end the string
  const std::string sQuoted = "\"\\\"" + std::string(100000, '[') + "\"";
  // Byte positions count from 1, which leaves 0 free to mean success. With n+1 opening brackets,
  // the last of them is refused. In the mixed case the object is level 1 and its first five bytes
  // precede the arrays, so the bracket that exceeds the limit is byte n+5. The unfinished text has
  // five bytes, and its error lies just behind them, at 6.
  const struct {
    const char* sCase;
    std::string sText;
    size_t iFailByte;  // 0: parses
  } aCase[] = {
      {"at the limit", sNestedF(n), 0},
      {"one deeper", sNestedF(n + 1), size_t(n + 1)},
      {"200,000 deep", sNestedF(200000), size_t(n + 1)},
      {"objects and arrays", R"({"a":)" + std::string(size_t(n), '[') + std::string(size_t(n), ']') + "}",
       size_t(n + 5)},
      {"brackets in a string", "[" + sQuoted + "]", 0},
      {"no JSON", "{\"a\":", 6},
  };
  for (const auto& c : aCase) {
    SCOPED_TRACE(c.sCase);
    const QByteArray x = QByteArray::fromStdString(c.sText);
    if (c.iFailByte == 0) {
      EXPECT_EQ(TKqSo::xParseF(x), TKqJson::parse(c.sText));
      continue;
    }
    try {
      TKqSo::xParseF(x);
      ADD_FAILURE() << "parsed";
    } catch (const TKqJson::parse_error& e) {
      // Text that is nested too deeply raises the same exception type as a syntax error, so a
      // caller needs one handler for both.
      EXPECT_EQ(e.byte, c.iFailByte) << e.what();
    }
  }
}

}  // namespace
