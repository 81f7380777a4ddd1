#include "Settings.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "KqRadioGroup.h"

QPointer<TfrSettings> frSettings;
std::function<QString()> TfrSettings::xExeFindQuickF;
std::function<QString()> TfrSettings::xExeFindFullF;
QString TfrSettings::sBrekkanDirDefault = QStringLiteral("/opt/brekkans/bin");

namespace {

QWidget* xPageF(QTabWidget* pc, const char* sName, const char* sCaption) {
  auto* x = new QWidget(pc);
  x->setObjectName(QString::fromLatin1(sName));
  pc->addTab(x, QString::fromUtf8(sCaption));
  return x;
}

template <class T>
T* xNamedF(QWidget* xParent, const char* sName) {
  auto* x = new T(xParent);
  x->setObjectName(QString::fromLatin1(sName));
  return x;
}

QCheckBox* xCbxF(QWidget* xParent, const char* sName, const char* sCaption, bool fOn) {
  auto* x = xNamedF<QCheckBox>(xParent, sName);
  x->setText(QString::fromUtf8(sCaption));
  x->setChecked(fOn);
  return x;
}

QSpinBox* xUdF(QWidget* xParent, const char* sName, int iMin, int iMax, int iStep, int iDefault) {
  auto* x = xNamedF<QSpinBox>(xParent, sName);
  x->setRange(iMin, iMax);
  x->setSingleStep(iStep);
  x->setValue(iDefault);
  x->setAlignment(Qt::AlignRight);
  return x;
}

QLabel* xLbF(QWidget* xParent, const char* sCaption) {
  return new QLabel(QString::fromUtf8(sCaption), xParent);
}

// A row of widgets, left-aligned.
QHBoxLayout* xRowF(std::initializer_list<QWidget*> axW) {
  auto* x = new QHBoxLayout;
  for (QWidget* w : axW) x->addWidget(w);
  x->addStretch();
  return x;
}

}  // namespace

TfrSettings* TfrSettings::xFrBaseF() {
  return xBase;
}

void TfrSettings::FrBaseSetP(TfrSettings* x) {
  xBase = x;
}

