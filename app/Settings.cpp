/*
 * Builds the settings page, restores its values and hands them to the program in the form it
 * needs. InitP first gives the fields to the settings list and connects their signals afterwards,
 * so restored values do not count as changes. Changes go out through OnSettingsChanged, at once
 * for the point and file limits and otherwise when the focus leaves the page or it is hidden. A
 * missing program folder is looked for in stages: the default folder, a quick search, then a full
 * search on a thread of its own that reports back to the GUI thread.
 */
#include "Settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDockWidget>
#include <QEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

#include "DataMain.h"
#include "DataUser.h"
#include "ExeFind.h"
#include "KqCheckBoxWrap.h"
#include "KqConfList.h"
#include "KqConsole.h"
#include "KqFlowLayout.h"
#include "KqFormat.h"
#include "KqIOUtils.h"
#include "KqInstance.h"
#include "KqRadioGroup.h"
#include "KqStrings.h"
#include "KqVclGui.h"
#include "KqVclMain.h"
#include "LasConsoleHost.h"

// Becomes null by itself when the page is destroyed, so users test it before each access.
QPointer<TfrSettings> frSettings;
// Replaceable finders for the two search stages. Left empty, the quick stage searches the PATH and
// the full stage walks through a few folder trees.
std::function<QString()> TfrSettings::xExeFindQuickF;
std::function<QString()> TfrSettings::xExeFindFullF;
// Written without a closing slash; BrekkanDir() adds it when the value is read.
QString TfrSettings::sBrekkanDirDefault = QStringLiteral("/opt/brekkans/bin");

namespace {

// The order of the calls is the order of the tabs. Object names are plain ASCII, while captions
// are UTF-8 because of their umlauts.
QWidget* xPageF(QTabWidget* pc, const char* sName, const char* sCaption) {
  auto* x = new QWidget(pc);
  x->setObjectName(QString::fromLatin1(sName));
  pc->addTab(x, QString::fromUtf8(sCaption));
  return x;
}

// Calls xDo when the widget's least size may have changed (its tabs, texts or font).
class TMinWatch : public QObject {
 public:
  // The watched widget is also the parent, so the filter lives as long as the widget and needs no
  // owner elsewhere.
  TMinWatch(QWidget* x, std::function<void()> xDoIn) : QObject(x), xDo(std::move(xDoIn)) { x->installEventFilter(this); }
  bool eventFilter(QObject* xObj, QEvent* e) override {
    switch (e->type()) {
      case QEvent::LayoutRequest:
      case QEvent::FontChange:
      case QEvent::StyleChange:
      case QEvent::Show:
        // Called before the widget itself handles the event; the event is then passed on and not
        // consumed.
        xDo();
        break;
      default:
        break;
    }
    return QObject::eventFilter(xObj, e);
  }

