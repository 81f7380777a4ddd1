// The language file's reader: the input is read as the program's language
// file, and texts (those of its rows and some of the program's) are looked up
// from German into every language it offers.
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>

#include "FuzzQuietLog.h"
#include "FuzzScratch.h"
#include "KqLangTextfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* xData, size_t iSize) {
  fuzzkit::QuietLogP();
  const QString sFn = QString::fromStdString(fuzzkit::scratch().put("tavenor.lng", xData, iSize));
  TKqLangTextfile xLang(sFn);
  QStringList asTexts = {QStringLiteral("Datei"), QStringLiteral("Projekt [%s] ist beschädigt: %s."),
                         QStringLiteral(" "), QStringLiteral("12")};
  const QStringList asLines =
      QString::fromUtf8(reinterpret_cast<const char*>(xData), qsizetype(iSize)).split(u'\n');
  for (qsizetype i = 0; i < asLines.size() && i < 16; ++i) asTexts << asLines.at(i).section(u';', 0, 0);
  xLang.SetLangIsoFrom(eLi_de);
  xLang.IterateLanguagesP([&](TLangIso639 e) {
    xLang.SetLangIsoTo(e);
    for (const QString& s : asTexts) (void)xLang.sTxtF(s);
  });
  for (const QString& s : asTexts) (void)xLang.sTxtDeXxSafeF(s);
  return 0;
}
