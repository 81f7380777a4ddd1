// The translator: German source texts into the current language.
#pragma once

#include <QString>

class TKqLang {
 public:
  virtual ~TKqLang() = default;
  // The text in the current language; the German text itself when none is known.
  virtual QString sTxtDeXxF(const QString& sDe) const { return sDe; }
};
