/*
 * Tests the note editor frame through its project interface: notes are loaded from and saved to a
 * JSON object, summarised as text, and looked up for a help word. Each test gets a fresh frame
 * from the fixture, and two of them also watch a counter that the frame's change callback
 * increments. Within a test the frame is reused from case to case, so state left by one load or
 * save carries into the next.
 */
#include "LasNote.h"

#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "KqVclFr.h"
#include "KqVclTextEditor.h"

namespace {

class LasNoteTest : public ::testing::Test {
 protected:
  // Must stay the first member: members are built in declaration order, and Qt needs the
  // QApplication before the QWidget below is constructed.
  QApplication& xApp = xUiAppF();
  TAppTestConf xConf;
  QWidget xOwner;
  TfrLasNote* fr = nullptr;
  int iChanged = 0;
  void SetUp() override {
    fr = xKqCreateF<TfrLasNote>(&xOwner);
    fr->InitP();
    // Hooked up after InitP, so the counter starts at 0 whatever the initialisation does.
    fr->OnProjChanged = [this] { ++iChanged; };
  }
};

TEST_F(LasNoteTest, NotesGoIntoTheProjectOnlyWhenNotBlank) {
  struct {
    const char* sName;
    QString sText;
    bool fStored;
  } const ax[] = {
      {"text", QStringLiteral("  Befliegung 2026\nKachel 7 fehlt  "), true},
      {"blanks and breaks", QStringLiteral(" \n\t\n "), false},
      {"empty", QString(), false},
  };
  for (const auto& x : ax) {
    SCOPED_TRACE(x.sName);
    // Starts with an old note so that a blank text has to remove the key, not merely skip writing
    // it; Dir shows that other keys are left alone.
    TKqJson j = {{"Notes", "old"}, {"Dir", "x"}};
    fr->textNote->setPlainText(x.sText);
    fr->ProjSaveP(j);
    EXPECT_EQ(j.contains("Notes"), x.fStored);
    if (x.fStored) {
      EXPECT_EQ(QString::fromStdString(j["Notes"].get<std::string>()), x.sText);  // untrimmed
    }
    EXPECT_EQ(j["Dir"], "x");
    // For the blank cases the load finds no Notes key, returns false and must also empty the
    // editor, which still holds the blanks set above.
    EXPECT_EQ(fr->fProjLoadF(j), x.fStored);
    EXPECT_EQ(fr->textNote->toPlainText(), x.fStored ? x.sText : QString());
  }
  EXPECT_GT(iChanged, 0);
  iChanged = 0;
  fr->fProjLoadF({{"Notes", "geladen"}});
  fr->ProjResetP();
  EXPECT_EQ(iChanged, 0);  // loading and resetting are no edits
  EXPECT_TRUE(fr->textNote->toPlainText().isEmpty());
}

// A note beyond the editor's limits (one long line, or too much text) is not
// laid out: the editor holds only what it says of it, takes no edit, and the
// project is saved with the note unchanged, to the byte. A note at the limits
// loads as it is.
TEST_F(LasNoteTest, ANoteTooLargeToEditIsKeptUnchanged) {
  const qsizetype iLine = TfrLasNote::ciNoteLineMax, iChars = TfrLasNote::ciNoteCharsMax;
  // Adds 80-character lines while they fit, so fewer than 80 characters remain below the limit and
  // the 80 further ones in the last case must exceed it.
  std::string sLines;
  while (qsizetype(sLines.size()) + 80 <= iChars) sLines += std::string(79, 'z') + '\n';
  struct {
    const char* sName;
    std::string sNote;
    bool fKept;
  } const ax[] = {
      {"one line at the limit", std::string(size_t(iLine), 'a'), false},
      {"one line beyond it", "Kachel \xc3\xa4 " + std::string(size_t(iLine), 'b'), true},
      {"short lines at the limit", sLines, false},
      {"short lines beyond it", sLines + std::string(80, 'c'), true},
  };
  for (const auto& x : ax) {
    SCOPED_TRACE(x.sName);
    iChanged = 0;
    ASSERT_TRUE(fr->fProjLoadF({{"Notes", x.sNote}, {"Dir", "x"}}));
    const qsizetype iHeld = fr->textNote->document()->characterCount();
    if (x.fKept) {
      EXPECT_LT(iHeld, 1000) << "the editor holds the note";
      EXPECT_TRUE(fr->textNote->isReadOnly());
      EXPECT_TRUE(fr->textNote->toPlainText().contains(QStringLiteral("unverändert")))
          << fr->textNote->toPlainText().left(200).toStdString();
    } else {
      // QTextDocument counts a closing paragraph separator, hence the + 1; these notes are pure
      // ASCII, so bytes and characters agree.
      EXPECT_EQ(iHeld, qsizetype(x.sNote.size()) + 1);
      EXPECT_FALSE(fr->textNote->isReadOnly());
    }
    // The different value already there proves that saving writes the note back.
    TKqJson j = {{"Notes", "other"}};
    fr->ProjSaveP(j);
    EXPECT_TRUE(j["Notes"].get<std::string>() == x.sNote) << "the note changed on saving";
    EXPECT_EQ(iChanged, 0);
  }
  // the next project's note is the editor's again
  fr->fProjLoadF({{"Notes", "neu"}});
  // The last case above left the editor read-only with a kept note; a normal load must end both,
  // or the edit below would not be saved.
  EXPECT_FALSE(fr->textNote->isReadOnly());
  fr->textNote->setPlainText(QStringLiteral("bearbeitet"));
  TKqJson j;
  fr->ProjSaveP(j);
  EXPECT_EQ(j["Notes"], "bearbeitet");
}

TEST_F(LasNoteTest, ProjectInformationCutsLongNotes) {
  EXPECT_EQ(fr->sProjInfoF({}), QString());
  EXPECT_EQ(fr->sProjInfoF({{"Notes", "kurz"}}), QStringLiteral("Notizen:\r\nkurz\r\n"));
  // 999 characters still appear whole; of 1500, the first 999 remain, followed by three dots.
  const QString s999 = fr->sProjInfoF({{"Notes", std::string(999, 'n')}});
  EXPECT_EQ(s999, QStringLiteral("Notizen:\r\n") + QString(999, u'n') + QStringLiteral("\r\n"));
  const QString s1500 = fr->sProjInfoF({{"Notes", std::string(1500, 'n')}});
  EXPECT_EQ(s1500, QStringLiteral("Notizen:\r\n") + QString(999, u'n') + QStringLiteral("...\r\n"));
}

TEST_F(LasNoteTest, HelpWordAndScreenshot) {
  fr->textNote->setPlainText(QStringLiteral("# Projekt Nordhang\n\nKlassifizierung prüfen, dann Kacheln "
                                            "zusammenführen.\n- Kachel 7 fehlt\n- Dichte zu gering im Westen"));
  fr->textNote->CaretSetP(2, 3);
  EXPECT_EQ(fr->sHelpContextGetF(), QStringLiteral("Klassifizierung"));
  fr->resize(460, 260);
  fr->show();
  QCoreApplication::processEvents();
  sScreenshotP(fr, QStringLiteral("notes"));
  fr->textNote->setFocus();
  QCoreApplication::processEvents();
}

}  // namespace
