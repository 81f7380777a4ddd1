#include <gtest/gtest.h>

#include <QRegularExpression>
#include <filesystem>

#include "KqLangTextfile.h"
#include "KqUiTestSupport.h"
#include "KqVclMsg.h"
#include "TestKit.h"

namespace {

// Every German text of the visual layer has a row in the program's language file.
TEST(KqUiLangFile, HoldsEveryGermanTextOfTheVisualLayer) {
  const std::filesystem::path xUi = std::filesystem::path(KQ_FRAMEWORK_UI_DIR);
  TRecordingSink xSink;
  TKqLangTextfile xLang(QString::fromStdString((xUi.parent_path() / "tavenor.lng").string()));
  xLang.SetLangIsoApplication(eLi_en);
  // texts that read the same in both languages
  const QStringList xSame = {"OK", "Export...", "Version"};

  QStringList xTexts;
  for (const char* s : asMsgDlgBtnCaption) xTexts << QString::fromUtf8(s);
  // captions of the designs, translated by the translation walk
  xTexts << "Schliessen"
         << "Ok"
         << "Abbruch"
         << "Titel"
         << "Zentrieren"
         << "Suche"
         << "Suche löschen"
         << "Nächstes Ergebnis (F3)"
         << "Vorhergehendes Ergebnis (F4)"
         << "Protokoll leeren"
         << "Export..."
         << "Zu letztem Eintrag"
         << "Dauer anzeigen";
  // a text may be split into adjacent literals, which the compiler joins
  static const QRegularExpression xRe(
      R"re((?:sTranslateF\(|EOwnGeneral\()(?:QStringLiteral|QString::fromUtf8)\(((?:\s*"(?:[^"\\]|\\.)*")+))re");
  static const QRegularExpression xPieceRe(R"re("((?:[^"\\]|\\.)*)")re");
  for (const auto& e : std::filesystem::directory_iterator(xUi)) {
    if (e.path().extension() != ".cpp") continue;
    const QString sCode = QString::fromStdString(testkit::readFile(e.path()));
    for (auto it = xRe.globalMatch(sCode); it.hasNext();) {
      QString sText;
      for (auto ip = xPieceRe.globalMatch(it.next().captured(1)); ip.hasNext();) sText += ip.next().captured(1);
      xTexts << sText.replace("\\\"", "\"");
    }
  }
  EXPECT_GT(xTexts.size(), 15);
  QStringList xMissing;
  for (const QString& s : xTexts) {
    xLang.SetLangMode(lmDe2Xx);
    if (xLang.sTxtCompF(s, nullptr) == s && !xSame.contains(s)) xMissing << s;
  }
  EXPECT_TRUE(xMissing.isEmpty()) << "missing in tavenor.lng: " << xMissing.join(" | ").toStdString();
}

}  // namespace