 private:
  std::function<void()> xDo;
};

// Creates a widget with its object name set, so that it can be found by that name later.
template <class T>
T* xNamedF(QWidget* xParent, const char* sName) {
  auto* x = new T(xParent);
  x->setObjectName(QString::fromLatin1(sName));
  return x;
}

// Check boxes wrap their texts: the page fits its column.
QCheckBox* xCbxF(QWidget* xParent, const char* sName, const char* sCaption, bool fOn) {
  auto* x = xNamedF<TKqCheckBoxWrap>(xParent, sName);
  x->setText(QString::fromUtf8(sCaption));
  x->setChecked(fOn);
  return x;
}

QSpinBox* xUdF(QWidget* xParent, const char* sName, int iMin, int iMax, int iStep, int iDefault) {
  auto* x = xNamedF<QSpinBox>(xParent, sName);
  // The range comes before the value: a new spin box ends at 99, so a default such as 730 days
  // would be cut to 99 if it were set first.
  x->setRange(iMin, iMax);
  x->setSingleStep(iStep);
  x->setValue(iDefault);
  x->setAlignment(Qt::AlignRight);
  return x;
}

void LogFmtP(const char* sPattern, std::initializer_list<TFmtArg> args, TLogType eLt) {
  LogP(sFormatSafeF(QString::fromUtf8(sPattern), args), eLt);
}

// Shows an English text of the log in the main window's status line, in the
// language now shown; without the main window it is logged.
void InfoShowP(const QString& sEn) {
  if (xKqMainForm)
    xKqMainForm->InfoP(xKqLang ? xKqLang->sTxtEnXxF(sEn) : sEn, ltInfo, 0, true);
  else
    LogP(sEn, ltInfo);
}

// The end of a search in the status line for a while: found (the folder is
// in the log and on the page), or not. A fixed text, so that it follows a
// switch of language as the search's own text does.
void InfoResultShowP(const QString& sEn) {
  if (xKqMainForm) xKqMainForm->InfoP(xKqLang ? xKqLang->sTxtEnXxF(sEn) : sEn, ltInfo, 20, false);
}

void InfoFoundP(const QString&) {
  InfoResultShowP(QStringLiteral("Brekkans bin dir found"));
}

void InfoNotFoundP() {
  InfoResultShowP(QStringLiteral("Brekkans bin dir not found (settings page)"));
}

// An empty name counts as not there, and so does a folder of that name.
bool fFileThereF(const QString& sFn) {
  return !sFn.isEmpty() && QFileInfo(sFn).isFile();
}

// The folder of the executable named on the first line of a finder's answer.
QString sExeDirF(const QString& sExe) {
  const QString s = sExe.section(u'\n', 0, 0).section(u'\r', 0, 0).trimmed();
  return s.isEmpty() ? QString() : QFileInfo(s).absolutePath();
}

// A caption that wraps its words where its line is narrower than it.
QLabel* xLbF(QWidget* xParent, const char* sCaption) {
  auto* x = new QLabel(QString::fromUtf8(sCaption), xParent);
  x->setWordWrap(true);
  return x;
}

// A row of a caption, a field, its unit and what follows, from the left; it
// continues in a further line where the column is narrower than the row. The
// field and its unit stay together.
TKqFlowLayout* xRowF(QWidget* xCaption, QWidget* xField, QWidget* xUnit, QWidget* xAfter = nullptr) {
  auto* x = new TKqFlowLayout;
  x->addWidget(xCaption);
  x->addWidget(xField);
  // Applies to the field just added, so it has to stand between the field and its unit.
  x->GlueToNextP();
  x->addWidget(xUnit);
  if (xAfter) x->addWidget(xAfter);
  return x;
}

}  // namespace

TfrSettings* TfrSettings::xFrBaseF() {
  return xBase;
}

void TfrSettings::FrBaseSetP(TfrSettings* x) {
  xBase = x;
}