TfrSettings::TfrSettings(QObject* AOwner) : TfrKqAllPnl(AOwner) {
  auto* xCliLay = new QVBoxLayout(pnlCli);
  xCliLay->setContentsMargins(2, 2, 2, 2);
  pc = xNamedF<QTabWidget>(pnlCli, "pc");
  xCliLay->addWidget(pc);

  // Allgemein
  tshGeneral = xPageF(pc, "tshGeneral", "Allgemein");
  auto* xGen = new QVBoxLayout(tshGeneral);
  auto* xGenForm = new QFormLayout;
  edBrekkanDir = xNamedF<QLineEdit>(tshGeneral, "edBrekkanDir");
  xGenForm->addRow(xLbF(tshGeneral, "Brekkans Verzeichnis:"), edBrekkanDir);
  edDiffToolExt = xNamedF<QLineEdit>(tshGeneral, "edDiffToolExt");
  xGenForm->addRow(xLbF(tshGeneral, "Externes Vergleichstool:"), edDiffToolExt);
  frLang = new TfrKqEditBtnRow(tshGeneral);
  frLang->setObjectName(QStringLiteral("frLang"));
  frLang->Align = alLeft;
  cbxShowLangInToolbar = xCbxF(tshGeneral, "cbxShowLangInToolbar", "In Toolbar anzeigen", false);
  cbxShowLangInToolbar->setVisible(false);
  auto* xLangRow = xRowF({frLang, cbxShowLangInToolbar});
  xGenForm->addRow(xLbF(tshGeneral, "Landessprache:"), xLangRow);
  xGen->addLayout(xGenForm);

  auto* grpProj = xNamedF<QGroupBox>(tshGeneral, "grpProj");
  grpProj->setTitle(QStringLiteral("Projekt"));
  auto* xProj = new QVBoxLayout(grpProj);
  cbxProjAutoSave = xCbxF(grpProj, "cbxProjAutoSave", "Automatisch speichern", false);
  udProjAutoSaveMin = xUdF(grpProj, "udProjAutoSaveMin", 1, 9999, 100, 10);
  xProj->addLayout(xRowF({cbxProjAutoSave, udProjAutoSaveMin, xLbF(grpProj, "Minuten")}));
  udHistCntMax = xUdF(grpProj, "udHistCntMax", 0, 30, 1, 12);
  xProj->addLayout(xRowF({xLbF(grpProj, "Projekt Historie"), udHistCntMax, xLbF(grpProj, "Einträge")}));
  udProjHistTbrCnt = xUdF(grpProj, "udProjHistTbrCnt", 0, 9, 1, 3);
  xProj->addLayout(xRowF({xLbF(grpProj, "Titelleiste:"), udProjHistTbrCnt, xLbF(grpProj, "Einträge")}));
  xGen->addWidget(grpProj);

  udExecStatDays = xUdF(tshGeneral, "udExecStatDays", 0, 9999, 1, 730);
  xGen->addLayout(xRowF({xLbF(tshGeneral, "Befehls Historie"), udExecStatDays, xLbF(tshGeneral, "Tage")}));
  cbxTextSizeSaveIndividual =
      xCbxF(tshGeneral, "cbxTextSizeSaveIndividual", "Textgrößen individuell speichern", false);
  cbxVlrLoadSkip = xCbxF(tshGeneral, "cbxVlrLoadSkip", "VLR nicht laden", false);
  cbxNoMultiThread = xCbxF(tshGeneral, "cbxNoMultiThread", "Kein multi threading", false);
  xGen->addWidget(cbxTextSizeSaveIndividual);
  xGen->addWidget(cbxVlrLoadSkip);
  xGen->addWidget(cbxNoMultiThread);
  xGen->addStretch();

  // 3D Ansicht
  tsh3dView = xPageF(pc, "tsh3dView", "3D Ansicht");
  auto* x3d = new QVBoxLayout(tsh3dView);
  cbxViewUsePreview = xCbxF(tsh3dView, "cbxViewUsePreview", "Punkte in Vorschau laden", false);
  udPreviewPntCnt = xUdF(tsh3dView, "udPreviewPntCnt", 1, 5000, 10, 100);
  x3d->addLayout(xRowF({cbxViewUsePreview, udPreviewPntCnt, xLbF(tsh3dView, "Tausend")}));
  cbxViewPreloadOnSelect =
      xCbxF(tsh3dView, "cbxViewPreloadOnSelect", "Punkte schon bei Dateiauswahl laden", false);
  x3d->addWidget(cbxViewPreloadOnSelect);
  udViewPntCntTotal = xUdF(tsh3dView, "udViewPntCntTotal", 100, 9000000, 100, 5000);
  cbxFilePointsLoadAll = xCbxF(tsh3dView, "cbxFilePointsLoadAll", "Alle laden", false);
  cbxFilePointsLoadAll->setToolTip(QStringLiteral("Immer alle Punkte in Speicher laden"));
  x3d->addLayout(xRowF({xLbF(tsh3dView, "Anzahl Punkte für Gesamtansicht:"), udViewPntCntTotal,
                        xLbF(tsh3dView, "Tausend"), cbxFilePointsLoadAll}));
  udRasterMbMax = xUdF(tsh3dView, "udRasterMbMax", 1, 9999, 100, 100);
  x3d->addLayout(
      xRowF({xLbF(tsh3dView, "Max. Dateigröße für Rasterdateien"), udRasterMbMax, xLbF(tsh3dView, "MB")}));
  udShpLimitCnt = xUdF(tsh3dView, "udShpLimitCnt", 1, 9999, 100, 10);
  x3d->addLayout(xRowF(
      {xLbF(tsh3dView, "Vektordateien kürzen ab"), udShpLimitCnt, xLbF(tsh3dView, "Tausend Elementen")}));
  x3d->addStretch();

  // Bedienung
  tshOperation = xPageF(pc, "tshOperation", "Bedienung");
  auto* xOp = new QVBoxLayout(tshOperation);
  rgpUserMode = xNamedF<TKqRadioGroup>(tshOperation, "rgpUserMode");
  rgpUserMode->setTitle(QStringLiteral("Benutzermodus"));
  rgpUserMode->SetItems({QStringLiteral("Einfach"), QStringLiteral("Experte")});
  rgpUserMode->SetItemIndex(lumExpert);
  xOp->addWidget(rgpUserMode);
  cbxAskUserMode = xCbxF(tshOperation, "cbxAskUserMode", "Benutzermodus bei Start festlegen", true);
  cbxUserModeFastSwitch = xCbxF(tshOperation, "cbxUserModeFastSwitch", "Benutzermodus wechseln anzeigen", false);
  cbxConsoleAssistantOff = xCbxF(tshOperation, "cbxConsoleAssistantOff", "Konsolen Assistent (Strg-J) aus", false);
  cbxProjLastIgnore = xCbxF(tshOperation, "cbxProjLastIgnore", "Mit leerem Projekt starten", false);
  for (QWidget* x : {cbxAskUserMode, cbxUserModeFastSwitch, cbxConsoleAssistantOff, cbxProjLastIgnore})
    xOp->addWidget(x);
  auto* grpAsk = xNamedF<QGroupBox>(tshOperation, "grpAsk");
  grpAsk->setTitle(QStringLiteral("Rückfragen"));
  auto* xAsk = new QVBoxLayout(grpAsk);
  cbxAsk3dViewRemove = xCbxF(grpAsk, "cbxAsk3dViewRemove", "Entfernen von Dateien aus 3D Ansicht", true);
  cbxAskMultiFileOff = xCbxF(grpAsk, "cbxAskMultiFileOff", "3D Mehrfach Datei Ansicht beenden", true);
  cbxAskAbortExecute = xCbxF(grpAsk, "cbxAskAbortExecute", "Ausführung abbrechen (Shift-Escape)", true);
  for (QWidget* x : {cbxAsk3dViewRemove, cbxAskMultiFileOff, cbxAskAbortExecute}) xAsk->addWidget(x);
  xOp->addWidget(grpAsk);
  xOp->addStretch();

  // Intern: never shown
  xtshInternal = xPageF(pc, "xtshInternal", "Intern");
  auto* xInt = new QVBoxLayout(xtshInternal);
  pnlInvisible = xNamedF<QWidget>(xtshInternal, "pnlInvisible");
  auto* xInv = new QFormLayout(pnlInvisible);
  lbDb = xLbF(pnlInvisible, "DB:");
  lbDb->setObjectName(QStringLiteral("lbDb"));
  edDbFile = xNamedF<QLineEdit>(pnlInvisible, "edDbFile");
  edDbBrekkans = xNamedF<QLineEdit>(pnlInvisible, "edDbBrekkans");
  xInv->addRow(lbDb, edDbFile);
  xInv->addRow(QString(), edDbBrekkans);
  lbWarning = xLbF(pnlInvisible, "Warnung");
  lbWarning->setObjectName(QStringLiteral("lbWarning"));
  lbError = xLbF(pnlInvisible, "Fehler");
  lbError->setObjectName(QStringLiteral("lbError"));
  xInv->addRow(lbWarning, lbError);
  udCpuCoreMax = xUdF(pnlInvisible, "udCpuCoreMax", 1, 128, 1, 4);
  xInv->addRow(xLbF(pnlInvisible, "CPU Kerne:"), udCpuCoreMax);
  xcbxNoDebugExceptions = xCbxF(pnlInvisible, "xcbxNoDebugExceptions", "NoDebugExceptions", false);
  xInv->addRow(QString(), xcbxNoDebugExceptions);
  xInt->addWidget(pnlInvisible);
  pnlInvisible->setVisible(false);
}

