// Typed getters on the current JSON object. JSON documents keep the member
// order they are written in (nlohmann::ordered_json). GUI thread only.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <functional>
#include <nlohmann/json.hpp>

#include "KqExceptions.h"

using TKqJson = nlohmann::ordered_json;

// A member that cannot be read: "JSON Error. Missing [name]".
class ExceptionSoJson : public Exception {
 public:
  explicit ExceptionSoJson(const QString& sFld);
};

using TKqSoNameValueProc = std::function<void(const TKqJson& xValue, const QString& sName)>;

class TKqSo {
 public:
  // The one way the program reads a JSON text. Walking, copying, comparing
  // and writing a document recurse once per level of nesting, so a text that
  // nests deeper than iDepthMax arrays and objects is refused before it is
  // parsed. Text that is no JSON, or nests too deep, raises
  // TKqJson::parse_error naming the byte where it fails.
  static constexpr int iDepthMax = 256;
  static TKqJson xParseF(QByteArrayView x);

  // The object the getters read; not owned, may be null.
  static void CurrentSetP(const TKqJson* xObj);
  static const TKqJson* xCurrentF();

  // An absent (or null) member reads as the empty value of its type; a member
  // of another type, or no current object, fails: the plain getters raise
  // ExceptionSoJson, the ones with a default return the default.
  static QString sFldF(const QString& sFld);
  static QString sFldDefaultF(const QString& sFld, const QString& sDefault);
  static int64_t iFldF(const QString& sFld);
  static int64_t iFldDefaultF(const QString& sFld, int64_t iDefault);
  static double dFldF(const QString& sFld);
  static double dFldDefaultF(const QString& sFld, double dDefault);
  static bool fFldF(const QString& sFld);
  static bool fFldDefaultF(const QString& sFld, bool fDefault);
  // The member object; raises also when it is absent or not an object.
  static const TKqJson& xFldF(const QString& sFld);
  // Every member of the current object with its name, in document order;
  // "no json given" is logged when there is no current object.
  static void IterateObjectP(const TKqSoNameValueProc& xNvp);
};