// Creates the fields with the values that hold when nothing is stored. Nothing is restored,
// translated or connected to the settings list yet; that is left to InitP.
TfrSettings::TfrSettings(QObject* AOwner) : TfrKqAllPnl(AOwner) {
  auto* xCliLay = new QVBoxLayout(pnlCli);
  xCliLay->setContentsMargins(2, 2, 2, 2);
  // The pages scroll where the page is narrower than their rows, so that the
  // panels beside the settings keep their widths.
  pc = xNamedF<QTabWidget>(pnlCli, "pc");
  // rows wrap: the pages' height follows from the column's width
  QSizePolicy xPcPolicy = pc->sizePolicy();
  xPcPolicy.setHeightForWidth(true);
  pc->setSizePolicy(xPcPolicy);
  xCliLay->addWidget(xScrollBoxF(pnlCli, pc, QStringLiteral("sbxPages")));
  // every tab one click away in a narrow column: the tabs share the bar,
  // their captions shortened where needed (whole in their hints), none
  // scrolled out of sight
  pc->tabBar()->setUsesScrollButtons(false);
  pc->setElideMode(Qt::ElideRight);
  // Captions change with the language and the font, and with them the room the tabs need; the
  // watcher then has the least width computed again.
  new TMinWatch(pc, [this] { TabsRoomP(); });

  // Allgemein
  tshGeneral = xPageF(pc, "tshGeneral", "Allgemein");
  auto* xGen = new QVBoxLayout(tshGeneral);
  auto* xGenForm = new QFormLayout;
  // fields below their captions: they fit a narrow column
  xGenForm->setRowWrapPolicy(QFormLayout::WrapAllRows);
  edBrekkanDir = xNamedF<QLineEdit>(tshGeneral, "edBrekkanDir");
  xGenForm->addRow(xLbF(tshGeneral, "Brekkans Verzeichnis:"), edBrekkanDir);
  edDiffToolExt = xNamedF<QLineEdit>(tshGeneral, "edDiffToolExt");
  xGenForm->addRow(xLbF(tshGeneral, "Externes Vergleichstool:"), edDiffToolExt);
  // the language buttons continue in a further line where the page is narrow
  frLang = xKqCreateF<TfrKqEditBtnRow>(tshGeneral);
  frLang->setObjectName(QStringLiteral("frLang"));
  frLang->fWrap = true;
  cbxShowLangInToolbar = xCbxF(tshGeneral, "cbxShowLangInToolbar", "In Toolbar anzeigen", false);
  cbxShowLangInToolbar->setVisible(false);
  auto* xLangRow = new QHBoxLayout;
  xLangRow->addWidget(frLang, 1);
  xLangRow->addWidget(cbxShowLangInToolbar);
  xGenForm->addRow(xLbF(tshGeneral, "Landessprache:"), xLangRow);
  xGen->addLayout(xGenForm);

  auto* grpProj = xNamedF<QGroupBox>(tshGeneral, "grpProj");
  grpProj->setTitle(QStringLiteral("Projekt"));
  auto* xProj = new QVBoxLayout(grpProj);
  cbxProjAutoSave = xCbxF(grpProj, "cbxProjAutoSave", "Automatisch speichern", false);
  // The numbers are least value, greatest value, step and default: 1 to 9999 minutes in steps of
  // 100, starting at 10.
  udProjAutoSaveMin = xUdF(grpProj, "udProjAutoSaveMin", 1, 9999, 100, 10);
  xProj->addLayout(xRowF(cbxProjAutoSave, udProjAutoSaveMin, xLbF(grpProj, "Minuten")));
  udHistCntMax = xUdF(grpProj, "udHistCntMax", 0, 30, 1, 12);
  xProj->addLayout(xRowF(xLbF(grpProj, "Projekt Historie"), udHistCntMax, xLbF(grpProj, "Einträge")));
  udProjHistTbrCnt = xUdF(grpProj, "udProjHistTbrCnt", 0, 9, 1, 3);
  xProj->addLayout(xRowF(xLbF(grpProj, "Titelleiste:"), udProjHistTbrCnt, xLbF(grpProj, "Einträge")));
  xGen->addWidget(grpProj);

  udExecStatDays = xUdF(tshGeneral, "udExecStatDays", 0, 9999, 1, 730);
  xGen->addLayout(xRowF(xLbF(tshGeneral, "Befehls Historie"), udExecStatDays, xLbF(tshGeneral, "Tage")));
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
  // Counted in thousands, as the caption behind it says; PreviewPntCnt() multiplies it out.
  udPreviewPntCnt = xUdF(tsh3dView, "udPreviewPntCnt", 1, 5000, 10, 100);
  x3d->addLayout(xRowF(cbxViewUsePreview, udPreviewPntCnt, xLbF(tsh3dView, "Tausend")));
  cbxViewPreloadOnSelect =
      xCbxF(tsh3dView, "cbxViewPreloadOnSelect", "Punkte schon bei Dateiauswahl laden", false);
  x3d->addWidget(cbxViewPreloadOnSelect);
  udViewPntCntTotal = xUdF(tsh3dView, "udViewPntCntTotal", 100, 9000000, 100, 5000);
  cbxFilePointsLoadAll = xCbxF(tsh3dView, "cbxFilePointsLoadAll", "Alle laden", false);
  cbxFilePointsLoadAll->setToolTip(QStringLiteral("Immer alle Punkte in Speicher laden"));
  x3d->addLayout(xRowF(xLbF(tsh3dView, "Anzahl Punkte für Gesamtansicht:"), udViewPntCntTotal,
                       xLbF(tsh3dView, "Tausend"), cbxFilePointsLoadAll));
  udRasterMbMax = xUdF(tsh3dView, "udRasterMbMax", 1, 9999, 100, 100);
  x3d->addLayout(
      xRowF(xLbF(tsh3dView, "Max. Dateigröße für Rasterdateien"), udRasterMbMax, xLbF(tsh3dView, "MB")));
  udShpLimitCnt = xUdF(tsh3dView, "udShpLimitCnt", 1, 9999, 100, 10);
  x3d->addLayout(
      xRowF(xLbF(tsh3dView, "Vektordateien kürzen ab"), udShpLimitCnt, xLbF(tsh3dView, "Tausend Elementen")));
  x3d->addStretch();

  // Bedienung
  tshOperation = xPageF(pc, "tshOperation", "Bedienung");
  auto* xOp = new QVBoxLayout(tshOperation);
  rgpUserMode = xNamedF<TKqRadioGroup>(tshOperation, "rgpUserMode");
  rgpUserMode->setTitle(QStringLiteral("Benutzermodus"));
  // The order must match the values of TLasUserMode, since the item index is compared with
  // lumSimple and set from the enum directly.
  rgpUserMode->SetItems({QStringLiteral("Einfach"), QStringLiteral("Experte")});
  rgpUserMode->SetItemIndex(lumExpert);
  xOp->addWidget(rgpUserMode);
  cbxAskUserMode = xCbxF(tshOperation, "cbxAskUserMode", "Benutzermodus bei Start festlegen", true);
  cbxUserModeFastSwitch =
      xCbxF(tshOperation, "cbxUserModeFastSwitch", "Benutzermodus wechseln anzeigen", false);
  cbxConsoleAssistantOff =
      xCbxF(tshOperation, "cbxConsoleAssistantOff", "Konsolen Assistent (Strg-J) aus", false);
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
  // The label's text is also the word for a warning in log lines: BrekkanDirCheckP and tmInitTimer
  // read it from here.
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

// The flag comes first, so that handlers still reached during the teardown do nothing. Then the
// search is asked to stop and waited for, because its thread must not outlive the page.
TfrSettings::~TfrSettings() {
  fDestroyingPage = true;
  if (xExeSearchCancel) *xExeSearchCancel = true;
  if (xExeSearchThread) xExeSearchThread->wait();
}

void TfrSettings::AfterConstruction() {
  TfrKqAllPnl::AfterConstruction();
  setObjectName(QStringLiteral("frSettings"));
}

// The order matters: defaults for the database fields, then the settings list with its restore,
// then the connections, and last the folder check, which needs the restored folder.
void TfrSettings::InitP() {
  TfrKqAllPnl::InitP();
  SetCaption(QStringLiteral("Einstellungen"));
  SetFreeOnClose(false);
  pnlBtm->setVisible(fParamSwitchF(QStringLiteral("debug5")));
  pc->setCurrentIndex(0);
  // Found by its widget and not by a number, so the right tab is hidden even if pages are added
  // before it.
  pc->setTabVisible(pc->indexOf(xtshInternal), false);
  // The tab bar may shorten the captions, so the whole text goes into the hint.
  for (int i = 0; i < pc->count(); ++i) pc->setTabToolTip(i, pc->tabText(i));
  TabsRoomP();

  // language buttons
  axLang = {TItemBtn{QStringLiteral("Auto"), sTranslateF(QStringLiteral("Automatisch")), -1}};
  aiLangIso.clear();
  if (xKqLang)
    xKqLang->IterateLanguagesP([this](TLangIso639 e) {
      axLang.append(
          TItemBtn{sTranslateF(QString::fromUtf8(asLangIsoName[e])), QString(), xKqLang->aiImgLang[e]});
      aiLangIso.append(e);
    });
  frLang->InitBtnP(axLang);
  frLang->SetItemIndex(0);
  // FrLangChange returns while fInInit is set; the language is applied later, by tmInitTimer.
  frLang->OnChange = [this](QObject*) { FrLangChange(frLang->ItemIndex()); };

  // Fills empty fields with their default paths before the list takes them over. Silent here,
  // because tmInitTimer reports on the files once the restored values stand.
  sDbFileRuleF(edDbFile, QStringLiteral("tavenor"), true);
  sDbFileRuleF(edDbBrekkans, QStringLiteral("brekkans"), true);

  // The fields kept between runs. A new setting has to be named here, or it starts with its
  // default each time.
  for (QObject* x : std::initializer_list<QObject*>{edDbFile,
                                                    edDbBrekkans,
                                                    edBrekkanDir,
                                                    cbxProjAutoSave,
                                                    udCpuCoreMax,
                                                    udPreviewPntCnt,
                                                    cbxViewPreloadOnSelect,
                                                    udHistCntMax,
                                                    frLang,
                                                    cbxAsk3dViewRemove,
                                                    cbxAskMultiFileOff,
                                                    cbxAskUserMode,
                                                    cbxNoMultiThread,
                                                    cbxViewUsePreview,
                                                    cbxFilePointsLoadAll,
                                                    cbxTextSizeSaveIndividual,
                                                    udRasterMbMax,
                                                    edDiffToolExt,
                                                    rgpUserMode,
                                                    cbxConsoleAssistantOff,
                                                    cbxUserModeFastSwitch,
                                                    udExecStatDays,
                                                    udShpLimitCnt,
                                                    cbxProjLastIgnore,
                                                    cbxVlrLoadSkip,
                                                    udProjAutoSaveMin,
                                                    udProjHistTbrCnt,
                                                    cbxAskAbortExecute,
                                                    udViewPntCntTotal})
    xConf->AddP(x, QString(), QString(), ctDbLocal);

  // wiring after the restore: nothing here fires for the restored values
  for (QSpinBox* x : {udProjAutoSaveMin, udPreviewPntCnt, udViewPntCntTotal, udRasterMbMax, udShpLimitCnt})
    connect(x, &QSpinBox::valueChanged, this, [this] { ChangeImmediate(); });
  // clicked answers the user alone, whereas the spin boxes above also report values set by code,
  // which is why their connection must wait for the restore.
  for (QCheckBox* x : {cbxViewUsePreview, cbxFilePointsLoadAll, cbxViewPreloadOnSelect})
    connect(x, &QCheckBox::clicked, this, [this] { ChangeImmediate(); });
  connect(rgpUserMode, &TKqRadioGroup::Click, this, [this] { rgpUserModeClick(); });
  // The console is looked up at the moment of the click, since the current one changes and there
  // may be none.
  connect(cbxConsoleAssistantOff, &QCheckBox::clicked, this, [] {
    if (ILasConsole* x = xLasConsoleHostF().xConsoleCurrentF()) x->PopupSettingChangedP();
  });
  connect(xcbxNoDebugExceptions, &QCheckBox::clicked, this,
          [this] { fNoDebugExceptions = xcbxNoDebugExceptions->isChecked(); });
  // The page is left when the focus goes from a widget inside it to one outside. A null on either
  // side, as when the whole application loses the focus, does not count.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* xOld, QWidget* xNow) {
    if (xOld && xNow && isAncestorOf(xOld) && !isAncestorOf(xNow)) FrameExit();
  });

  BrekkanDirCheckP();
}

