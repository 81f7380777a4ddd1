// A small window built from the framework's classes, saved as a picture
// beside the test program (frameworkui_demo.png) so that its look can be
// reviewed.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolBar>

#include "KqConfIni.h"
#include "KqConfList.h"
#include "KqRes.h"
#include "KqUiTestSupport.h"
#include "KqVclDlg.h"
#include "KqVclEditBtnRow.h"
#include "KqVclEditNumTbrPntSize.h"
#include "KqVclFrAllPnl.h"
#include "KqVclFrLogTxt.h"
#include "KqVclGui.h"
#include "KqVclMsg.h"
#include "KqVclTextEditor.h"
#include "TestKit.h"

namespace {

// A strip of colour dots: the run ramp of the resource form.
class TRampStrip : public QWidget {
 public:
  using QWidget::QWidget;
  // Twelve dots take the width less 70 pixels, which stay free on the right for the caption drawn
  // over the whole rectangle.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const int n = 12, w = width() - 70;
    for (int i = 0; i < n; ++i) {
      // The left edge multiplies before it divides, so rounding does not add up: with w = 100 the
      // last dot starts at 91, where 11 steps of the rounded width 8 would end at 88.
      const QRect r(i * w / n, 0, w / n, height());
      // The dots are spread over the whole ramp whatever its length: dot 0 takes the first colour
      // and dot 11 the last, as 11 * (size - 1) / 11 is size - 1.
      ColorSwatchDrawP(p, r, xClRunRamp[i * (xClRunRamp.size() - 1) / (n - 1)], 80);
    }
    TextOutAlignedP(p, rect(), QStringLiteral("Rampe"), taRightJustify);
  }
};

// A frame filled wholly in its constructor: a form layout on pnlCli for the fields and one button
// placed by hand on pnlBtm. Q_OBJECT in a .cpp file is why the moc output is included at the end.
class TfrDemoLayer : public TfrKqAllPnl {
  Q_OBJECT
 public:
  explicit TfrDemoLayer(QObject* AOwner) : TfrKqAllPnl(AOwner) {
    xlbTitle->setText(QStringLiteral("Ebenen"));
    auto* xForm = new QFormLayout(pnlCli);
    auto* edFile = new QLineEdit(QStringLiteral("halde_nord.laz"), pnlCli);
    edFile->setObjectName(QStringLiteral("edFile"));
    auto* edLocked = new QLineEdit(QStringLiteral("gesperrt"), pnlCli);
    edLocked->setObjectName(QStringLiteral("edLocked"));
    EditLookEnabledP(edLocked, false);
    auto* cbMode = new QComboBox(pnlCli);
    cbMode->setObjectName(QStringLiteral("cbMode"));
    cbMode->addItems({QStringLiteral("Höhe"), QStringLiteral("Intensität"), QStringLiteral("Klasse")});
    auto* cbxShow = new QCheckBox(QStringLiteral("Punkte anzeigen"), pnlCli);
    cbxShow->setObjectName(QStringLiteral("cbxShow"));
    cbxShow->setChecked(true);
    auto* xRamp = new TRampStrip(pnlCli);
    xRamp->setMinimumHeight(22);
    xForm->addRow(QStringLiteral("Datei"), edFile);
    xForm->addRow(QStringLiteral("Quelle"), edLocked);
    xForm->addRow(QStringLiteral("Farbe"), cbMode);
    xForm->addRow(QString(), cbxShow);
    xForm->addRow(QString(), xRamp);
    auto* frSize = xKqCreateF<TfrKqEditNumTbrPntSize>(pnlCli);
    frSize->SetCaption(QStringLiteral("Punktgröße"));
    frSize->MinMaxSetP(1, 10, 0);
    // Comes after MinMaxSetP, which picks a number of decimals of its own from the range and would
    // overwrite this one.
    frSize->SetDecimals(0);
    frSize->SetValueNum(4);
    frSize->setMinimumWidth(300);
    xForm->addRow(frSize);
    auto* frMode = xKqCreateF<TfrKqEditBtnRow>(pnlCli);
    frMode->InitBtnP({TItemBtn{QStringLiteral("Einfach"), QString(), -1},
                      TItemBtn{QStringLiteral("Experte"), QString(), imgOk}});
    frMode->setFixedHeight(26);
    // The value text of a button row is the index of the marked button, so "1" marks the second
    // one, "Experte".
    frMode->SetValueText(QStringLiteral("1"));
    xForm->addRow(QStringLiteral("Modus"), frMode);
    auto* frLog = xKqCreateF<TfrKqLogTxt>(pnlCli);
    frLog->InitOkP();
    // One entry of each of four kinds, so that the picture shows how they differ.
    frLog->DoLogP(QStringLiteral("Datei [halde_nord.laz] geladen"), ltInfo, {}, nullptr);
    frLog->DoLogP(QStringLiteral("Exec[LogClear]"), ltAction, {}, nullptr);
    frLog->DoLogP(QStringLiteral("Punktdichte gering"), ltWarning, {}, nullptr);
    frLog->DoLogP(QStringLiteral("Datei [x.laz] nicht gefunden."), ltError, {}, nullptr);
    frLog->setMinimumHeight(110);
    xForm->addRow(frLog);
    auto* xBtn = new QPushButton(xImageF(imgOpen), QStringLiteral("Öffnen"), pnlBtm);
    xBtn->setObjectName(QStringLiteral("btnOpen"));
    xBtn->move(6, 8);
    fSpBtmShow = true;
  }
};

