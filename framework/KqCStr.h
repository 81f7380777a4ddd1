// C-style escapes that make any text fit on one line of a settings file.
#pragma once

#include <QString>

// "\" becomes "\\", the control characters 7..13 become \a \b \t \n \v \f \r.
QString sCStrEscapeF(const QString& s);
// The reverse; an unknown escape "\c" stays as written, a final "\" is dropped.
QString sCStrUnescapeF(const QString& s);