// A folder that is set stays, even an invalid one, which is only warned about. The default folder
// and the search have their turn just when the field is empty.
void TfrSettings::BrekkanDirCheckP() {
  const QString sDir = BrekkanDir();
  if (!sDir.isEmpty()) {
    // BrekkanDir() ends in a slash, so the file name is simply appended.
    if (!QFileInfo::exists(sDir + QStringLiteral("dunmere_README.md")))
      LogP(Caption() + QStringLiteral(": ") + lbWarning->text() + QStringLiteral(": ") +
               sFormatSafeF(sTranslateF(QStringLiteral("Brekkans directory [%s] invalid")), {sDir}),
           ltWarning);
    return;
  }
  if (QFileInfo(sBrekkanDirDefault).isDir()) {
    edBrekkanDir->setText(sBrekkanDirDefault);
    LogP(QStringLiteral("set bin dir to: ") + sBrekkanDirDefault, ltInfo);
    return;
  }
  // Neither a stored folder nor the default exists, so the search begins.
  ExeSearchQuickP();
}

// Runs on the GUI thread and looks in the places where executables are normally found. An
// exception, an empty answer or a folder that does not exist leads to the full search.
void TfrSettings::ExeSearchQuickP() {
  InfoShowP(QStringLiteral("Autodetect Brekkans bin dir..."));
  QString sExe;
  try {
    // A finder set from outside takes precedence over the PATH search.
    sExe = xExeFindQuickF ? xExeFindQuickF() : QStandardPaths::findExecutable(QStringLiteral("dunmere64"));
  } catch (...) {
    LogExceptionP(QStringLiteral("where"), ltError);
    ExeSearchFullP();
    return;
  }
  // The finder names the executable, but the setting holds its folder: "/usr/bin/dunmere64" gives
  // "/usr/bin/" in the field.
  const QString sDir = sExeDirF(sExe);
  if (!sDir.isEmpty() && QFileInfo(sDir).isDir()) {
    LogFmtP("set Brekkans dir to [%s]", {sDir}, ltInfo);
    edBrekkanDir->setText(sDir + u'/');
    InfoFoundP(edBrekkanDir->text());
    return;
  }
  LogFmtP("where search empty result or invalid [%s]", {sExe}, ltWarning);
  ExeSearchFullP();
}

