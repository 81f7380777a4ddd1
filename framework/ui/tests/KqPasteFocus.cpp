// Pasting on a real window system, the clipboard owned by another program:
// while it runs, every kind of text field of the program takes its text by the
// paste key, the field's menu and the middle button; once it has ended, a paste
// inserts nothing and the status line says so, as it does for a clipboard
// holding no text.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <memory>

#include "KqPaste.h"
#include "KqUiTestSupport.h"
#include "KqVclTextEditor.h"
#include "TestKit.h"

namespace {

constexpr char csOwnerEnv[] = "TAV_PASTE_OWNER_FILE";
const QString csClip = QStringLiteral("4711");

bool fWaitF(const std::function<bool()>& xCond, int iMs = 20000) {
  QDeadlineTimer xEnd(iMs);
  while (!xCond()) {
    if (xEnd.hasExpired()) return false;
    QTest::qWait(10);
  }
  return true;
}

// The other program: owns the clipboard and the selection until told to end.
TEST(KqPasteFocusRestarted, ClipboardOwner) {
  const QString sFile = qEnvironmentVariable(csOwnerEnv);
  if (sFile.isEmpty()) GTEST_SKIP() << "the clipboard's owner of the test below";
  xUiAppF();
  QGuiApplication::clipboard()->setText(csClip, QClipboard::Clipboard);
  QGuiApplication::clipboard()->setText(csClip, QClipboard::Selection);
  QFile(sFile + ".owned").open(QIODevice::WriteOnly);
  ASSERT_TRUE(fWaitF([&] { return QFile::exists(sFile + ".end"); }, 60000));
}

TEST(KqPasteFocus, APasteWhoseClipboardOwnerHasEndedPastesNothingAndSaysSo) {
  ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "needs an X server: run it under xvfb-run";
  xUiAppF();
  kqpaste::GuardInstallP();
  testkit::TempDir xDir;
  const QString sFile = QString::fromStdString((xDir.path() / "owner").string());

  QWidget xForm;
  auto* xLay = new QVBoxLayout(&xForm);
  auto* le = new QLineEdit(&xForm);
  auto* pe = new QPlainTextEdit(&xForm);
  auto* te = new TKqTextEditor(&xForm);
  auto* sb = new QSpinBox(&xForm);
  sb->setRange(0, 99999);
  auto* cb = new QComboBox(&xForm);
  cb->setEditable(true);
  for (QWidget* w : {static_cast<QWidget*>(le), static_cast<QWidget*>(pe), static_cast<QWidget*>(te),
                     static_cast<QWidget*>(sb), static_cast<QWidget*>(cb)})
    xLay->addWidget(w);
  xForm.resize(400, 500);
  xForm.show();
  xForm.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&xForm));

  const struct {
    const char* sName;
    QWidget* xFocus;
    std::function<QString()> sText;
    std::function<void()> xClear;
  } axFields[] = {
      {"line edit", le, [&] { return le->text(); }, [&] { le->clear(); }},
      {"plain text edit", pe, [&] { return pe->toPlainText(); }, [&] { pe->clear(); }},
      {"the program's text editor", te, [&] { return te->toPlainText(); }, [&] { te->clear(); }},
      {"spin box", sb, [&] { return sb->cleanText(); }, [&] { sb->findChild<QLineEdit*>()->clear(); }},
      {"editable combo box", cb, [&] { return cb->currentText(); }, [&] { cb->clearEditText(); }},
  };
  // The field's menu, open, and its paste.
  auto MenuPasteF = [](QWidget* w) -> QAction* {
    QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(5, 5), w->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(w, &e);
    QMenu* m = nullptr;
    if (!fWaitF([&] { return (m = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; }))
      return nullptr;
    for (QAction* x : m->actions())
      if (x->objectName() == QLatin1String("edit-paste") || x->text().section(u'\t', 0, 0) == QLineEdit::tr("&Paste"))
        return x;
    return nullptr;
  };
  auto MenuCloseP = [] {
    if (QWidget* m = QApplication::activePopupWidget()) m->close();
  };
  // Every way to paste into every field: each pasted exactly sWant; answers
  // how many pastes were tried (a menu may offer none).
  auto iPasteAllF = [&](const QString& sWant) {
    int n = 0;
    for (const auto& f : axFields) {
      SCOPED_TRACE(f.sName);
      f.xClear();
      f.xFocus->setFocus();
      EXPECT_TRUE(fWaitF([&] { return f.xFocus->hasFocus(); }));
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
      EXPECT_EQ(f.sText(), sWant) << "the paste key";
      ++n;
    }
    for (QWidget* w : {static_cast<QWidget*>(le), static_cast<QWidget*>(pe->viewport())}) {
      le->clear();
      pe->clear();
      QAction* a = MenuPasteF(w);
      EXPECT_TRUE(a);
      if (a && a->isEnabled()) {
        a->trigger();
        ++n;
      }
      MenuCloseP();
      EXPECT_EQ(w == le ? le->text() : pe->toPlainText(), sWant) << "the menu's paste";
    }
    pe->clear();
    QTest::mouseClick(pe->viewport(), Qt::MiddleButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(pe->toPlainText(), sWant) << "the middle button";
    return n + 1;
  };
  auto AllSaidNothingPastedP = [](const TRecordingSink& x, int n) {
    EXPECT_EQ(x.xStatus.size(), n) << x.xStatus.join('|').toStdString();
    for (const QString& s : x.xStatus) EXPECT_TRUE(s.contains(QStringLiteral("nichts eingefügt"))) << s.toStdString();
  };

  QProcess xOwner;
  QProcessEnvironment xEnv = QProcessEnvironment::systemEnvironment();
  xEnv.insert(QString::fromLatin1(csOwnerEnv), sFile);
  xOwner.setProcessEnvironment(xEnv);
  xOwner.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--gtest_filter=KqPasteFocusRestarted.ClipboardOwner")});
  // the owner ends with the test, also with one that failed
  const std::unique_ptr<QProcess, void (*)(QProcess*)> xEnd(&xOwner, [](QProcess* x) {
    x->kill();
    x->waitForFinished(10000);
  });
  ASSERT_TRUE(fWaitF([&] { return QFile::exists(sFile + ".owned"); }, 60000)) << xOwner.readAll().toStdString();
  ASSERT_TRUE(fWaitF([] { return QGuiApplication::clipboard()->text() == csClip; }));
  {
    TRecordingSink xSink(true);
    EXPECT_EQ(iPasteAllF(csClip), 8);
    EXPECT_TRUE(xSink.xStatus.isEmpty()) << xSink.xStatus.join('|').toStdString();
  }
  // a menu opened while the owner runs, its paste chosen after it has ended
  le->clear();
  le->setFocus();
  QAction* xMenuPaste = MenuPasteF(le);
  ASSERT_TRUE(xMenuPaste && xMenuPaste->isEnabled());
  QFile(sFile + ".end").open(QIODevice::WriteOnly);
  ASSERT_TRUE(xOwner.waitForFinished(60000));
  EXPECT_EQ(xOwner.exitCode(), 0) << xOwner.readAll().toStdString();
  ASSERT_TRUE(fWaitF([] { return QGuiApplication::clipboard()->text().isEmpty(); }));
  {
    TRecordingSink xSink(true);
    xMenuPaste->trigger();
    MenuCloseP();
    EXPECT_EQ(le->text(), "");
    AllSaidNothingPastedP(xSink, 1);
  }
  // the clipboard has no owner, or data of another kind: nothing to paste, and the status line says so
  for (const bool fOtherKind : {false, true}) {
    SCOPED_TRACE(fOtherKind ? "data of another kind" : "the owner ended");
    if (fOtherKind) {
      auto* xData = new QMimeData;
      xData->setData(QStringLiteral("application/x-tav-points"), "\x01\x02");
      QGuiApplication::clipboard()->setMimeData(xData, QClipboard::Clipboard);
      QGuiApplication::clipboard()->setMimeData(new QMimeData, QClipboard::Selection);
    }
    TRecordingSink xSink(true);
    AllSaidNothingPastedP(xSink, iPasteAllF(QString()));
  }
  QGuiApplication::clipboard()->clear();
}

}  // namespace