TEST(KqVclDemo, DemoWindowCanBeGrabbed) {
  xUiAppF();
  testkit::TempDir xDir;
  // Settings go to an ini file in the temporary folder while the window lives, not to the user's
  // own. The last line of the test takes this writer away again, before the folder is removed.
  TKqConfManager::ConfWriterSetP(ctIni, std::make_shared<TKqConfReadWriteIni>(
                                            QString::fromStdString((xDir.path() / "demo.ini").string())));
  TRecordingSink xSink;
  TfmRes xRes(nullptr);
  xSink.xEntries.clear();
  auto* fm = xKqCreateF<TfmKqVclDlg>(&xUiAppF(), QStringLiteral("fmDemo"));
  fm->setWindowTitle(QStringLiteral("tavenor"));
  auto* fr = xKqCreateF<TfrDemoLayer>(fm);
  fr->SetParent(fm->pnlCli);
  auto* xLay = new QVBoxLayout(fm->pnlCli);
  xLay->setContentsMargins(4, 4, 4, 4);
  xLay->addWidget(fr);
  fr->ShowP();
  fm->resize(480, 520);
  fm->show();
  // Showing only queues the work of layout and painting; it has to run before the grab.
  QCoreApplication::processEvents();
  const QImage x = fm->grab().toImage();
  ASSERT_FALSE(x.isNull());
  // The picture counts device pixels: at a ratio of 2 the window of 480 x 520 gives 960 x 1040.
  EXPECT_EQ(x.size(), fm->size() * fm->devicePixelRatio());
  const QString sFn = QCoreApplication::applicationDirPath() + QStringLiteral("/frameworkui_demo.png");
  EXPECT_TRUE(x.save(sFn));

  // the confirmation with its check box, for the same review
  std::unique_ptr<TMessageForm2> xDlg(xMessageDialogCreateF(
      QStringLiteral("Datei aus der Ansicht entfernen?"), mtConfirmation, {mbYes, mbNo, mbCancel}));
  // Shown with show() and not exec(), so the test goes on without anyone pressing a button.
  xDlg->show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(
      xDlg->grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/frameworkui_msg.png")));
  // Deleted by hand because its owner is the application object, which outlives the test.
  delete fm;
  TKqConfManager::ConfWriterSetP(ctIni, nullptr);
}

}  // namespace

#include "KqVclDemoTest.moc"