// Searches on a thread of its own, so the window stays usable. The answer, the exception and the
// cancel flag are held by shared pointers, so they last as long as the thread or the page still
// needs them.
void TfrSettings::ExeSearchFullP() {
  if (fDoFullExeSearch) {
    // the full search runs once per run: the quick stage's result is the end
    if (!fExeSearchRunning) InfoNotFoundP();
    return;
  }
  fDoFullExeSearch = true;
  InfoShowP(QStringLiteral("Full search Brekkans bin dir..."));
  auto xResult = std::make_shared<QString>();
  auto xError = std::make_shared<std::exception_ptr>();
  auto xCancel = std::make_shared<std::atomic<bool>>(false);
  // Copied on the GUI thread, so the worker does not read the static member.
  std::function<QString()> xFind = xExeFindFullF;
  // The built-in search is given the cancel flag and can end early. A finder set from outside does
  // not get it, so the destructor waits until that one returns.
  if (!xFind)
    xFind = [xCancel] {
      return sExeFindInTreesF({QStringLiteral("/opt"), QStringLiteral("/usr/local"), QDir::homePath()},
                              QStringLiteral("dunmere64"), 4, *xCancel);
    };
  // An exception must not leave the thread function, or the program would end; it is carried over
  // as a pointer.
  QThread* xThread = QThread::create([xFind, xResult, xError] {
    try {
      *xResult = xFind();
    } catch (...) {
      *xError = std::current_exception();  // logged on the GUI thread
    }
  });
  xExeSearchCancel = xCancel;
  xExeSearchThread = xThread;
  fExeSearchRunning = true;
  // With the page as context this runs on the GUI thread, after the worker is done, so result and
  // error are read without a lock.
  connect(xThread, &QThread::finished, this, [this, xResult, xError] {
    fExeSearchRunning = false;
    if (*xError) {
      try {
        // Thrown again so that LogExceptionP finds a current exception to describe.
        std::rethrow_exception(*xError);
      } catch (...) {
        LogExceptionP(QStringLiteral("full search"), ltError);
      }
      if (!fDestroyingPage) InfoNotFoundP();
      return;
    }
    ExeSearchFullEndP(*xResult);
  });
  connect(xThread, &QThread::finished, xThread, &QObject::deleteLater);
  xThread->start();
}

