/*
 * Reads typed members from one current JSON object, which the whole program shares through a
 * single pointer. A caller parses a text, passes the object to CurrentSetP() and then uses the
 * getters. They all go through xReadF, which tells a readable value from an unreadable one; the
 * getter then raises or returns its default.
 */
#include "KqSo.h"

#include <optional>
#include <string>

#include "KqConsole.h"

namespace {

// Only borrowed: the document has to outlive its time as current object. Setting another one
// changes what every later getter reads.
const TKqJson* xCurrent = nullptr;

// The member's value, or nullopt when it cannot be read; an absent or null
// member gives the empty value.
template <typename T>
std::optional<T> xReadF(const QString& sFld) {
  if (!xCurrent || !xCurrent->is_object()) return std::nullopt;
  const auto it = xCurrent->find(sFld.toStdString());
  // T{} is the empty text, 0 or false.
  if (it == xCurrent->end() || it->is_null()) return T{};
  try {
    if constexpr (std::is_same_v<T, std::string>) {
      if (!it->is_string()) return std::nullopt;
    } else if constexpr (std::is_same_v<T, bool>) {
      if (!it->is_boolean()) return std::nullopt;
    } else {
      // Integers and fractions both pass as numbers, so 2.7 read as int64_t is cut to 2.
      if (!it->is_number()) return std::nullopt;
    }
    return it->get<T>();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

template <typename T>
T xReadOrRaiseF(const QString& sFld) {
  const std::optional<T> x = xReadF<T>(sFld);
  // The single place where an unreadable member becomes an exception; its message carries the
  // member's name.
  if (!x) throw ExceptionSoJson(sFld);
  return *x;
}

}  // namespace

ExceptionSoJson::ExceptionSoJson(const QString& sFld)
    : Exception(QStringLiteral("JSON Error. Missing [%1]").arg(sFld)) {}

TKqJson TKqSo::xParseF(QByteArrayView x) {
  // Brackets inside strings do not nest; a text broken elsewhere is the
  // parser's to name.
  int iDepth = 0;
  bool fInString = false, fEscaped = false;
  for (qsizetype i = 0; i < x.size(); ++i) {
    const char c = x[i];
    if (fInString) {
      if (fEscaped)
        fEscaped = false;
      else if (c == '\\')
        fEscaped = true;
      else if (c == '"')
        fInString = false;
    } else if (c == '"') {
      fInString = true;
    } else if (c == '[' || c == '{') {
      // The 256th open level still passes, the 257th raises. The position given is that of the
      // bracket, counted from 1.
      if (++iDepth > iDepthMax)
        throw TKqJson::parse_error::create(
            101, size_t(i + 1), "nested deeper than " + std::to_string(iDepthMax) + " levels", nullptr);
    } else if (c == ']' || c == '}') {
      // A stray closing bracket can take the count below zero. The parser stops there or earlier,
      // so nothing after it is built.
      --iDepth;
    }
  }
  return TKqJson::parse(x.begin(), x.end());
}

void TKqSo::CurrentSetP(const TKqJson* xObj) {
  xCurrent = xObj;
}

const TKqJson* TKqSo::xCurrentF() {
  return xCurrent;
}

QString TKqSo::sFldF(const QString& sFld) {
  return QString::fromStdString(xReadOrRaiseF<std::string>(sFld));
}

QString TKqSo::sFldDefaultF(const QString& sFld, const QString& sDefault) {
  const auto x = xReadF<std::string>(sFld);
  return x ? QString::fromStdString(*x) : sDefault;
}

int64_t TKqSo::iFldF(const QString& sFld) {
  return xReadOrRaiseF<int64_t>(sFld);
}

int64_t TKqSo::iFldDefaultF(const QString& sFld, int64_t iDefault) {
  // The default covers unreadable members only: with iDefault 5, a null member gives 0 and a text
  // member gives 5.
  return xReadF<int64_t>(sFld).value_or(iDefault);
}

double TKqSo::dFldF(const QString& sFld) {
  return xReadOrRaiseF<double>(sFld);
}

double TKqSo::dFldDefaultF(const QString& sFld, double dDefault) {
  return xReadF<double>(sFld).value_or(dDefault);
}

bool TKqSo::fFldF(const QString& sFld) {
  return xReadOrRaiseF<bool>(sFld);
}

bool TKqSo::fFldDefaultF(const QString& sFld, bool fDefault) {
  return xReadF<bool>(sFld).value_or(fDefault);
}

// The reference points into the current document and is valid only as long as that member exists.
// An absent member raises, since there is no object to refer to.
const TKqJson& TKqSo::xFldF(const QString& sFld) {
  if (xCurrent && xCurrent->is_object()) {
    const auto it = xCurrent->find(sFld.toStdString());
    if (it != xCurrent->end() && it->is_object()) return *it;
  }
  throw ExceptionSoJson(sFld);
}

void TKqSo::IterateObjectP(const TKqSoNameValueProc& xNvp) {
  if (!xCurrent || !xCurrent->is_object()) {
    LogP(QStringLiteral("no json given"), ltWarning);
    return;
  }
  // The end is taken from xCurrent on each round, so the callback must not add or remove members,
  // and must put back the current object if it sets another.
  for (auto it = xCurrent->begin(); it != xCurrent->end(); ++it)
    xNvp(it.value(), QString::fromStdString(it.key()));
}
