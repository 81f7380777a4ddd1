/*
 * Checks that control states survive a trip through the settings store, and that unusable stored
 * values, option hooks, missing writers and window geometry are handled as expected. The fixture
 * registers an INI writer on a temporary file before each test and removes it afterwards, because
 * the writer registration is shared by the whole process. A settings list loads a stored value as
 * soon as a control is added and writes on SaveP, so the tests save with one list or write values
 * directly, then read them back by adding controls. The geometry test calls TComponentValue
 * without a list.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>

#include "KqComponentValue.h"
#include "KqConfIni.h"
#include "KqConfList.h"
#include "KqIniFile.h"
#include "KqRadioGroup.h"
#include "KqUiTestSupport.h"
#include "TestKit.h"

namespace {

// A temporary INI file as the writer for every storage kind.
class KqConfListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes first because widgets cannot be created without an application object.
    xUiAppF();
    sIni = QString::fromStdString((xDir.path() / "t.ini").string());
    TKqConfManager::ConfWriterSetP(ctIni, std::make_shared<TKqConfReadWriteIni>(sIni));
  }
  void TearDown() override { TKqConfManager::ConfWriterSetP(ctIni, nullptr); }
  QString sIniValueF(const QString& sSection, const QString& sKey) {
    return TKqIniFile(sIni).ReadString(sSection, sKey, "<none>");
  }
  testkit::TempDir xDir;
  QString sIni;
};

// One of every control kind the store keeps, under an owner named "fmConf".
struct TControls {
  QWidget xOwner;
  QAction* ac;
  QLineEdit *ed, *edPwd;
  QCheckBox* cbx;
  QRadioButton* rb;
  TKqRadioGroup* rgp;
  QListWidget* lbx;
  QComboBox *cbEdit, *cbList, *cbIdx;
  QPlainTextEdit* mem;
  QSpinBox* ud;
  TControls() {
    // The owner's name becomes the INI section and each control's name its key, so the checks
    // below depend on these strings.
    xOwner.setObjectName("fmConf");
    auto nameF = [](auto* x, const char* s) {
      x->setObjectName(s);
      return x;
    };
    ac = nameF(new QAction(&xOwner), "acFlag");
    ac->setCheckable(true);
    ed = nameF(new QLineEdit(&xOwner), "edName");
    edPwd = nameF(new QLineEdit(&xOwner), "edPwd");
    // The echo mode matters: the round trip expects this edit's text not to appear in plain form
    // in the file.
    edPwd->setEchoMode(QLineEdit::Password);
    cbx = nameF(new QCheckBox(&xOwner), "cbxAsk");
    rb = nameF(new QRadioButton(&xOwner), "rbA");
    rb->setAutoExclusive(false);
    rgp = nameF(new TKqRadioGroup(&xOwner), "rgpMode");
    rgp->SetItems({"Einfach", "Experte"});
    lbx = nameF(new QListWidget(&xOwner), "lbxItems");
    lbx->addItems({"a", "b", "c", "d", "e"});
    cbEdit = nameF(new QComboBox(&xOwner), "cbEdit");
    cbEdit->setEditable(true);
    cbList = nameF(new QComboBox(&xOwner), "cbList");
    cbList->addItems({"eins", "zwei", "drei"});
    cbIdx = nameF(new QComboBox(&xOwner), "cbIdx");
    cbIdx->addItems({"eins", "zwei", "drei"});
    mem = nameF(new QPlainTextEdit(&xOwner), "memNotes");
    ud = nameF(new QSpinBox(&xOwner), "udCount");
    // A spin box ends at 99 by default, which would cut the 250 used in the round trip.
    ud->setRange(0, 9999);
  }
  void RegisterP(TKqConfList& x) {
    x.AddP(ac, "", "", ctIni);
    // No writer is registered for this kind; the value still has to arrive in the INI file, which
    // the check of edName confirms.
    x.AddP(ed, "", "", ctDbLocal);
    x.AddP(edPwd, "", "", ctIni);
    x.AddP(cbx, "", "", ctIni);
    x.AddP(rb, "", "", ctIni);
    x.AddP(rgp, "", "", ctIni);
    x.AddP(lbx, "", "", ctIni);
    // The option picks what is stored for a combo box: "txt" its text, "idx" its index. The "sect"
    // below stores the memo as a list of lines.
    x.AddP(cbEdit, "", "txt", ctIni);
    x.AddP(cbList, "", "txt", ctIni);
    x.AddP(cbIdx, "", "idx", ctIni);
    x.AddP(mem, "", "sect", ctIni);
    x.AddP(ud, "", "", ctIni);
  }
};

TEST_F(KqConfListTest, EveryControlKindRoundTrips) {
  {
    // The inner scope destroys the first set of controls, so the second set can only get its
    // values from the file.
    TControls c;
    auto* xConf = new TKqConfList(&c.xOwner);
    c.RegisterP(*xConf);
    c.ac->setChecked(true);
    c.ed->setText("Halde 3");
    c.edPwd->setText("geheim");
    c.cbx->setChecked(true);
    c.rb->setChecked(true);
    c.rgp->SetItemIndex(1);
    c.lbx->setCurrentRow(3);
    c.cbEdit->setEditText("frei");
    c.cbList->setCurrentIndex(2);
    c.cbIdx->setCurrentIndex(1);
    // The blank third line is deliberate: it has to survive being stored as a list.
    c.mem->setPlainText("erste\nzweite\n\nvierte");
    c.ud->setValue(250);
    xConf->SaveP();
  }
  EXPECT_EQ(sIniValueF("fmConf", "edName"), "Halde 3");
  EXPECT_NE(sIniValueF("fmConf", "edPwd"), "geheim");
  EXPECT_EQ(sIniValueF("fmConf", "acFlag"), "1");
  EXPECT_EQ(sIniValueF("fmConf", "memNotes"), "<none>");  // a list, not a value

  TControls c;
  TKqConfList xConf(&c.xOwner);
  // There is no separate load call: registering the controls fills them.
  c.RegisterP(xConf);
  EXPECT_TRUE(c.ac->isChecked());
  EXPECT_EQ(c.ed->text(), "Halde 3");
  EXPECT_EQ(c.edPwd->text(), "geheim");
  EXPECT_TRUE(c.cbx->isChecked());
  EXPECT_TRUE(c.rb->isChecked());
  EXPECT_EQ(c.rgp->ItemIndex(), 1);
  EXPECT_EQ(c.lbx->currentRow(), 3);
  EXPECT_EQ(c.cbEdit->currentText(), "frei");
  EXPECT_EQ(c.cbList->currentIndex(), 2);
  EXPECT_EQ(c.cbIdx->currentIndex(), 1);
  EXPECT_EQ(c.mem->toPlainText(), "erste\nzweite\n\nvierte");
  EXPECT_EQ(c.ud->value(), 250);
}

TEST_F(KqConfListTest, UnusableValuesAreLoggedAndChangeNothing) {
  TRecordingSink xSink;
  TControls c;
  // Stored before any control is added, since adding is what loads. Index 7 lies outside the five
  // list items, and "viele" is no number.
  TKqConfManager::xConfWriterF(ctIni).ConfSetSP("fmConf", "lbxItems", "7");
  TKqConfManager::xConfWriterF(ctIni).ConfSetSP("fmConf", "udCount", "viele");
  TKqConfManager::xConfWriterF(ctIni).ConfSetSP("fmConf", "cbIdx", "zwei");
  TKqConfManager::xConfWriterF(ctIni).ConfSetSP("fmConf", "cbList", "fehlt");
  // Presets that differ from the controls' defaults, so an untouched control can be told from a
  // reset one.
  c.lbx->setCurrentRow(1);
  c.ud->setValue(5);
  c.cbIdx->setCurrentIndex(2);
  c.cbList->setCurrentIndex(1);
  auto* xLbl = new QLabel(&c.xOwner);
  xLbl->setObjectName("lblInfo");
  TKqConfList xConf(&c.xOwner);
  xConf.AddP(c.lbx, "", "", ctIni);
  xConf.AddP(c.ud, "", "", ctIni);
  xConf.AddP(c.cbIdx, "", "idx", ctIni);
  xConf.AddP(c.cbList, "", "txt", ctIni);
  xConf.AddP(c.cbEdit, "", "", ctIni);
  xConf.AddP(xLbl, "", "x", ctIni);
  xConf.AddP(nullptr, "", "", ctIni);
  // Of seven calls only the null control is left out; the label with its unsupported option is
  // counted.
  EXPECT_EQ(xConf.Count(), 6);
  EXPECT_EQ(c.lbx->currentRow(), 1);
  EXPECT_EQ(c.ud->value(), 5);
  EXPECT_EQ(c.cbIdx->currentIndex(), 2);
  EXPECT_EQ(c.cbList->currentIndex(), -1);  // a text that is not an item selects nothing
  // The bad spin box value and the unknown combo text leave no message; the other problems are
  // logged in the order of adding.
  EXPECT_EQ(xSink.xTexts(),
            QStringList({"load[lbxItems]: idx [7] out of range", "load[cbIdx]: idx [zwei] not numeric",
                         "get[cbEdit]: invalid option", "load[cbEdit]: invalid option",
                         "Unsupported config item [lblInfo, x]"}));
  // Emptied so that the next check sees only what saving reports.
  xSink.xEntries.clear();
  xConf.SaveP();
  EXPECT_EQ(xSink.xTexts(),
            QStringList({"get[cbEdit]: invalid option", "Unsupported config item [lblInfo, x]"}));
}

TEST_F(KqConfListTest, AddonsHooksAndMissingWriter) {
  TControls c;
  {
    TKqConfList xConf(&c.xOwner);
    c.ed->setText("eins");
    xConf.AddP(c.ed, "a", "", ctIni);
    c.ed->setText("zwei");
    xConf.AddP(c.ed, "b", "", ctIni);
    xConf.SaveP();
  }
  // Both keys hold "zwei" because SaveP reads the control at saving time, not when it was added.
  EXPECT_EQ(sIniValueF("fmConf", "edName_a"), "zwei");
  EXPECT_EQ(sIniValueF("fmConf", "edName_b"), "zwei");

  TComponentValue* xCv = TComponentValue::xInstF();
  // Setting fHandled claims the option for the hook; other options return with it untouched.
  xCv->OnUserGet = [](QObject* x, QString& s, const QString& sOpt, bool& fHandled) {
    if (sOpt != "fontsize") return;
    s = x->property("fs").toString();
    fHandled = true;
  };
  xCv->OnUserSet = [](QObject* x, const QString& s, const QString& sOpt, bool& fHandled) {
    if (sOpt != "fontsize") return;
    x->setProperty("fs", s);
    fHandled = true;
  };
  TKqConfManager::xConfWriterF(ctIni).ConfSetSP("fmConf", "lblEditor", "14");
  QLabel xLbl(&c.xOwner);
  xLbl.setObjectName("lblEditor");
  TKqConfList xConf(&c.xOwner);
  xConf.AddP(&xLbl, "", "fontsize", ctIni);
  EXPECT_EQ(xLbl.property("fs").toString(), "14");
  // The instance is shared, so hooks left in place would reach into later tests.
  xCv->OnUserGet = nullptr;
  xCv->OnUserSet = nullptr;

  TKqConfManager::ConfWriterSetP(ctIni, nullptr);
  try {
    xConf.AddP(c.ed, "", "", ctIni);
    // Reached only if AddP does not raise; FAIL() then ends the test.
    FAIL();
  } catch (const EOwnUnexpected& e) {
    EXPECT_EQ(e.Message(), "no conf writer found");
  }
  // a writer of another kind serves every kind
  TKqConfManager::ConfWriterSetP(dtDbGlobal, std::make_shared<TKqConfReadWriteIni>(sIni));
  EXPECT_NO_THROW(xConf.SaveP());
  // TearDown removes only the ctIni writer, so this one has to be taken out here.
  TKqConfManager::ConfWriterSetP(dtDbGlobal, nullptr);
}

TEST_F(KqConfListTest, FormGeometryAndWindowState) {
  // Positions are taken relative to the usable screen area, so they stay valid wherever that area
  // begins.
  const QRect a = QGuiApplication::primaryScreen()->availableGeometry();
  {
    QWidget fm;
    fm.setObjectName("fmGeo");
    fm.setGeometry(a.x() + 30, a.y() + 40, 400, 300);
    fm.show();
    fm.showMaximized();
    QCoreApplication::processEvents();
    ASSERT_TRUE(fm.isMaximized());
    TComponentValue* xCv = TComponentValue::xInstF();
    // a plain widget is no form: it counts as a panel
    EXPECT_EQ(xCv->sGetF(&fm, "ws"), "");
  }
  QDialog fm;
  fm.setObjectName("fmGeo");
  fm.setGeometry(a.x() + 30, a.y() + 40, 400, 300);
  fm.show();
  fm.showMaximized();
  QCoreApplication::processEvents();
  TComponentValue* xCv = TComponentValue::xInstF();
  const QString sStored = xCv->sGetF(&fm, "ws");
  // The stored rectangle is the normal one, not the maximised one, as left, top, right, bottom: 30
  // + 400 gives 430 and 40 + 300 gives 340. The 2 is the value of Qt::WindowMaximized.
  EXPECT_EQ(sStored,
            QString("s(%1,%2,%3,%4)w(2)").arg(a.x() + 30).arg(a.y() + 40).arg(a.x() + 430).arg(a.y() + 340));

  QDialog fm2;
  xCv->SetP(&fm2, sStored, "ws");
  EXPECT_TRUE(fm2.windowState().testFlag(Qt::WindowMaximized));  // restored as it was written
  // Leaving the maximised state reveals the normal geometry that was restored beneath it.
  fm2.setWindowState(Qt::WindowNoState);
  EXPECT_EQ(fm2.geometry(), QRect(a.x() + 30, a.y() + 40, 400, 300));

  // too small: the minimum size; a part that does not fit is logged
  TRecordingSink xSink;
  QDialog fm3;
  xCv->SetP(&fm3,
            QString("s(%1,%2,%3,%4)x(1)").arg(a.x() + 10).arg(a.y() + 20).arg(a.x() + 20).arg(a.y() + 30),
            "ws");
  // The stored size is 10 by 10 and is raised to 320 by 200. The unknown part x(1) is logged
  // without stopping the rest.
  EXPECT_EQ(fm3.geometry(), QRect(a.x() + 10, a.y() + 20, 320, 200));
  EXPECT_EQ(xSink.xTexts(), QStringList{"fm val mismatch: x(1)"});

  // a dialog of fixed size takes only the position
  QDialog fm4;
  fm4.setFixedSize(250, 150);
  xCv->SetP(&fm4,
            QString("s(%1,%2,%3,%4)w(Max)").arg(a.x() + 50).arg(a.y() + 60).arg(a.x() + 950).arg(a.y() + 960),
            "ws");
  // The text asks for 900 by 900, but the fixed size wins. The window state is accepted as the
  // word "Max" as well as the number.
  EXPECT_EQ(fm4.pos(), QPoint(a.x() + 50, a.y() + 60));
  EXPECT_EQ(fm4.size(), QSize(250, 150));
  EXPECT_TRUE(fm4.windowState().testFlag(Qt::WindowMaximized));
}

}  // namespace