// Takes the answer of the full search. The page may have changed while the search ran, so the
// field is looked at again before anything is written to it.
void TfrSettings::ExeSearchFullEndP(const QString& sExe) {
  if (fDestroyingPage) return;
  const QString sDir = sExeDirF(sExe);
  if (sDir.isEmpty()) {
    LogP(QStringLiteral("full search: no dir found"), ltWarning);
    InfoNotFoundP();
  } else if (!QFileInfo(sDir).isDir()) {
    LogFmtP("full search path [%s] invalid", {sDir}, ltWarning);
    InfoNotFoundP();
  } else if (!edBrekkanDir->text().trimmed().isEmpty()) {
    // A folder entered during the search wins over the one found.
    LogP(QStringLiteral("Brekkans dir was set inbetween"), ltInfo);
    InfoFoundP(edBrekkanDir->text());
  } else {
    LogFmtP("set Brekkans dir to [%s]", {sDir}, ltInfo);
    edBrekkanDir->setText(sDir + u'/');
    InfoFoundP(edBrekkanDir->text());
  }
}

// Runs after the restore. Asking for the two database names applies sDbFileRuleF without silence,
// so its own warnings are logged here too.
void TfrSettings::tmInitTimer() {
  TfrKqAllPnl::tmInitTimer();
  const QString sPre = Caption() + QStringLiteral(": ") + lbWarning->text() + QStringLiteral(": ");
  for (const QString& sDb : {DbFileBrekkans(), DbFileTavenor()}) {
    if (sDb.isEmpty())
      LogP(sPre + sTranslateF(QStringLiteral("Database location not set")), ltInfo);
    else if (!fFileThereF(sDb))
      LogP(sPre + sFormatSafeF(sTranslateF(QStringLiteral("Database [%s] not found")), {sDb}), ltInfo);
  }
  // Puts the restored language into effect, which FrLangChange refused as long as fInInit was set.
  FrLangChange(frLang->ItemIndex());
}

