/*
 * Runs the translator on small language files written by the tests, and checks the program's own
 * tavenor.lng for missing and contradictory rows. A language file has a header of codes and rows
 * of texts separated by semicolons, and a text without a translation comes back unchanged.
 * SetLangIsoApplication chooses the language shown and walks the objects given by xRootsF, while
 * SetLangMode sets the direction in which component texts are looked up. Debug mode, the current
 * translator and the roots are global, so a test that sets one also resets it.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <QRegularExpression>
#include <thread>

#include "KqComponent.h"
#include "KqLangTextfile.h"
#include "KqStrings.h"
#include "KqTestSupport.h"
#include "TestKit.h"

namespace {

QString sQ(const std::filesystem::path& p) {
  return QString::fromStdString(p.string());
}

// A translator on a language file written by the test.
struct LangFile {
  // The file has to be written first, because the translator reads it in its constructor. Warnings
  // about the file are raised there too, so a test that checks them needs its sink before it makes
  // a LangFile.
  explicit LangFile(const std::string& sText) {
    testkit::writeFile(xDir / "t.lng", sText);
    xLang = std::make_unique<TKqLangTextfile>(sQ(xDir / "t.lng"));
  }
  // The language stays set after the call, so later checks on the same object depend on the last
  // one asked for.
  QString sDeTo(TLangIso639 e, const QString& s) {
    xLang->SetLangIsoApplication(e);
    return xLang->sTxtDeXxF(s);
  }
  testkit::TempDir xDir;
  std::unique_ptr<TKqLangTextfile> xLang;
};

TEST(KqLangTextfile, LookupsAcrossLanguages) {
  // The rows mix the awkward cases: a byte order mark, both kinds of line end, a row without
  // translations and one with an empty English text. A line starting with # is a comment when it
  // has a single field, but "#x;y;z" is an ordinary row. Bank and bank are the same key, and the
  // first row wins, hence Bench and not Bank2.
  LangFile x(
      "\xEF\xBB\xBF"
      "de;en;es\r\n"
      "Datei;File;Archivo\r\n"
      "# a comment\n"
      "\n"
      "Hilfe\n"
      "#x;y;z\n"
      "Ordner;;Carpeta\n"
      "Bank;Bench;Banco\n"
      "bank;Bank2;Banco2\n"
      "Zahl_;Number_;Numero\n");
  struct Case {
    TLangIso639 e;
    const char *sDe, *sWant;
  };
  for (const Case& c : std::vector<Case>{{eLi_en, "Datei", "File"},
                                         {eLi_en, "datei", "File"},
                                         {eLi_en, "Ordner", "Ordner"},
                                         {eLi_es, "Ordner", "Carpeta"},
                                         {eLi_en, "Hilfe", "Hilfe"},
                                         {eLi_es, "#x", "z"},
                                         {eLi_en, "Bank", "Bench"},
                                         {eLi_en, "Unbekannt", "Unbekannt"},
                                         {eLi_en, "42", "42"},
                                         {eLi_en, "3.5", "3.5"},
                                         {eLi_de, "Datei", "Datei"},
                                         {eLi_es, "Datei", "Archivo"}})
    EXPECT_EQ(x.sDeTo(c.e, c.sDe), c.sWant) << c.sDe << " -> " << asLangIsoCode[c.e];
  // Spanish is left over from the last case of the loop; reordering the cases changes this result.
  EXPECT_EQ(x.xLang->sLangActF(), "ES");
  EXPECT_EQ(x.xLang->iLangCountF(), 3);
  // from the language shown (Spanish) into English
  x.xLang->SetLangIsoApplication(eLi_en);
  EXPECT_EQ(x.xLang->sTxtEnXxF("File"), "File");
  // sTxtCompF goes by the mode, so the mode is set first. From English into English the text stays
  // as it is.
  x.xLang->SetLangMode(lmEn2Xx);
  EXPECT_EQ(x.xLang->sTxtCompF("Bench", nullptr), "Bench");
}

TEST(KqLangTextfile, UnknownCodesMissingFilesAndBrokenFiles) {
  TRecordingSink xSink;
  {
    LangFile x("de;xx\nDatei;Fichier\n");
    QList<TLangIso639> xLangs;
    x.xLang->IterateLanguagesP([&](TLangIso639 e) { xLangs << e; });
    EXPECT_EQ(xLangs, (QList<TLangIso639>{eLi_de, eLi_en}));
    xSink.xEntries.clear();
    // a column without a text of its own is not offered
    LangFile xFew("de;en;fr;es\nDatei;File\nOrdner;Folder;;\n");
    xLangs.clear();
    xFew.xLang->IterateLanguagesP([&](TLangIso639 e) { xLangs << e; });
    EXPECT_EQ(xLangs, (QList<TLangIso639>{eLi_de, eLi_en}));
    // This asks x again, not xFew. English is offered for x although its header has no such code,
    // but choosing it finds no column: the German text comes back and a message is logged.
    EXPECT_EQ(x.sDeTo(eLi_en, "Datei"), "Datei");
    EXPECT_TRUE(xSink.xTexts().contains("Language [en] not found"));
  }
  xSink.xEntries.clear();
  {
    // A missing file is reported once, by the constructor, and leaves a usable translator that
    // returns each text as given.
    TKqLangTextfile xNone(QStringLiteral("/nonexistent/t.lng"));
    EXPECT_EQ(xSink.xTexts(), QStringList{"LangText not found: /nonexistent/t.lng"});
    xNone.SetLangIsoApplication(eLi_en);
    EXPECT_EQ(xNone.sTxtDeXxF("Datei"), "Datei");
  }
  // A header without rows, an empty file, and a row with a byte that is not valid UTF-8. Each has
  // to give a warning first.
  for (const std::string& sBroken :
       {std::string("de;en\n"), std::string(""), std::string("de;en\nDa\xFFtei;File\nOrdner;Folder\n")}) {
    xSink.xEntries.clear();
    LangFile x(sBroken);
    EXPECT_FALSE(xSink.xEntries.isEmpty()) << "a warning for " << sBroken;
    EXPECT_EQ(xSink.xEntries.first().eLt, ltWarning);
    // The length picks out the third file, the only one longer than 10 bytes: its broken row does
    // not spoil the Ordner row after it.
    EXPECT_EQ(x.sDeTo(eLi_en, "Ordner"), sBroken.size() > 10 ? "Folder" : "Ordner");
  }
}

TEST(KqLangTextfile, MessagesAreTranslatedOnOtherThreadsToo) {
  LangFile x("de;en\nDatei;File\n");
  x.xLang->SetLangIsoApplication(eLi_en);
  // Set on purpose to the opposite direction: the worker hands over German texts, which must be
  // translated all the same and without changing this mode.
  x.xLang->SetLangMode(lmEn2Xx);
  TKqLang* xOld = xKqLang;
  // The global pointer refers to an object of this test, so it has to be put back before x goes
  // out of scope.
  xKqLang = x.xLang.get();
  QString sText, sMsg;
  const bool fOldDebug = fDebugMode;
  // In debug mode missed texts are noted, so the worker's "Unbekannt" would show up in TxtNotFound
  // if other threads were allowed to add to it.
  fDebugMode = true;
  std::thread xWorker([&] {
    sText = sTranslateF("Datei");
    sMsg = EOwnGeneral("Datei").Message();
    sTranslateF("Unbekannt");
  });
  // Only after the join may sText and sMsg be read and the globals be reset, as the worker uses
  // them until then.
  xWorker.join();
  fDebugMode = fOldDebug;
  // The worker left the translator as the GUI thread had set it.
  EXPECT_EQ(x.xLang->LangMode(), lmEn2Xx);
  EXPECT_TRUE(x.xLang->TxtNotFound().isEmpty());
  EXPECT_EQ(sTranslateF("Datei"), "File");
  xKqLang = xOld;
  EXPECT_EQ(sText, "File");
  EXPECT_EQ(sMsg, "File");
}

TEST(KqLangTextfile, TextsNotFoundAreNotedInDebugMode) {
  const bool fOld = fDebugMode;
  fDebugMode = true;
  LangFile x("de;en\nDatei;File\n");
  QObject xForm;
  xForm.setObjectName("fmMain");
  auto* xBtn = new QObject(&xForm);
  xBtn->setObjectName("btnGo");
  x.xLang->SetLangIsoApplication(eLi_en);
  x.xLang->SetLangMode(lmDe2Xx);
  x.xLang->sTxtCompF("Los", xBtn);
  x.xLang->sTxtCompF("Los", nullptr);
  fDebugMode = fOld;
  // The note names the place of the first miss: fmMain loses two letters and btnGo one, giving
  // Main.tnGo. The second miss of the same text adds no entry.
  EXPECT_EQ(x.xLang->TxtNotFound(), QStringList{"Los=Main.tnGo;?"});
}

// A framework form or frame as the walk sees it.
class TestTarget : public QObject, public IKqLangTarget {
 public:
  TestTarget(bool fForm, QObject* xOwner = nullptr) : QObject(xOwner), fForm(fForm) {}
  bool fLangIsFormF() const override { return fForm; }
  bool fLangTransDoF() const override { return fTransDo; }
  TLangIso639 eLangF() const override { return eLang; }
  void LangSetP(TLangIso639 e) override { eLang = e; }
  // Counting the calls lets a test tell a form that was walked again from one that was skipped.
  void LangTransFinalP() override { ++iFinal; }
  bool fForm, fTransDo = true;
  // Holds the language the target is shown in. The walk updates it, and in mode lmS2T a target
  // that already matches is passed over.
  TLangIso639 eLang = eLi_de;
  int iFinal = 0;
};

// A dataset with two fields whose labels start out equal to their names, which is how an untouched
// label is recognised. Changing a label makes it count as set by hand.
class TestDataset : public QObject, public IKqLangDataset {
 public:
  using QObject::QObject;
  int iLangFieldCountF() const override { return static_cast<int>(xNames.size()); }
  QString sLangFieldNameF(int i) const override { return xNames.at(i); }
  QString sLangDisplayLabelF(int i) const override { return xLabels.at(i); }
  void LangDisplayLabelSetP(int i, const QString& s) override { xLabels[i] = s; }
  QStringList xNames{"Name", "Zahl"}, xLabels{"Name", "Zahl"};
};

TEST(KqLang, WalkOverFormsFramesAndDatasets) {
  TRecordingSink xSink;
  LangFile x("de;en\nKarte;Map\nKarte (Test);Map (Test)\nLos;Go\nName;Title\nZahl;Number_\nAnzahl;Count\n");
  TKqLang& xLang = *x.xLang;
  // The tree to be walked: the form owns a frame and a dataset, the frame owns xKeep, and xKeep
  // owns btnGo. Parents delete their children, so the objects made with new need no delete.
  TestTarget xForm(true);
  // The part in brackets is a file name and must survive, although the language file also has a
  // row with brackets, "Karte (Test)".
  xForm.setProperty("windowTitle", "Karte (/d/karte.las)");
  auto* xFrame = new TestTarget(false, &xForm);
  auto* xPlain = new QObject(xFrame);
  xPlain->setObjectName("xKeep");
  auto* xInner = new QObject(xPlain);
  xInner->setObjectName("btnGo");
  auto* xData = new TestDataset(&xForm);
  xData->xLabels[1] = "Anzahl";  // set by hand

  QStringList xMissed;
  // Called for objects that are neither target nor dataset. The callback supplies the texts and
  // stores the result itself. Both objects are given "Los", so a different outcome comes from
  // their names.
  auto xMiss = std::make_shared<const TLangComponentEvent>([&](QObject*, QObject* c, bool&) {
    xMissed << c->objectName();
    if (c->objectName() == "btnGo") {
      QString sText = "Los", sHint = "Los";
      // Text and hint are replaced in place, so they have to be variables.
      xLang.TransCompTxtP(c, sText, sHint);
      c->setProperty("caption", sText);
    }
    if (c->objectName() == "xKeep") {
      QString sText = "Los", sHint = "";
      xLang.TransCompTxtP(c, sText, sHint);
      c->setProperty("caption", sText);
    }
  });
  xLang.ComponentMissNotifierAddP(xMiss);

  xLang.TranslateOnInitP(&xForm);  // German is shown: only untouched field labels, from English
  // "Name" is looked up as an English text, which no row has, and "Anzahl" was set by hand, so
  // both labels stay.
  EXPECT_EQ(xData->xLabels, (QStringList{"Name", "Anzahl"}));
  EXPECT_EQ(xForm.property("windowTitle").toString(), "Karte (/d/karte.las)");

  // The static function refers to the local form, so it is reset right after the call that needs
  // it.
  TKqLang::xRootsF = [&] { return QList<QObject*>{&xForm}; };
  xSink.xEntries.clear();
  xLang.SetLangIsoApplication(eLi_en);
  TKqLang::xRootsF = nullptr;
  EXPECT_EQ(xSink.xTexts().first(), "Set language to [en]");
  EXPECT_EQ(xForm.property("windowTitle").toString(), "Map (/d/karte.las)") << "only the title in front";
  EXPECT_EQ(xForm.eLang, eLi_en);
  EXPECT_EQ(xForm.iFinal, 1);
  EXPECT_EQ(xFrame->eLang, eLi_en);
  EXPECT_EQ(xFrame->iFinal, 1);
  // The list has not been cleared since the notifier was added, so it also shows that the start in
  // German called it for nothing.
  EXPECT_EQ(xMissed, (QStringList{"xKeep", "btnGo"}));
  EXPECT_EQ(xPlain->property("caption").toString(), "Los") << "names starting with x stay";
  EXPECT_EQ(xInner->property("caption").toString(), "Go") << "what it owns is translated";
  // The second label comes from "Anzahl", the label shown, and gives Count; going by the field
  // name Zahl would give Number.
  EXPECT_EQ(xData->xLabels, (QStringList{"Title", "Count"})) << "the walk translates every label";

  // the same language again: nothing happens
  xSink.xEntries.clear();
  xMissed.clear();
  xLang.SetLangIsoApplication(eLi_en);
  EXPECT_TRUE(xSink.xEntries.isEmpty());
  EXPECT_TRUE(xMissed.isEmpty());
  // a form already in the target language is skipped with all it owns
  xLang.SetLangMode(lmS2T);
  xLang.TranslateP(&xForm);
  EXPECT_TRUE(xMissed.isEmpty());
  EXPECT_EQ(xForm.iFinal, 1);
}

TEST(KqLang, FieldLabelsLoseATrailingUnderscore) {
  LangFile x("de;en\nZahl;Number_\n");
  x.xLang->SetLangIsoApplication(eLi_en);
  TestDataset xData;
  x.xLang->SetLangMode(lmDe2Xx);
  x.xLang->TranslateFieldsP(&xData, false);
  // The underscore of "Number_" is cut off for a label. "Name" has no row and stays.
  EXPECT_EQ(xData.xLabels, (QStringList{"Name", "Number"}));
  TestDataset xSkipped;
  // A leading x in the dataset's own name keeps all its labels from being translated.
  xSkipped.setObjectName("xData");
  x.xLang->TranslateFieldsP(&xSkipped, false);
  EXPECT_EQ(xSkipped.xLabels, (QStringList{"Name", "Zahl"}));
}

TEST(KqLang, CodesAndLocales) {
  EXPECT_EQ(LangFromCodeF("DE"), eLi_de);
  // An unknown code is no error but means English, and so does the French locale below.
  EXPECT_EQ(LangFromCodeF("xx"), eLi_en);
  EXPECT_EQ(LangFromCodeF(".."), eLi_current);
  EXPECT_EQ(LangFromLcidF(QLocale::French), eLi_en);
  EXPECT_EQ(LangFromLcidF(QLocale::German), eLi_de);
  // Without a language file the translator starts in German, and -1 stands for a language with no
  // image assigned yet.
  TKqLang xLang;
  EXPECT_EQ(xLang.iLangImageIndexF(), -1);
  xLang.aiImgLang[eLi_de] = 105;
  EXPECT_EQ(xLang.iLangImageIndexF(), 105);
  EXPECT_EQ(xLang.sLangActF(), "DE");
}

}  // namespace

namespace {

// The program's language file: every German text the framework translates
// has a row with its English text.
TEST(KqLangFile, HoldsEveryGermanTextOfTheCode) {
  // The folder is built in at compile time, and the test reads the sources and the language file
  // from it when it runs, so both must still be there.
  const std::filesystem::path xSrc = std::filesystem::path(KQ_FRAMEWORK_DIR);
  TRecordingSink xSink;
  TKqLangTextfile xLang(QString::fromStdString((xSrc / "tavenor.lng").string()));
  EXPECT_TRUE(xSink.xEntries.isEmpty()) << xSink.xTexts().join('\n').toStdString();
  // the languages it has texts for
  EXPECT_EQ(xLang.iLangCountF(), 2);
  xLang.SetLangIsoApplication(eLi_en);
  // A lookup that finds nothing returns its argument, so an unchanged text counts as missing. The
  // five named texts read the same in English and are let through; a new text of that kind has to
  // be added here.
  auto fKnownF = [&](const QString& sDe) {
    xLang.SetLangMode(lmDe2Xx);
    return xLang.sTxtCompF(sDe, nullptr) != sDe || sDe == "DB" || sDe == "[A]" || sDe == "Esperanto" ||
           sDe == "Hindi" || sDe == "<current>";
  };

  QStringList xTexts;
  for (const char* s : asLogTypeCaption) xTexts << QString::fromUtf8(s);
  for (const char* s : asLangIsoName) xTexts << QString::fromUtf8(s);
  // German literals handed to the translator in the framework's code
  static const QRegularExpression xRe(
      R"re((?:sTranslateF\((?:QStringLiteral|QString::fromUtf8)\(|\{-?\d+, )"((?:[^"\\]|\\.)*)")re");
  // Looks at the .cpp files directly in the folder; headers and subfolders are not searched.
  for (const auto& e : std::filesystem::directory_iterator(xSrc)) {
    if (e.path().extension() != ".cpp") continue;
    const QString sCode = QString::fromStdString(testkit::readFile(e.path()));
    // Two shapes are found: sTranslateF with a QStringLiteral or QString::fromUtf8 literal, and a
    // table row such as {-12, "text". The match is exact about spacing, so a literal written
    // otherwise goes unchecked.
    for (auto it = xRe.globalMatch(sCode); it.hasNext();) {
      QString s = it.next().captured(1);
      // The source shows a quote inside a literal as \" while the language file has the bare
      // quote, so it is converted before the lookup.
      s.replace("\\\"", "\"");
      if (!s.contains("\\n")) xTexts << s;  // texts with line breaks cannot be rows
    }
  }
  // Guards against a pattern or folder that no longer fits, when the test could pass with hardly a
  // text checked.
  EXPECT_GT(xTexts.size(), 50);
  QStringList xMissing;
  for (const QString& s : xTexts)
    if (!s.trimmed().isEmpty() && !fKnownF(s)) xMissing << s;
  EXPECT_TRUE(xMissing.isEmpty()) << "missing in tavenor.lng: " << xMissing.join(" | ").toStdString();
}

// The language file's rows: no row has more texts than the header has codes,
// and a German text that appears twice has the same translations both times
// (the lookup ignores case, so "Datei" and "datei" are the same text).
TEST(KqLangFile, RowsFitTheHeaderAndEveryGermanTextHasOneTranslation) {
  // The file is read as plain text because the translator keeps the first of two equal keys and
  // would hide the contradiction looked for here.
  const std::filesystem::path xFile = std::filesystem::path(KQ_FRAMEWORK_DIR) / "tavenor.lng";
  const QStringList xLines = QString::fromStdString(testkit::readFile(xFile)).split(u'\n');
  ASSERT_GT(xLines.size(), 2);
  const qsizetype iCodes = xLines.first().split(u';').size();
  QMap<QString, std::pair<int, QStringList>> xSeen;  // German text in lower case -> line, translations
  QStringList xBad;
  for (int i = 1; i < xLines.size(); ++i) {
    const QString& sLine = xLines.at(i);
    QStringList xFields = sLine.split(u';');
    // Skips what the translator skips: blank lines and comments. A line starting with # that has
    // further fields is still checked as a row.
    if (sLine.trimmed().isEmpty() || (xFields.size() == 1 && sLine.startsWith(u'#'))) continue;
    // Counting starts at 0 with the header, so i + 1 is the line an editor shows.
    const QString sWhere = QStringLiteral("line %1: ").arg(i + 1) + sLine;
    if (xFields.size() > iCodes) xBad << sWhere + QStringLiteral(" (more texts than codes)");
    // Takes the German text out, leaving the translations to compare, so the fields must be
    // counted before this. Empty ones at the end are then dropped, which makes "A;B;;" equal to
    // "A;B".
    const QString sKey = xFields.takeFirst().toLower();
    while (!xFields.isEmpty() && xFields.last().isEmpty()) xFields.removeLast();
    // The first row with a text is kept, and each later one is compared with it.
    const auto it = xSeen.constFind(sKey);
    if (it == xSeen.constEnd())
      xSeen.insert(sKey, {i + 1, xFields});
    else if (it->second != xFields)
      xBad << sWhere + QStringLiteral(" (line %1 translates it otherwise)").arg(it->first);
  }
  EXPECT_TRUE(xBad.isEmpty()) << xBad.join(u'\n').toStdString();
}

}  // namespace
