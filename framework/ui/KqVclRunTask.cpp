#include "KqVclRunTask.h"

#include <QAction>
#include <QBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QToolButton>

#include "KqConsole.h"
#include "KqExceptions.h"
#include "KqRes.h"
#include "KqVclGui.h"

namespace {

// A progress bar paints a new value at once, whole window flush and all;
// thirty runs that start, report and end would hold the window with it.
// The new value is painted with the window's next update instead.
void BarSetP(QProgressBar* x, int iValue) {
  if (x->value() == iValue) return;
  x->setUpdatesEnabled(false);
  x->setValue(iValue);
  x->setUpdatesEnabled(true);  // asks for the update
}

}  // namespace

TfrKqVclRunTask::TfrKqVclRunTask(QObject* AOwner) : TfrKq(AOwner) {
  resize(142, 27);
  auto* xLay = new QVBoxLayout(this);
  xLay->setContentsMargins(0, 0, 0, 0);
  xLay->setSpacing(0);
  auto* xRow = new QHBoxLayout();
  xRow->setSpacing(0);
  btnDo = new QToolButton(this);
  btnDo->setObjectName(QStringLiteral("btnDo"));
  btnDo->setFixedWidth(22);
  btnDo->setFocusPolicy(Qt::NoFocus);
  btnDo->setToolButtonStyle(Qt::ToolButtonIconOnly);
  btnDo->setIconSize(QSize(16, 16));
  btnDo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  edCommand = new QLineEdit(this);
  edCommand->setObjectName(QStringLiteral("edCommand"));
  edCommand->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  // What the user types into the edit is the command from then on.
  connect(edCommand, &QLineEdit::textChanged, this, [this](const QString& s) {
    if (!fCommandSetting) sCommand = s;
  });
  pbrCpu = new QProgressBar(this);
  pbrCpu->setObjectName(QStringLiteral("pbrCpu"));
  pbrCpu->setOrientation(Qt::Vertical);
  pbrCpu->setFixedWidth(17);
  pbrCpu->setTextVisible(false);
  pbrCpu->setToolTip(QStringLiteral("CPU %"));
  pbrProgress = new QProgressBar(this);
  pbrProgress->setObjectName(QStringLiteral("pbrProgress"));
  pbrProgress->setFixedHeight(7);
  pbrProgress->setTextVisible(false);
  pbrProgress->setToolTip(QStringLiteral("Fortschrittanzeige"));
  for (QProgressBar* x : {pbrCpu, pbrProgress}) {
    x->setRange(0, 100);
    x->setValue(0);
  }
  xRow->addWidget(btnDo);
  xRow->addWidget(edCommand, 1);
  xRow->addWidget(pbrCpu);
  xLay->addLayout(xRow, 1);
  xLay->addWidget(pbrProgress);

  acRun = xActionCreateF(al, QStringLiteral("acRun"), QStringLiteral("Start"), imgRun, [this] { RunP(); });
  acKill = xActionCreateF(al, QStringLiteral("acKill"), QStringLiteral("Abbruch"), imgKill, [this] { KillP(); });
  for (QAction* x : {acRun, acKill}) x->setToolTip(x->text());
  mniRun = acRun;
  mniKill = acKill;
  ppm->addAction(acRun);
  ppm->addAction(acKill);
}

TfrKqVclRunTask::~TfrKqVclRunTask() {
  try {
    KillP();
  } catch (...) {
    LogExceptionP(QStringLiteral("run task free"), ltError);
  }
}

void TfrKqVclRunTask::InitP() {
  TfrKq::InitP();
  sInfo = objectName();
  TaskCreateP();
  ButtonShowP(acRun);
}

void TfrKqVclRunTask::TaskCreateP() {
  xCp = new TConsoleTask(this);
  xCp->setObjectName(QStringLiteral("xCp"));
}

void TfrKqVclRunTask::ButtonShowP(QAction* x) {
  btnDo->setDefaultAction(x);
  btnDo->setText(QString());  // icon only
}

void TfrKqVclRunTask::EditColorP(bool fRunning) {
  QPalette xPal = edCommand->palette();
  xPal.setColor(QPalette::Base, fRunning ? QColor(0x90, 0xEE, 0x90) : palette().color(QPalette::Base));
  edCommand->setPalette(xPal);
}

void TfrKqVclRunTask::SetCommandText(const QString& s) {
  // The edit holds at most 32767 characters: it shows the start of a longer
  // line, the frame keeps the whole.
  fCommandSetting = true;
  edCommand->setText(s);
  edCommand->setCursorPosition(0);
  fCommandSetting = false;
  sCommand = s;
}

void TfrKqVclRunTask::RunP() {
  if (!xCp) TaskCreateP();
  xCp->SetIndirect(fIndirect);
  xCp->SetCommand(sCommand);
  sInfo += u'(' + xCp->sInfoF() + u')';
  xCp->PrepareP(
      [this](TConsoleTask* t) {
        ButtonShowP(acKill);
        EditColorP(true);
        BarSetP(pbrProgress, 0);
        BarSetP(pbrCpu, 100);
        if (OnStart) OnStart(t);
      },
      [this](TConsoleTask* t) {
        ButtonShowP(acRun);
        EditColorP(false);
        if (OnEnd) OnEnd(t);
        // Queued: the owner frees the frame only after this event is done.
        QMetaObject::invokeMethod(
            this,
            [xFr = QPointer<TfrKqVclRunTask>(this), xId = xLink] {
              if (xFr && xFr->OnEndMessage) xFr->OnEndMessage(xFr, xId);
            },
            Qt::QueuedConnection);
      },
      [this](TConsoleTask* t) {
        BarSetP(pbrProgress, t->bProgressF());
        BarSetP(pbrCpu, t->CpuLoad());
        if (OnProgress) OnProgress(t);
      },
      [this](TConsoleTask* t, const QString& s) {
        if (OnPipeOut) OnPipeOut(t, s);
      },
      [this](TConsoleTask* t, const QString& s) {
        if (OnPipeErr) OnPipeErr(t, s);
      });
  try {
    xCp->RunP();
  } catch (...) {
    LogExceptionP(QStringLiteral("run"), ltError);
    throw;
  }
}

void TfrKqVclRunTask::KillP() {
  BarSetP(pbrProgress, 0);
  BarSetP(pbrCpu, 0);
  EditColorP(false);
  if (!xCp) return;
  TConsoleTask* x = xCp;
  xCp = nullptr;
  x->KillP(1);  // the end callback runs on the live task
  x->deleteLater();
}