// Returns the file to use in this run. With sBase "brekkans" the default is brekkans.db3 in the
// data folder. An empty field is filled with it; a configured file that is missing is replaced for
// this run without touching the field; a configured file that exists is returned.
QString TfrSettings::sDbFileRuleF(QLineEdit* ed, const QString& sBase, bool fSilent, bool fMadeHere) {
  const QString sDefault = sDataFileF(sBase + QStringLiteral(".db3"));
  const QString sText = ed->text().trimmed();
  QString sFile = ed->text();
  // For example, the field says /mnt/x.db3 and the share is away: the default is returned, the
  // field keeps /mnt/x.db3, and a later call with the share back returns that again.
  if (!sText.isEmpty() && sText != sDefault && !fFileThereF(sText)) {
    // an unmounted share: the stored text stays, this run takes the default
    LogFmtP("db file [%s] not found. Autodetect [%s].", {ed->text(), sDefault}, ltWarning);
    sFile = sDefault;
  } else if (sText.isEmpty()) {
    if (!fSilent) LogP(QStringLiteral("db never set."), ltWarning);
    ed->setText(sDefault);
    sFile = sDefault;
  }
  // The program makes its own database at the default place when it is
  // missing; a database configured elsewhere that is missing is worth a word.
  const bool fConfigured = !sText.isEmpty() && sText != sDefault;
  // Looks at the file chosen above, so after a fallback it speaks of the default. fMadeHere
  // silences it for a default the program creates itself, unless another file was configured.
  if (!fSilent && !fFileThereF(sFile) && (fConfigured || !fMadeHere))
    LogFmtP("db file [%s] not found.", {sFile}, ltWarning);
  return sFile;
}

void TfrSettings::HideP() {
  TfrKqAllPnl::HideP();  // saves the settings list
  // Listeners are not told during the teardown, when they could ask the page for values it no
  // longer has.
  if (fDestroyingPage) return;
  if (OnSettingsChanged) OnSettingsChanged();
}

// Unlike HideP, where the base class saves, this has to save the list itself before the listeners
// hear of the change.
void TfrSettings::FrameExit() {
  if (fDestroyingPage) return;
  xConf->SaveP();
  if (OnSettingsChanged) OnSettingsChanged();
}

// Tells the listeners of a change without saving; saving follows when the page is left or hidden.
void TfrSettings::ChangeImmediate() {
  if (fInInit || fDestroyingPage || !OnSettingsChanged) return;
  OnSettingsChanged();
}

// The captions have new texts now, so button widths, hints and the least width are worked out
// again.
void TfrSettings::LangTransFinalFrP() {
  TfrKqAllPnl::LangTransFinalFrP();
  frLang->DoSetButtonWidthP();
  for (int i = 0; i < pc->count(); ++i) pc->setTabToolTip(i, pc->tabText(i));
  TabsRoomP();
}

// The scroll area is two levels up, since its viewport lies between. With 180 for the tab widget,
// 190 for the tab bar, a scroll bar of 14 and a frame of 1, the result is max(180, 194) + 14 + 2 =
// 210. Without a scroll area nothing is set.
void TfrSettings::TabsRoomP() {
  // the column never narrower than the tabs at their shortest: none out of reach
  if (auto* sbx = qobject_cast<QScrollArea*>(pc->parentWidget() ? pc->parentWidget()->parentWidget() : nullptr))
    sbx->setMinimumWidth(std::max(pc->minimumSizeHint().width(), pc->tabBar()->minimumSizeHint().width() + 4) +
                         sbx->verticalScrollBar()->sizeHint().width() + 2 * sbx->frameWidth());
}

