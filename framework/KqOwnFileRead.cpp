/*
 * Reads a whole file into one result object and sorts the outcome into read, absent, or failed
 * with a translated reason.
 */
#include "KqOwnFileRead.h"

#include <QFile>
#include <cstring>
#include <limits>

#include "InputFileRead.h"
#include "KqFormat.h"
#include "KqStrings.h"

TKqOwnFileRead xOwnFileReadF(const QString& sFn) {
  TKqOwnFileRead x;
  // The reader asks the lambda for a buffer of n bytes, and it hands out the result's own array,
  // so no second copy is made.
  const posixplat::InputFileOutcome xRead = posixplat::read_input_file_into(
      QFile::encodeName(sFn).constData(), std::numeric_limits<qsizetype>::max(), [&x](size_t n) {
        x.xData.resize(qsizetype(n));
        return x.xData.data();
      });
  // Absence leaves sWhy empty, so a caller has to test fAbsent before it reports a reason.
  x.fAbsent = xRead.absent;
  if (!xRead.read() && !xRead.absent)
    x.sWhy = sFormatSafeF(sTranslateF(QStringLiteral("die Datei ist nicht lesbar: %s")),
                          {xRead.read_errno ? QString::fromLocal8Bit(std::strerror(xRead.read_errno))
                                            : QString::fromStdString(xRead.error)});
  return x;
}
