#include "KqOwnFileRead.h"

#include <QFile>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "InputFileOpen.h"
#include "KqFormat.h"
#include "KqStrings.h"

TKqOwnFileRead xOwnFileReadF(const QString& sFn) {
  TKqOwnFileRead x;
  std::string sError;
  int64_t iSize = 0;
  std::FILE* xF = posixplat::fopen_input_file_if_there(QFile::encodeName(sFn).constData(), &iSize, &sError, &x.fAbsent);
  if (!xF) {
    if (!x.fAbsent)
      x.sWhy = sFormatSafeF(sTranslateF(QStringLiteral("die Datei ist nicht lesbar: %s")), {QString::fromStdString(sError)});
    return x;
  }
  x.xData.resize(qsizetype(iSize));
  const size_t iGot = std::fread(x.xData.data(), 1, size_t(iSize), xF);
  const bool fFailed = std::ferror(xF) != 0;
  const int iErr = errno;
  std::fclose(xF);
  x.xData.resize(qsizetype(iGot));
  if (fFailed)
    x.sWhy = sFormatSafeF(sTranslateF(QStringLiteral("die Datei ist nicht lesbar: %s")),
                          {QString::fromLocal8Bit(std::strerror(iErr ? iErr : EIO))});
  return x;
}