TfrSettings::~TfrSettings() {
  fDestroyingPage = true;
}

void TfrSettings::InitP() {
  TfrKqAllPnl::InitP();
}

void TfrSettings::tmInitTimer() {
  TfrKqAllPnl::tmInitTimer();
}

void TfrSettings::HideP() {
  TfrKqAllPnl::HideP();
}

void TfrSettings::FrameExit() {}

void TfrSettings::LangTransFinalFrP() {
  TfrKqAllPnl::LangTransFinalFrP();
  frLang->DoSetButtonWidthP();
}

QString TfrSettings::BrekkanDir() const {
  return QString();
}

QString TfrSettings::DbFileBrekkans() {
  return edDbBrekkans->text();
}

QString TfrSettings::DbFileTavenor() {
  return edDbFile->text();
}

TLasUserMode TfrSettings::LasUserMode() const {
  return lumExpert;
}

int TfrSettings::PreviewPntCnt() const {
  return udPreviewPntCnt->value() * 1000;
}

qint64 TfrSettings::ViewPntCntTotal() const {
  return qint64(udViewPntCntTotal->value()) * 1000;
}

void TfrSettings::UserModeInitThisP(ILasUserMode* xFr) {
  if (xFr) xFr->UserModeChangeP(LasUserMode(), LasUserMode() == lumExpert);
}

void TfrSettings::rgpUserModeClick() {}

void TfrSettings::UserModeSetP(TLasUserMode) {}

void TfrSettings::DockLoadAdjustP() {}

void TfrSettings::FrLangChange(int) {}

void TfrSettings::ShutdownP() {
  fShutdown = true;
}

bool TfrSettings::fShutdownF() {
  return fShutdown;
}