// Gives the folder with exactly one slash added where it is missing, or an empty string, so
// callers can append a file name once they have tested for empty.
QString TfrSettings::BrekkanDir() const {
  QString s = edBrekkanDir->text().trimmed();
  if (!s.isEmpty() && !s.endsWith(u'/')) s += u'/';
  return s;
}

// A missing default is reported here, because this database is not one the program makes itself.
QString TfrSettings::DbFileBrekkans() {
  return sDbFileRuleF(edDbBrekkans, QStringLiteral("brekkans"), false);
}

// Passes fMadeHere, so a default file that does not exist yet is no cause for a warning.
QString TfrSettings::DbFileTavenor() {
  return sDbFileRuleF(edDbFile, QStringLiteral("tavenor"), false, true);
}

// While the program ends, the radio group is not asked and expert mode is reported. An index that
// is not lumSimple, such as none selected, also counts as expert.
TLasUserMode TfrSettings::LasUserMode() const {
  if (fShutdown || QCoreApplication::closingDown()) return lumExpert;
  const int i = rgpUserMode->ItemIndex();
  return i == lumSimple ? lumSimple : lumExpert;
}

// The field ends at 5000, so the result is at most 5,000,000 and fits an int.
int TfrSettings::PreviewPntCnt() const {
  return udPreviewPntCnt->value() * 1000;
}

// Widened before the multiplication: the greatest value, 9,000,000 thousand, is 9,000,000,000 and
// would overflow 32 bits.
qint64 TfrSettings::ViewPntCntTotal() const {
  return qint64(udViewPntCntTotal->value()) * 1000;
}

// Brings a view created later to the present mode, which it would otherwise learn only at the next
// change.
void TfrSettings::UserModeInitThisP(ILasUserMode* xFr) {
  if (!xFr) return;
  const TLasUserMode e = LasUserMode();
  xFr->UserModeChangeP(e, e == lumExpert);
}

void TfrSettings::rgpUserModeClick() {
  const TLasUserMode e = LasUserMode();
  if (OnUserModeChange) OnUserModeChange(e, e == lumExpert);
}

// Returns whether the mode changed. Choosing the mode already selected tells nobody; a real change
// calls the click handler directly, so that OnUserModeChange also runs for a change made by code.
bool TfrSettings::UserModeSetP(TLasUserMode e) {
  if (rgpUserMode->ItemIndex() == int(e)) return false;
  rgpUserMode->SetItemIndex(e);
  rgpUserModeClick();
  return true;
}

// Enlarges a floating panel to fit its content and does not shrink it; a docked one is left to the
// layout of the main window.
void TfrSettings::DockLoadAdjustP() {
  QDockWidget* xPanel = xDockPanelF();
  if (!xPanel || !xPanel->isFloating()) return;
  // what the controls of the shown page need, and the panel's own title
  const int iNeed = sizeHint().height() + (xPanel->height() - height()) + 50;
  if (iNeed > xPanel->height()) xPanel->resize(xPanel->width(), iNeed);
}

void TfrSettings::FrLangChange(int i) {
  if (fInInit) return;
  LangApplyP(i);
}

void TfrSettings::LangApplyP(int i) {
  if (!xKqLang) return;
  // Button 2 takes aiLangIso[1]. Index 0, no selection and an index past the list all fall to the
  // automatic choice.
  if (i >= 1 && i <= aiLangIso.size())
    xKqLang->SetLangIsoApplication(aiLangIso[i - 1]);
  else
    xKqLang->LangIsoApplicationAutoP();
}

// Once set, LasUserMode() answers without touching the widgets.
void TfrSettings::ShutdownP(bool f) {
  fShutdown = f;
}

bool TfrSettings::fShutdownF() {
  return fShutdown;
}

// Gives the two data modules a way to ask for their file names without knowing the page. The name
// is worked out at each call, so a changed field takes effect with the next one, and without a
// page the answer is empty.
void SettingsDbFilesInstallP() {
  Tdm::xDbFileF = [] { return frSettings ? frSettings->DbFileBrekkans() : QString(); };
  TdmUser::xDbFileF = [] { return frSettings ? frSettings->DbFileTavenor() : QString(); };
}
