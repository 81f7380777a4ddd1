// The translation walk's handling of Qt's widget classes.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

#include "KqLangTextfile.h"
#include "TestKit.h"

namespace {

// The statics are built on the first call and last until the process ends. QApplication keeps
// using argc and argv, so they must outlive it, and it must exist before the first widget is made.
QApplication& xAppF() {
  static int argc = 1;
  static char sName[] = "framework_widget_tests";
  static char* argv[] = {sName, nullptr};
  static QApplication x(argc, argv);
  return x;
}

TEST(KqLangWidgets, TextsHintsAndMenuEntries) {
  xAppF();
  testkit::TempDir xDir;
  // The first line names the languages; each later line pairs a German text with its English one.
  testkit::writeFile(xDir / "t.lng",
                     "de;en\nKarte;Map\nZeigt die Karte;Shows the map\nDatei;File\nÖffnen;Open\nTitel;Title\n"
                     "Zeile;Line\nName;Name\n");
  TKqLangTextfile xLang(QString::fromStdString((xDir / "t.lng").string()));

  QDialog xDlg;
  xDlg.setWindowTitle("Karte");
  auto* xLbl = new QLabel("Karte", &xDlg);
  xLbl->setToolTip("Zeigt die Karte");
  auto* xBtn = new QPushButton("Öffnen", &xDlg);
  auto* xChk = new QCheckBox("Datei", &xDlg);
  // The table does translate "Datei", so only this name keeps the check box text unchanged.
  xChk->setObjectName("xcbxKeep");
  auto* xGrp = new QGroupBox("Titel", &xDlg);
  auto* xEdit = new QLineEdit("Karte", &xDlg);
  xEdit->setToolTip("Zeigt die Karte");
  auto* xMemo = new QPlainTextEdit("Zeile\nKarte", &xDlg);
  auto* xGrid = new QTableView(&xDlg);
  xGrid->setToolTip("Karte");
  auto* xOpen = new QAction("&Öffnen", &xDlg);
  auto* xSep = new QAction("-", &xDlg);

  // The walk starts from the listed roots and reaches the labels, edits and actions as children of
  // the dialog. The lambda refers to the local dialog, so the hook is cleared right after the
  // switch.
  TKqLang::xRootsF = [&] { return QList<QObject*>{&xDlg}; };
  xLang.SetLangIsoApplication(eLi_en);
  TKqLang::xRootsF = nullptr;

  EXPECT_EQ(xDlg.windowTitle(), "Map");
  EXPECT_EQ(xLbl->text(), "Map");
  EXPECT_EQ(xLbl->toolTip(), "Shows the map");
  EXPECT_EQ(xBtn->text(), "Open");
  EXPECT_EQ(xChk->text(), "Datei") << "names starting with x stay";
  EXPECT_EQ(xGrp->title(), "Title");
  EXPECT_EQ(xEdit->text(), "Karte") << "an edit's text is data";
  EXPECT_EQ(xEdit->toolTip(), "Shows the map");
  // Each line is looked up by itself, as the table has no entry for the two-line text.
  EXPECT_EQ(xMemo->toPlainText(), "Line\nMap");
  EXPECT_EQ(xGrid->toolTip(), "Karte") << "grids are left as they are";
  // The table knows "Öffnen" without the ampersand, so the lookup ignores it and the result
  // carries none.
  EXPECT_EQ(xOpen->text(), "Open");
  EXPECT_EQ(xSep->text(), "-");
}

}  // namespace
