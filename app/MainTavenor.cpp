#include "MainTavenor.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDockWidget>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>
#include <string>

#include "ApplicationSetup.h"
#include "ArgumentSelect.h"
#include "BrekkanArgumentList.h"
#include "BrekkanInfo.h"
#include "BrekkanList.h"
#include "DataArgumentCache.h"
#include "DataMain.h"
#include "DataUser.h"
#include "KqComponent.h"
#include "KqComponentValue.h"
#include "KqConfIni.h"
#include "KqConfList.h"
#include "KqConsole.h"
#include "KqFieldBound.h"
#include "KqProjStore.h"
#include "KqRadioGroup.h"
#include "KqVclEditBtnRow.h"
#include "KqDates.h"
#include "KqDockSite.h"
#include "KqExitWrites.h"
#include "KqIOUtils.h"
#include "KqLang.h"
#include "KqStrings.h"
#include "KqVclGui.h"
#include "KqVclGrid.h"
#include "KqVclMsg.h"
#include "KqVclTextEditor.h"
#include "KqWindows.h"
#include "LasCatalog.h"
#include "LasColorMap.h"
#include "LasConsole.h"
#include "LasConsolePopup.h"
#include "LasDataView.h"
#include "LasExecStat.h"
#include "LasFilePool.h"
#include "LasFiles.h"
#include "ColorButton.h"
#include "LasGL3dProp.h"
#include "LasGL3dViewPool.h"
#include "LasNote.h"
#include "LasViewStore.h"
#include "QuistalView.h"
#include "Settings.h"
#include "UserModeSelect.h"
#include "ViewRoom.h"
#include "Vennik.h"
#include "WebCheck.h"
#include "VennikData.h"

QPointer<TfmMainTavenor> fmMainTavenor;

namespace {

QString sTrF(const char* s) {
  return sTranslateF(QString::fromUtf8(s));
}

constexpr int ciBigFilePnt = 5000000;
const QColor cxSalmon(250, 128, 114);

}  // namespace

// The subscriptions of the window, removed when it goes.
struct TfmMainTavenor::TNotifierProcs {
  TKqNotifier<TFileData>::TProcRef xFile;
  TKqNotifier<TLasFileLoad*>::TProcRef xHeader, xTotal, xFailed;
  TKqNotifier<TLasFileNotiBlock>::TProcRef xBlock;
  TKqNotifier<T3dViewChange>::TProcRef x3dView;
  TKqNotifier<TConsoleTask*>::TProcRef xConsole;
};

TfmMainTavenor::TfmMainTavenor(QObject* AOwner) : TfmKqMainDock(AOwner) {
  setObjectName(QStringLiteral("fmMainTavenor"));
  fmMainTavenor = this;
  resize(1600, 1000);
  xPoolGetP = [](const TFileData& xFd, bool fHeaderOnly, bool fPreview) {
    TLasPool::xInstF().PoolAsyncDataGetP(xFd, fHeaderOnly, fPreview);
  };
  DesignP();
}

TfmMainTavenor::~TfmMainTavenor() {
  SetMainState(msDestroy);
  // A window on its way out draws nothing more: the pool's end below runs the
  // event loop, and a paint then would reach frames whose data (the colour
  // maps, freed when the event loop ended) is already gone.
  hide();
  TfrSettings::ShutdownP();
  if (&xLasViewHostF() == this) LasViewHostSetP(nullptr);
  if (&xLasConsoleHostF() == this) LasConsoleHostSetP(nullptr);
  if (xNotiProcs) {
    if (xNotiPoolHeader) xNotiPoolHeader->RemoveP(xNotiProcs->xHeader);
    if (xNotiPoolTotal) xNotiPoolTotal->RemoveP(xNotiProcs->xTotal);
    if (xNotiPoolFailed) xNotiPoolFailed->RemoveP(xNotiProcs->xFailed);
    if (xNotiPoolBlock) xNotiPoolBlock->RemoveP(xNotiProcs->xBlock);
  }
  // The frames go with the window; the pool's reads end before them.
  TLasPool::FreeP();
  delete frKqProj.data();
  TComponentValue::xInstF()->OnUserGet = nullptr;
  TComponentValue::xInstF()->OnUserSet = nullptr;
}

// Design

QAction* TfmMainTavenor::xActionF(const char* sName, const char* sCaption, int iImage,
                                  const std::function<void()>& xExec) {
  QAction* x = xActionCreateF(al, QString::fromLatin1(sName), QString::fromUtf8(sCaption), iImage, xExec);
  x->setToolTip(x->text());
  return x;
}

QToolButton* TfmMainTavenor::xToolButtonF(const char* sName, QAction* xAc) {
  auto* x = new QToolButton(tbrMain);
  x->setObjectName(QString::fromLatin1(sName));
  x->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  x->setAutoRaise(true);
  if (xAc) x->setDefaultAction(xAc);
  tbrMain->addWidget(x);
  return x;
}

void TfmMainTavenor::ToolButtonShowP(QToolButton* xBtn, bool f) {
  // a tool bar shows its widgets through their actions
  for (QAction* x : tbrMain->actions())
    if (tbrMain->widgetForAction(x) == xBtn) x->setVisible(f);
}

void TfmMainTavenor::DesignP() {
  ActionsCreateP();

  // Status bar: the information label, the hidden zoom label, the memory panel.
  pnlSbr = new QWidget(this);
  pnlSbr->setObjectName(QStringLiteral("pnlSbr"));
  pnlSbr->setAutoFillBackground(true);
  auto* xSbrLayout = new QHBoxLayout(pnlSbr);
  xSbrLayout->setContentsMargins(4, 1, 4, 1);
  xlbInfo = new QLabel(pnlSbr);
  xlbInfo->setObjectName(QStringLiteral("xlbInfo"));
  xlbInfo->setTextInteractionFlags(Qt::NoTextInteraction);
  xlbInfo->installEventFilter(this);
  xlbZoom = new QLabel(QStringLiteral("100%"), pnlSbr);
  xlbZoom->setObjectName(QStringLiteral("xlbZoom"));
  lbMemT = new QLabel(QStringLiteral("% Speicher"), pnlSbr);
  lbMemT->setObjectName(QStringLiteral("lbMemT"));
  lbMemT->installEventFilter(this);
  xLbMem = new QLabel(QStringLiteral("000"), pnlSbr);
  xLbMem->setObjectName(QStringLiteral("xLbMem"));
  xLbMem->setToolTip(QStringLiteral("Arbeitsspeicher belegt"));
  lbMemT->setToolTip(xLbMem->toolTip());
  xSbrLayout->addWidget(xlbInfo, 1);
  xSbrLayout->addWidget(xlbZoom);
  xSbrLayout->addWidget(xLbMem);
  xSbrLayout->addWidget(lbMemT);
  statusBar()->addWidget(pnlSbr, 1);
  statusBar()->setSizeGripEnabled(false);

  // Tool bar panel: the main tool bar, its check box and the history bars.
  pnlTop = new QToolBar(this);
  pnlTop->setObjectName(QStringLiteral("pnlTop"));
  pnlTop->setMovable(false);
  pnlTop->setFloatable(false);
  pnlTop->toggleViewAction()->setVisible(false);
  auto* xTop = new QWidget(pnlTop);
  auto* xTopLayout = new QVBoxLayout(xTop);
  xTopLayout->setContentsMargins(0, 0, 0, 0);
  xTopLayout->setSpacing(0);
  auto* xRow = new QHBoxLayout;
  tbrMain = new QToolBar(xTop);
  tbrMain->setObjectName(QStringLiteral("tbrMain"));
  tbrMain->setIconSize(QSize(16, 16));
  cbxToolbar = new QCheckBox(QStringLiteral("Werkzeugleiste anzeigen"), xTop);
  cbxToolbar->setObjectName(QStringLiteral("cbxToolbar"));
  cbxToolbar->setChecked(true);
  cbxToolbar->hide();
  xRow->addWidget(tbrMain, 1);
  xRow->addWidget(cbxToolbar);
  xTopLayout->addLayout(xRow);
  pnlHist = new QWidget(xTop);
  pnlHist->setObjectName(QStringLiteral("pnlHist"));
  auto* xHist = new QHBoxLayout(pnlHist);
  xHist->setContentsMargins(4, 0, 4, 0);
  lbHistT = new QLabel(QStringLiteral("Letzte Projekte:"), pnlHist);
  lbHistT->setObjectName(QStringLiteral("lbHistT"));
  tbrProjHist = new QToolBar(pnlHist);
  tbrProjHist->setObjectName(QStringLiteral("tbrProjHist"));
  lbBrekkanHist = new QLabel(QStringLiteral("Letzte Tools:"), pnlHist);
  lbBrekkanHist->setObjectName(QStringLiteral("lbBrekkanHist"));
  tbrBrekkanHist = new QToolBar(pnlHist);
  tbrBrekkanHist->setObjectName(QStringLiteral("tbrBrekkanHist"));
  for (QWidget* x : std::initializer_list<QWidget*>{lbHistT, tbrProjHist, lbBrekkanHist, tbrBrekkanHist}) {
    xHist->addWidget(x);
    x->hide();
  }
  xHist->addStretch(1);
  xTopLayout->addWidget(pnlHist);
  pnlTop->addWidget(xTop);
  addToolBar(Qt::TopToolBarArea, pnlTop);
  pnlTop->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(pnlTop, &QWidget::customContextMenuRequested, this, [this](const QPoint& xPt) {
    QMenu xMenu;
    xMenu.addAction(acToolbarShow);
    xMenu.addAction(acToolbarHide);
    xMenu.exec(pnlTop->mapToGlobal(xPt));
  });

  btnProjLoad = xToolButtonF("btnProjLoad", nullptr);
  btnProjSave = xToolButtonF("btnProjSave", nullptr);
  tbrMain->addSeparator();
  btnExpertMode = xToolButtonF("btnExpertMode", acExpertMode);
  // the button follows its action's visibility
  connect(acExpertMode, &QAction::changed, btnExpertMode,
          [this] { ToolButtonShowP(btnExpertMode, acExpertMode->isVisible()); });
  btnConsole = xToolButtonF("btnConsole", acConsole);
  btnFileInfo = xToolButtonF("btnFileInfo", acFileInfo);
  btnLasGL3dView = xToolButtonF("btnLasGL3dView", acLasGL3dView);
  btnLasNote = xToolButtonF("btnLasNote", acLasNote);
  btnBrekkanInfo = xToolButtonF("btnBrekkanInfo", acBrekkanInfo);
  btnIntroVideo = xToolButtonF("btnIntroVideo", acIntroVideo);

  tmVersionCheck = new QTimer(this);
  tmVersionCheck->setObjectName(QStringLiteral("tmVersionCheck"));
  tmVersionCheck->setInterval(20000);
  connect(tmVersionCheck, &QTimer::timeout, this, [this] {
    tmVersionCheck->stop();
    CheckForUpdateP();
  });
  tmVersionCheck->start();

  MenusCreateP();
}

void TfmMainTavenor::ActionsCreateP() {
  acLasGL3dView = xActionF("acLasGL3dView", "3D Ansicht", 214, [this] { FrameShowP(QStringLiteral("fr3dView")); });
  acLasGL3dView->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Q), QKeySequence(Qt::Key_F8)});
  ac3dDetails = xActionF("ac3dDetails", "3D Werkzeuge", -1, [this] {
    FrameShowP(QStringLiteral("fr3dView"));
    if (frLasGL3dView) frLasGL3dView->acPanelShowAllExecute();
  });
  acBrekkanList = xActionF("acBrekkanList", "Brekkans", -1, [this] { FrameShowP(QStringLiteral("frBrekkanList")); });
  acBrekkanList->setToolTip(QStringLiteral("Liste der Brekkans"));
  acBrekkanList->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_L), QKeySequence(Qt::Key_F7)});
  acBrekkanArgumentList = xActionF("acBrekkanArgumentList", "Argumente", -1,
                                   [this] { FrameShowP(QStringLiteral("frBrekkanArgumentList")); });
  acBrekkanArgumentList->setToolTip(QStringLiteral("Argumente des aktuellen Brekkans"));
  acBrekkanInfo = xActionF("acBrekkanInfo", "Dokumentation", -1, [this] { FrameShowP(QStringLiteral("frBrekkanInfo")); });
  acBrekkanInfo->setToolTip(QStringLiteral("Dokumentation anzeigen"));
  acBrekkanInfo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
  acArgumentSelect =
      xActionF("acArgumentSelect", "Argument Auswahl", -1, [this] { FrameShowP(QStringLiteral("frArgumentSelect")); });
  acArgumentSelect->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  acFileList = xActionF("acFileList", "Dateien", imgOpen, [this] { FrameShowP(QStringLiteral("frLasFiles")); });
  acFileList->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  acFileInfo = xActionF("acFileInfo", "Datei Informationen", -1, [this] { FrameShowP(QStringLiteral("frQuistalView")); });
  acFileInfo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
  acConsole = xActionF("acConsole", "Konsole", imgRun, [this] { FrameShowP(QStringLiteral("frLasConsole")); });
  acConsole->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_R), QKeySequence(Qt::Key_F9)});
  acLasNote = xActionF("acLasNote", "Notizen", imgEdit, [this] { FrameShowP(QStringLiteral("frLasNote0")); });
  acLasNote->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
  acLasColorMap = xActionF("acLasColorMap", "Farbtabellen", -1, [this] {
    TfrLasColorMap* x = TfrLasColorMap::xInstF();
    auto* xPanel = qobject_cast<TKqDockPanel*>(x->parentWidget());
    if (!xPanel) {
      xPanel = new TKqDockPanel(xDockSite, QStringLiteral("pnlLasColorMap"));
      xPanel->SetCaption(sTrF("Farbtabellen"));
      xPanel->setWidget(x);
      x->show();
      // the grid and the map editor side by side want more than the file list's width
      PanelBelowViewP(xPanel);
    }
    DockPanelShowP(xPanel);
  });
  acLasExecStat = xActionF("acLasExecStat", "Ausführungsstatistik", -1, [this] {
    const bool fFirst = !TfrKqAll::xInstanceMayNilF<TfrLasExecStat>();
    TfrLasExecStat* x = TfrKqAll::xCreateOnceShowF<TfrLasExecStat>(QCoreApplication::instance(), xDockSite);
    // the grid's columns want more than the file list's width
    if (fFirst) PanelBelowViewP(qobject_cast<TKqDockPanel*>(x->parentWidget()));
  });
  acLasCatalog = xActionF("acLasCatalog", "Dateiübersicht erstellen", -1,
                          [] { TfrKqAll::xCreateOnceShowF<TfrLasCatalog>(); });
  acToolbarShow = xActionF("acToolbarShow", "Werkzeugleiste anzeigen", -1, [this] { ToolbarShowP(true); });
  acToolbarHide = xActionF("acToolbarHide", "Werkzeugleiste ausblenden", -1, [this] { ToolbarShowP(false); });
  acExpertMode = xActionF("acExpertMode", "Benutzermodus", 214, [] {
    if (!frSettings) return;
    frSettings->rgpUserMode->SetItemIndex((frSettings->rgpUserMode->ItemIndex() + 1) % 2);
    emit frSettings->rgpUserMode->Click();
  });
  // the text of the check in every case: newer, too old, current or none found
  acCheckForUpdate = xActionF("acCheckForUpdate", "Nach Updates suchen", -1, [this] {
    QPointer<TfmMainTavenor> xThis(this);
    TWebCheck::CheckP(nullptr, nullptr, nullptr, [xThis] {
      if (xThis) iMessageDlgF(TWebCheck::sVersionTxtF(), mtInformation, {mbOK}, 0);
    });
  });
  acIntroVideo = xActionF("acIntroVideo", "Zeige Einführungsvideo", -1, [] {
    const QString sLang = xKqLang ? xKqLang->sLangActF().toLower() : QStringLiteral("de");
    TKqWindows::ShellExecuteP(xKqInstanceF().sWww + sLang + QStringLiteral("_tavenor_intro"), {}, {});
  });
  acHelpLasLazCheatsheet = xActionF("acHelpLasLazCheatsheet", "Kurzhilfe: LAS/LAZ", -1,
                                    [this] { OpenDataFileP(QStringLiteral("las_laz_cheatsheet.pdf")); });
  acHelpBrekkansCheatsheet = xActionF("acHelpBrekkansCheatsheet", "Kurzhilfe: Brekkans", -1,
                                      [this] { OpenDataFileP(QStringLiteral("Brekkans_cheatsheet.pdf")); });
  acHelpTavenorCheatsheet = xActionF("acHelpTavenorCheatsheet", "Kurzhilfe: tavenor", -1,
                                     [this] { OpenDataFileP(QStringLiteral("tavenor_cheatsheet_A4.pdf")); });
  acHelp = xActionF("acHelp", "Hilfe", -1, [this] { HelpContextP(); });
  acHelp->setShortcut(QKeySequence(Qt::Key_F1));
  for (QObject* x : al->children())
    if (auto* xAc = qobject_cast<QAction*>(x)) {
      addAction(xAc);
      xAc->setShortcutContext(Qt::ApplicationShortcut);
      // after the framework's handling, which was connected first
      connect(xAc, &QAction::triggered, this, [this] { ActionExecutedP(); });
    }
}

void TfmMainTavenor::MenusCreateP() {
  // File menu: the project entries come first (project frame), the layout entries after a separator.
  mniFile->insertSeparator(mniExit);
  for (QAction* x : {acDockSave, acDockLoad, acDockDefault}) mniFile->insertAction(mniExit, x);
  mniFile->insertSeparator(mniExit);

  mniFunction = new QMenu(QStringLiteral("Funktion"), this);
  mniFunction->setObjectName(QStringLiteral("mniFunction"));
  QMenu* xMni3d = mniFunction->addMenu(QStringLiteral("3D Ansicht"));
  xMni3d->setObjectName(QStringLiteral("mni3dView"));
  xMni3d->addActions({acLasGL3dView, ac3dDetails});
  QMenu* xMniBrekkans = mniFunction->addMenu(QStringLiteral("Brekkans"));
  xMniBrekkans->setObjectName(QStringLiteral("mniBrekkans"));
  xMniBrekkans->addActions({acBrekkanList, acBrekkanArgumentList, acBrekkanInfo});
  QMenu* xMniFiles = mniFunction->addMenu(QStringLiteral("Dateien"));
  xMniFiles->setObjectName(QStringLiteral("mniFiles"));
  xMniFiles->addActions({acFileList, acFileInfo});
  mniFunction->addActions({acConsole, acLasNote, acArgumentSelect, acLasExecStat, acLasColorMap, acLasCatalog});
  menuBar()->insertMenu(mniHelp->menuAction(), mniFunction);

  mniView = new QMenu(QStringLiteral("Ansicht"), this);
  mniView->setObjectName(QStringLiteral("mniView"));
  mniView->addActions({acToolbarShow, acToolbarHide});
  QMenu* xMniZoom = mniView->addMenu(QStringLiteral("Zoom"));
  xMniZoom->setObjectName(QStringLiteral("mniZoom"));
  xMniZoom->addActions(ppmZoom->actions());
  xMniZoom->menuAction()->setVisible(false);
  mniView->addAction(acExpertMode);
  menuBar()->insertMenu(mniHelp->menuAction(), mniView);

  QAction* xFirst = mniHelp->actions().value(0);
  mniHelp->insertActions(xFirst, {acIntroVideo, acHelpLasLazCheatsheet, acHelpBrekkansCheatsheet,
                                  acHelpTavenorCheatsheet, acCheckForUpdate, acHelp});
  mniHelp->insertSeparator(xFirst);
}

// Initialisation

template <class T, class... A>
T* TfmMainTavenor::xFrameCreateF(const QString& sName, A... xArgs) {
  LogP(QStringLiteral("  las dc[") + sName + u']', ltDebug);
  try {
    if (xFrameCreateHook) xFrameCreateHook(sName);
    T* x = xKqCreateF<T>(this, xArgs...);
    x->setObjectName(sName);
    if constexpr (requires { T::FrBaseSetP(x); }) T::FrBaseSetP(x);
    x->SetParent(xDockSite);
    x->setVisible(true);
    x->SetFreeOnClose(false);
    QFont xFont = x->font();
    xFont.setPointSize(9);
    x->setFont(xFont);
    return x;
  } catch (...) {
    LogExceptionP(QStringLiteral("C:") + sName.mid(2), ltError);
    return nullptr;
  }
}

void TfmMainTavenor::InitP() {
  // the subscriptions made at the end
  xNotiProcs = std::make_unique<TNotifierProcs>();
  // text editors keep their font size in the settings store
  TComponentValue::xInstF()->OnUserGet = [](QObject* xComp, QString& sValue, const QString& sOpt, bool& fHandled) {
    if (auto* x = qobject_cast<TKqTextEditor*>(xComp)) {
      sValue = x->sComponentValueGetF(sOpt);
      fHandled = true;
    }
  };
  TComponentValue::xInstF()->OnUserSet = [](QObject* xComp, const QString& sValue, const QString& sOpt,
                                            bool& fHandled) {
    if (auto* x = qobject_cast<TKqTextEditor*>(xComp)) {
      x->ComponentValueSetP(sValue, sOpt);
      fHandled = true;
    }
  };
  TfrLasColorMap::xDmF = [] { return dmUser.data(); };
  TfrLasExecStat::xDmF = [] { return dmUser.data(); };
  TfmKqMainDock::InitP();
  xlbZoom->hide();
  acLasCatalog->setVisible(false);
  // the compression library beside the program
  try {
    TVennik::DllCheckP(sProgramDirF());
  } catch (...) {
    LogExceptionP(QStringLiteral("dll"), ltError);
  }
  // the tool bar's last state at once
  xConf->AddP(cbxToolbar, QString(), QString(), ctDbLocal);
  ToolbarShowP(cbxToolbar->isChecked());
  LasViewHostSetP(this);
  LasConsoleHostSetP(this);
  // the settings page first: the modules and frames read it
  frSettings = xFrameCreateF<TfrSettings>(QStringLiteral("frSettings"));
  if (frSettings) {
    frSettings->OnSettingsChanged = [this] { SettingsChangedP(); };
    frSettings->OnUserModeChange = [this](TLasUserMode eLum, bool fExpert) { UserModeChangeP(eLum, fExpert); };
  }
  // the settings page's language at once, so that what the start-up says
  // (a damaged settings file or project) is said in it
  if (frSettings) frSettings->LangApplyP(frSettings->frLang->ItemIndex());
  // a damaged settings file is no first start: the user hears of it before any question
  if (const QString s = sSettingsDamageTextF(); !s.isEmpty()) iMessageDlgF(s, mtWarning, {mbOK}, 0);
  // the user mode: asked, or as stored
  if (frSettings && frSettings->cbxAskUserMode->isChecked()) {
    // the arrangement of the last run is restored unless the user picks the other mode
    const TLasUserMode eLast = frSettings->LasUserMode();
    TfmKq::fCreateF(fmUserModeSelect);
    fmUserModeSelect->move(geometry().center() - fmUserModeSelect->rect().center());
    try {
      fmUserModeSelect->ShowModalP();
    } catch (const EAbort&) {
    }
    fUserModeSwitchedOnStart = frSettings->LasUserMode() != eLast;
  } else if (frSettings) {
    emit frSettings->rgpUserMode->Click();
  }
  // the docked frames in their order, one line each
  FrameCreateP(frLasFiles, "frLasFiles");
  FrameCreateP(frQuistalView, "frQuistalView");
  FrameCreateP(frLasNote, "frLasNote0");
  FrameCreateP(frLasGL3dView, "fr3dView");
  xViewRoom = new TViewRoom(this, [this] { return static_cast<TfrLasGL3dView*>(frLasGL3dView.data()); });
  // the user's changes of the arrangement change the project; the program's
  // own arranging, loading and raising of panels do not (the room tells them apart)
  connect(xViewRoom, &TViewRoom::UserArranged, this, [this] { ProjChangedP(false); });
  LasConsolePopupInstallP();
  FrameCreateP(frLasConsole, "frLasConsole", dmArgumentCache.data(), dmUser.data());
  FrameCreateP(frArgumentSelect, "frArgumentSelect");
  FrameCreateP(frBrekkanList, "frBrekkanList");
  FrameCreateP(frBrekkanArgumentList, "frBrekkanArgumentList");
  FrameCreateP(frBrekkanInfo, "frBrekkanInfo");
  if (frLasFiles) {
    frLasFiles->OnProjChanged = [this] { ProjChangedP(false); };
    frLasFiles->OnProjOpen = [this](const QString& sFn) {
      if (frKqProj) frKqProj->OpenP(sFn, true);
    };
    frLasFiles->OnProjLoading = [this] { return frKqProj && frKqProj->xStore->Loading(); };
    frLasFiles->OnProjDir = [this] {
      return frKqProj && !frKqProj->xStore->ProjFile().isEmpty()
                 ? QFileInfo(frKqProj->xStore->ProjFile()).absolutePath()
                 : QString();
    };
    frLasFiles->OnProjFile = [this] { return frKqProj ? frKqProj->xStore->ProjFile() : QString(); };
  }
  if (frLasNote) frLasNote->OnProjChanged = [this] { ProjChangedP(false); };
  if (frQuistalView) frQuistalView->OnConsoleDir = [this] { return DirectoryF(); };
  // What the file views hand to the console, which is shown first.
  const auto xConsoleF = [this]() -> TfrLasConsole* {
    if (frLasConsole) FrameShowP(QStringLiteral("frLasConsole"));
    return frLasConsole;
  };
  if (frLasFiles) {
    frLasFiles->OnToConsole = [xConsoleF](const QString& sFnRel) {
      if (TfrLasConsole* x = xConsoleF()) x->AddFileP(sFnRel);
    };
    frLasFiles->OnOpenInConsole = [xConsoleF](const QString& sFn) {
      if (TfrLasConsole* x = xConsoleF()) x->LoadFromFileP(sFn);
    };
  }
  if (frQuistalView)
    frQuistalView->OnRunQuistal = [xConsoleF](const QString& sLine) {
      if (TfrLasConsole* x = xConsoleF()) x->AddFullLineRunP(sLine);
    };
  LogP(sFormatSafeF(QStringLiteral("ppi(s)=%d, ppi(f)=%d, f.f.sze=%d, f.f.hgt=%d, fr-T-sze=%d"),
                    {int(screen() ? screen()->logicalDotsPerInch() : 96), logicalDpiY(), font().pointSize(),
                     fontMetrics().height(), font().pointSize()}),
       ltDebug);
  if (pnlMain) pnlMain->hide();
  ProjectCreateP();
  // stored views name their files relative to the project
  if (frLasGL3dView && frKqProj) frLasGL3dView->xListViewStore->xProjStore = frKqProj->xStore;
  if (fParamSwitchF(QStringLiteral("admin"))) eGridEditState = 2;
  NotifiersWireP();
  SettingsChangedP();
  // The frames made after the mode was chosen take it now.
  if (frSettings) UserModeChangeP(frSettings->LasUserMode(), frSettings->LasUserMode() == lumExpert);
  // The arrangement of the mode until a stored layout replaces it.
  LayoutArrangeP(frSettings ? frSettings->LasUserMode() : lumExpert);
}

void TfmMainTavenor::ProjectCreateP() {
  try {
    frKqProj = xKqCreateF<TfrKqProjJson>(this);
    frKqProj->setObjectName(QStringLiteral("frKqProj"));
    frKqProj->hide();
    frKqProj->MenuAssignP(mniFile);
    frKqProj->OnNew = [] {};
    frKqProj->OnLoad = [this] { asProjOpenReads.clear(); };
    frKqProj->OnHistChanged = [this] { HistBarUpdateP(); };
    // a project written into the listed folder, or an automatic save deleted
    // there, shows in the list at once
    const auto xListFollowsP = [this](const QString& sFn) {
      if (frLasFiles && QFileInfo(sFn).absolutePath() + u'/' == frLasFiles->Directory())
        frLasFiles->FileRefreshP({froKeepIndex});
    };
    frKqProj->xStore->OnSaved = xListFollowsP;
    frKqProj->xStore->OnRemoved = xListFollowsP;
    // the open lasts until the 3D view has read the files it selected
    frKqProj->xStore->xLoadSettledF = [this] { return asProjOpenReads.isEmpty(); };
    btnProjLoad->setDefaultAction(frKqProj->acProjOpen);
    btnProjSave->setDefaultAction(frKqProj->acProjSave);
  } catch (...) {
    LogExceptionP(QStringLiteral("Proj"), ltError);
  }
}

void TfmMainTavenor::NotifiersWireP() {
  TLasPool::xInstF();
  if (frLasFiles) {
    xNotiProcs->xFile = TKqNotifier<TFileData>::xProcF([this](const TFileData& xFd) {
      if (MainState() > msRunning) return;
      if (frLasGL3dView && frLasGL3dView->fFileSelectLoadF(xFd)) {
        // the view loads it itself; a file the project's open selected belongs to the open
        if (frKqProj && frKqProj->xStore->Loading()) asProjOpenReads.insert(xFd.sFnFull);
      } else if (frSettings && frSettings->cbxViewPreloadOnSelect->isChecked()) {
        xPoolGetP(xFd, false, frSettings->cbxViewUsePreview->isChecked());
      } else if (xFd.fSelected) {
        xPoolGetP(xFd, true, false);
      }
      if (frQuistalView) frQuistalView->FileAssignP(xFd);
    });
    frLasFiles->xNotiFile->AddP(xNotiProcs->xFile);
  }
  xNotiProcs->xHeader = TKqNotifier<TLasFileLoad*>::xProcF([this](TLasFileLoad* const& xLfl) {
    if (!frQuistalView || !xLfl) return;
    // the information is of the file list's file, not of a layer that came beside it
    if (frLasFiles && frLasFiles->LasFileSel() && frLasFiles->LasFileSel()->xFileData.sFnFull != xLfl->xFd.sFnFull) return;
    frQuistalView->LasLazInfoShowP(xLfl);
    LogP(sFormatSafeF(QStringLiteral("file information [%s] shown"), {xLfl->xFd.sFn}), ltInfo);
  });
  xNotiProcs->xFailed = TKqNotifier<TLasFileLoad*>::xProcF([this](TLasFileLoad* const& xLfl) {
    if (frQuistalView && xLfl) frQuistalView->LasLazFailedP(xLfl);
  });
  xNotiProcs->xTotal = TKqNotifier<TLasFileLoad*>::xProcF([this](TLasFileLoad* const& xLfl) {
    MemLabelUpdateP();
    // after the view's own handling of the read
    if (xLfl) asProjOpenReads.remove(xLfl->xFd.sFnFull);
  });
  xNotiProcs->xBlock = TKqNotifier<TLasFileNotiBlock>::xProcF([this](const TLasFileNotiBlock&) { MemLabelUpdateP(); });
  if (xNotiPoolHeader) xNotiPoolHeader->AddP(xNotiProcs->xHeader);
  if (xNotiPoolTotal) xNotiPoolTotal->AddP(xNotiProcs->xTotal);
  if (xNotiPoolFailed) xNotiPoolFailed->AddP(xNotiProcs->xFailed);
  if (xNotiPoolBlock) xNotiPoolBlock->AddP(xNotiProcs->xBlock);
  if (frLasConsole) {
    // the runs may have written files: the file list lists its folder again
    xNotiProcs->xConsole = TKqNotifier<TConsoleTask*>::xProcF([this](TConsoleTask* const&) {
      if (MainState() > msRunning) return;
      FileRefreshP();
    });
    frLasConsole->xNotiConsole->AddP(xNotiProcs->xConsole);
  }
  if (frLasGL3dView && frLasGL3dView->xNoti3dView) {
    xNotiProcs->x3dView = TKqNotifier<T3dViewChange>::xProcF([this](const T3dViewChange& x) {
      if (MainState() > msRunning) return;
      if (frLasFiles) frLasFiles->ViewNotifyReceiverP(x);
      TLasPool::xInstF().ViewNotifyReceiverP(x);
    });
    frLasGL3dView->xNoti3dView->AddP(xNotiProcs->x3dView);
  }
}

void TfmMainTavenor::InitOnTimerP() {
  TfmKqMainDock::InitOnTimerP();
  MemLabelUpdateP();
  LayoutDefaultsWriteP();
  LogP(QStringLiteral("main window running"), ltInfo);
}

// Layouts

QList<TKqDockPanel*> TfmMainTavenor::axSimplePanelsF() const {
  QList<TKqDockPanel*> ax;
  for (TfrKqAll* xFr : std::initializer_list<TfrKqAll*>{frLasFiles, frLasGL3dView, frQuistalView, frLasNote})
    if (auto* x = xFr ? qobject_cast<TKqDockPanel*>(xFr->xDockPanelF()) : nullptr) ax << x;
  return ax;
}

void TfmMainTavenor::LayoutArrangeP(TLasUserMode eLum) {
  auto xPanelOf = [](TfrKqAll* xFr) { return xFr ? qobject_cast<TKqDockPanel*>(xFr->xDockPanelF()) : nullptr; };
  TKqDockPanel* xFiles = xPanelOf(frLasFiles);
  TKqDockPanel* xView = xPanelOf(frLasGL3dView);
  TKqDockPanel* xInfo = xPanelOf(frQuistalView);
  TKqDockPanel* xNote = xPanelOf(frLasNote);
  const QList<TKqDockPanel*> axShown = axSimplePanelsF();
  QList<TKqDockPanel*> axOther;
  for (TKqDockPanel* x : xDockSite->xPanelsF())
    if (!axShown.contains(x) && x != pnlMain && !x->fEmptyF()) axOther << x;
  for (TKqDockPanel* x : xDockSite->xPanelsF()) {
    x->setFloating(false);
    removeDockWidget(x);
  }
  // the panels a mode leaves out stay in the arrangement, hidden, so that loading it hides them
  for (TKqDockPanel* x : xDockSite->xPanelsF())
    if (!axShown.contains(x) && (eLum == lumSimple || !axOther.contains(x))) {
      addDockWidget(Qt::RightDockWidgetArea, x);
      x->hide();
    }
  TKqDockPanel* xLeft = xFiles ? xFiles : xView;
  if (!xLeft) return;
  addDockWidget(Qt::LeftDockWidgetArea, xLeft);
  xLeft->show();
  auto xSplit = [this](TKqDockPanel* xAfter, TKqDockPanel* x, Qt::Orientation e) {
    if (!xAfter || !x || xAfter == x) return;
    splitDockWidget(xAfter, x, e);
    x->show();
  };
  xSplit(xLeft, xView, Qt::Horizontal);
  xSplit(xView ? xView : xLeft, xInfo, Qt::Horizontal);
  xSplit(xInfo ? xInfo : xLeft, xNote, Qt::Vertical);
  if (eLum == lumExpert) {
    // the settings page beside the file list, every other panel below the 3D view
    TKqDockPanel* xBottom = nullptr;
    for (TKqDockPanel* x : axOther) {
      if (frSettings && x == frSettings->xDockPanelF()) {
        tabifyDockWidget(xLeft, x);
      } else if (!xBottom) {
        xSplit(xView ? xView : xLeft, x, Qt::Vertical);
        xBottom = x;
      } else {
        tabifyDockWidget(xBottom, x);
      }
      x->show();
    }
    xLeft->raise();
  }
  // the widths follow the window once its layout is in place
  if (layout()) layout()->activate();
  QList<QDockWidget*> axRow;
  QList<int> aiW;
  const int iW = std::max(width(), 900);
  for (auto [x, iPart] : {std::pair{xLeft, 18}, std::pair{xView, 60}, std::pair{xInfo, 22}})
    if (x) axRow << x, aiW << iW * iPart / 100;
  resizeDocks(axRow, aiW, Qt::Horizontal);
  // the widths take effect now, so that a layout saved next holds them
  if (layout()) layout()->activate();
  if (xInfo && xNote) resizeDocks({xInfo, xNote}, {height() * 6 / 10, height() * 2 / 10}, Qt::Vertical);
  // the viewer keeps the most of the 3D view's width
  if (frLasGL3dView && frLasGL3dView->dock3dView && frLasGL3dView->pnlControl && frLasGL3dView->pnlProp) {
    const int iViewW = iW * 60 / 100;
    frLasGL3dView->dock3dView->resizeDocks(
        {frLasGL3dView->pnlControl, frLasGL3dView->pnlMain, frLasGL3dView->pnlProp},
        {iViewW * 26 / 100, iViewW * 49 / 100, iViewW * 25 / 100}, Qt::Horizontal);
  }
  if (xViewRoom) xViewRoom->ArrangedP();
}

// The status line is not walked (its texts come and go): what it shows now
// follows the switch, e.g. a tool search started before the stored language applied.
void TfmMainTavenor::LangTransFinalP() {
  TfmKqMainDock::LangTransFinalP();
  if (xlbInfo && xKqLang && !xlbInfo->text().isEmpty()) xlbInfo->setText(xKqLang->sTxtCompF(xlbInfo->text(), xlbInfo));
}

void TfmMainTavenor::PanelBelowViewP(TKqDockPanel* xPanel) {
  auto* xView = frLasGL3dView ? qobject_cast<TKqDockPanel*>(frLasGL3dView->xDockPanelF()) : nullptr;
  if (!xPanel || !xView || !xView->isVisible() || xView->isFloating() ||
      dockWidgetArea(xView) == Qt::NoDockWidgetArea)
    return;
  const QRect rView = xView->geometry();
  TKqDockPanel* xBelow = nullptr;
  for (TKqDockPanel* x : xDockSite->xPanelsF()) {
    if (x == xPanel || !x->isVisible() || x->isFloating() || dockWidgetArea(x) != dockWidgetArea(xView)) continue;
    const QRect r = x->geometry();
    if (r.top() > rView.bottom() && r.left() < rView.right() && r.right() > rView.left()) {
      xBelow = x;
      break;
    }
  }
  if (xBelow) {
    tabifyDockWidget(xBelow, xPanel);
  } else {
    splitDockWidget(xView, xPanel, Qt::Vertical);
    resizeDocks({xView, xPanel}, {rView.height() * 6 / 10, rView.height() * 4 / 10}, Qt::Vertical);
  }
  xPanel->show();
  xPanel->raise();
}

void TfmMainTavenor::LayoutDefaultsWriteP() {
  const TLasUserMode eNow = frSettings ? frSettings->LasUserMode() : lumExpert;
  bool fArranged = false;
  for (TLasUserMode e : {eNow == lumSimple ? lumExpert : lumSimple, eNow}) {
    const QString sFn = e == lumSimple ? sFnDockDefaultSimple : sFnDockDefaultExpert;
    if (QFileInfo::exists(sDirDock + sFn)) continue;
    LayoutArrangeP(e);
    fArranged = true;
    try {
      DockSaveAs(sFn);
    } catch (...) {
      LogExceptionP(QStringLiteral("layout"), ltError);
    }
  }
  // writing arranged the panels anew: back to the stored arrangement, if any
  const QString sFnStart = fUserModeSwitchedOnStart ? sFnDockOfModeF(eNow) : sFnDockCurrent;
  if (fArranged && !fLayoutDefaultOnStart && QFileInfo::exists(sDirDock + sFnStart)) DockLoadFrom(sFnStart);
}

QString TfmMainTavenor::sFnDockOfModeF(TLasUserMode e) {
  return e == lumSimple ? QStringLiteral("layout_user_simple.lay") : QStringLiteral("layout_user_expert.lay");
}

bool TfmMainTavenor::DockLoadFrom(const QString& sFn) {
  // a mode's default arrangement is a new one
  bool fDefault = sFn == sFnDockDefaultSimple || sFn == sFnDockDefaultExpert;
  const TLasUserMode eNow = sFnDockDefault == sFnDockDefaultSimple ? lumSimple : lumExpert;
  bool fLoaded = false;
  if (MainState() == msInit && sFn == sFnDockCurrent && fUserModeSwitchedOnStart &&
      QFileInfo::exists(sDirDock + sFnDockCurrent)) {
    // a start in the other mode than the last run: the last run's arrangement
    // is its mode's, this mode shows what the user left in it
    try {
      DockCopyP(sFnDockCurrent, sFnDockOfModeF(eNow == lumSimple ? lumExpert : lumSimple));
    } catch (...) {
      LogExceptionP(QStringLiteral("layout"), ltError);
    }
  }
  if (MainState() == msInit && sFn == sFnDockCurrent && fUserModeSwitchedOnStart &&
      QFileInfo::exists(sDirDock + sFnDockOfModeF(eNow))) {
    fLoaded = TfmKqMainDock::DockLoadFrom(sFnDockOfModeF(eNow));
  } else if (MainState() == msInit && sFn == sFnDockCurrent &&
             (fUserModeSwitchedOnStart || !QFileInfo::exists(sDirDock + sFnDockCurrent))) {
    // the first start, or the first start in this mode: the mode's default
    fLayoutDefaultOnStart = fDefault = true;
    if (QFileInfo::exists(sDirDock + sFnDockDefault)) fLoaded = TfmKqMainDock::DockLoadFrom(sFnDockDefault);
  } else {
    fLoaded = TfmKqMainDock::DockLoadFrom(sFn);
  }
  if (frSettings) frSettings->DockLoadAdjustP();
  // a mode's own arrangement read back is the one the user left there: the
  // room keeps what it holds of it for other window sizes
  if (xViewRoom) xViewRoom->ArrangedP(fLoaded, !fDefault && sFn == sFnDockOfModeF(eNow));
  return fLoaded;
}

// Operations

void TfmMainTavenor::InfoP(const QString& sTxt, TLogType eLt, double dDurationSec, bool fDoUpdateNow) {
  if (fInfoCoveredF(eLt)) return;
  TfmKqMainDock::InfoP(sTxt, eLt, dDurationSec, fDoUpdateNow);
  xlbInfo->setText(sTxt);
  QPalette xPal = pnlSbr->palette();
  xPal.setColor(QPalette::Window, eLt == ltWarning || eLt == ltError ? cxSalmon : palette().color(QPalette::Window));
  pnlSbr->setPalette(xPal);
  // not while starting: the data modules open on their timers only once the frames exist
  if (fDoUpdateNow && MainState() == msRunning) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfmMainTavenor::InfoP(const QString& sText, TLogType eLt, int iDuration) {
  InfoP(sText, eLt, double(iDuration), false);
}

void TfmMainTavenor::InfoOffP() {
  TfmKqMainDock::InfoOffP();
  xlbInfo->clear();
  QPalette xPal = pnlSbr->palette();
  xPal.setColor(QPalette::Window, palette().color(QPalette::Window));
  pnlSbr->setPalette(xPal);
}

void TfmMainTavenor::InfoCopyP() {
  const QString sTxt = xlbInfo->text();
  QApplication::clipboard()->setText(sTxt);
  const QString sCopied = sTrF("Text in Zwischenablage kopiert");
  if (!sTxt.contains(sCopied)) InfoP(sTxt + QStringLiteral(" (") + sCopied + u')', eInfoLtF(), 5.0, false);
}

void TfmMainTavenor::ProjChangedP(bool fAutoSaveNow) {
  VersionCheckRestartP();
  if (MainState() >= msDestroy || !frKqProj) return;
  frKqProj->ProjChangedP(fAutoSaveNow);
}

void TfmMainTavenor::FileByNameToViewP(const QString& sFnFull) {
  if (frLasFiles) frLasFiles->FileByNameToViewP(sFnFull);
}

bool TfmMainTavenor::fFileSelectF(const QString& sFnFull) {
  if (!frLasFiles) return false;
  // selected already: the list tells it once more, which brings its layer
  if (const TLasFile* x = frLasFiles->LasFileSel(); x && x->xFileData.sFnFull == sFnFull) {
    frLasFiles->FileByNameToViewP(sFnFull);
    return true;
  }
  return frLasFiles->fFileSelectByNameF(sFnFull);
}

void TfmMainTavenor::BigFileWarnP(const TVennikData& xVkd) {
  BigFileWarnCntP(xVkd.iPointDataCntF());
}

void TfmMainTavenor::BigFileWarnCntP(int64_t iPntCnt) {
  if (fBigFileWarnDone || iPntCnt < ciBigFilePnt) return;
  fBigFileWarnDone = true;
  iMessageDlgF(sTrF("Sie bearbeiten eine große Datei. Für eine bessere Performance wird empfohlen kleine Dateien "
                    "für Tests zu verwenden."),
               mtInformation, {mbOK}, 0);
}

void TfmMainTavenor::SearchPathPrependP(const QString& sDir) {
  QString sNoDelim = sDir;
  while (sNoDelim.size() > 1 && sNoDelim.endsWith(u'/')) sNoDelim.chop(1);
  const QString sPath = qEnvironmentVariable("PATH");
  if (fSearchPathHoldsF(sPath, sNoDelim) || fSearchPathHoldsF(sPath, sNoDelim + u'/')) return;
  qputenv("PATH", (sNoDelim + u'/' + (sPath.isEmpty() ? QString() : u':' + sPath)).toLocal8Bit());
  LogP(sFormatSafeF(QStringLiteral("PATH: [%s] added"), {sNoDelim}), ltInfo);
}

void TfmMainTavenor::SettingsChangedP() {
  if (!frKqProj || !frSettings) return;
  try {
    frKqProj->SetAutoSave(frSettings->cbxProjAutoSave->isChecked());
    frKqProj->SetHistCntMax(frSettings->udHistCntMax->value());
    frKqProj->xStore->iAutoSaveMin = frSettings->udProjAutoSaveMin->value();
    frKqProj->xStore->fProjLastIgnore = frSettings->cbxProjLastIgnore->isChecked();
    if (MainState() == msRunning) {
      if (dm && dm->ZConnection1->DatabaseName() != frSettings->DbFileBrekkans()) {
        LogP(QStringLiteral("DB: Path changed by settings"), ltInfo);
        dm->InitP();
      }
      if (dmUser && dmUser->ZConnection1->DatabaseName() != frSettings->DbFileTavenor()) {
        LogP(QStringLiteral("DB user: Path changed by settings"), ltInfo);
        dmUser->InitP();
      }
    }
    const QString sDir = frSettings->BrekkanDir();
    if (fDirExistsF(sDir))
      SearchPathPrependP(sDir);
    else
      InfoP(QStringLiteral("Brekkans: ") + sFormatSafeF(sTrF("Verzeichnis [%s] nicht gefunden"), {sDir}), ltWarning,
            0.0, false);
    iPreviewPntCnt = frSettings->PreviewPntCnt();
    fLoadAllPoints = frSettings->cbxFilePointsLoadAll->isChecked();
    const qint64 iMax = std::max<qint64>(0, frSettings->ViewPntCntTotal());
    iPntCntMax = uint64_t(iMax);
    if (frLasGL3dView) frLasGL3dView->iPntShowMaxSetting = uint64_t(iMax);
    const bool fPreview = frSettings->cbxViewUsePreview->isChecked();
    fUsePreview = fPreview;
    // the view's two full-load actions (and the button of one) only matter for previews
    if (frLasGL3dView && frLasGL3dView->frProp) {
      TfrLasGL3dProp* x = frLasGL3dView->frProp;
      x->acDataLoadAll->setVisible(fPreview);
      x->acFileLoadAll->setVisible(fPreview);
      x->btnDataLoadAll->setVisible(fPreview);
    }
    acExpertMode->setVisible(frSettings->LasUserMode() == lumSimple || frSettings->cbxUserModeFastSwitch->isChecked());
  } catch (...) {
    LogExceptionP(QStringLiteral("msc"), ltError);
  }
}

void TfmMainTavenor::UserModeChangeP(TLasUserMode eLum, bool fExpert) {
  if (!frSettings) return;
  const TLasUserMode eWas = sFnDockDefault == sFnDockDefaultSimple ? lumSimple : lumExpert;
  // the mode left as the user left it, before its frames hide their panels for the new one
  if (MainState() == msRunning && eWas != eLum && xDockSite) {
    // what the user closed in the mode left
    aasClosedInMode[eWas].clear();
    for (TKqDockPanel* x : xDockSite->xPanelsF())
      if (x->isHidden() && !x->fEmptyF()) aasClosedInMode[eWas] << x->objectName();
    // the arrangement left, for the way back
    try {
      DockSaveAs(sFnDockOfModeF(eWas));
    } catch (...) {
      LogExceptionP(QStringLiteral("layout"), ltError);
    }
  }
  sFnDockDefault = eLum == lumSimple ? sFnDockDefaultSimple : sFnDockDefaultExpert;
  for (QToolButton* x : {btnConsole, btnFileInfo, btnLasGL3dView, btnLasNote, btnBrekkanInfo})
    ToolButtonShowP(x, fExpert);
  ToolButtonShowP(btnIntroVideo, !fExpert);
  pnlHist->setVisible(fExpert);
  acExpertMode->setVisible(eLum == lumSimple || frSettings->cbxUserModeFastSwitch->isChecked());
  acExpertMode->setIcon(xImageF(fExpert ? 215 : 214));
  fIterateComponentOkF(this, [eLum, fExpert](QObject* x) {
    if (auto* xUm = dynamic_cast<ILasUserMode*>(x)) xUm->UserModeChangeP(eLum, fExpert);
    return false;
  });
  // A mode the user chooses while the window runs shows its default
  // arrangement at once, after the frames showed or hid their own panels for
  // it (the 3D view's side panels), so that the arrangement's widths hold.
  if (MainState() == msRunning) {
    if (eWas != eLum && QFileInfo::exists(sDirDock + sFnDockOfModeF(eLum))) {
      // the arrangement the user left in this mode; a panel it does not hold
      // (opened since) stays out of the simple mode
      if (eLum == lumSimple) {
        const QList<TKqDockPanel*> axShown = axSimplePanelsF();
        for (TKqDockPanel* x : xDockSite->xPanelsF())
          if (!axShown.contains(x)) x->hide();
      }
      DockLoadFrom(sFnDockOfModeF(eLum));
    } else if (QFileInfo::exists(sDirDock + sFnDockDefault)) {
      DockLoadFrom(sFnDockDefault);
      // Panels opened after the default was written (the colour maps) are not
      // in it and stay where they were, squeezing the mode's own: the simple
      // mode, which leaves them out, is then arranged anew.
      if (eLum == lumSimple) {
        const QList<TKqDockPanel*> axShown = axSimplePanelsF();
        for (TKqDockPanel* x : xDockSite->xPanelsF())
          if (!axShown.contains(x) && !x->isHidden()) {
            LayoutArrangeP(eLum);
            break;
          }
      }
    } else {
      LayoutArrangeP(eLum);
    }
    if (xDockSite)
      for (TKqDockPanel* x : xDockSite->xPanelsF())
        if (!x->isHidden() && aasClosedInMode[eLum].contains(x->objectName())) x->close();
  }
}

void TfmMainTavenor::HelpBrekkanP(const QString& sBrekkan, const QString& sArg) {
  LogP(sFormatSafeF(QStringLiteral("help: [%s] [%s]"), {sBrekkan, sArg}), ltInfo);
  if (!frBrekkanInfo) return;
  FrameShowP(QStringLiteral("frBrekkanInfo"));
  frBrekkanInfo->UpdateP(sBrekkan, sArg);
}

void TfmMainTavenor::HelpContextP() {
  TfrKqAll* xFr = FrameActive();
  if (!xFr) return;
  const QString sCtx = xFr->sHelpContextGetF().trimmed();
  qsizetype i = sCtx.indexOf(u';');
  if (i < 0) i = sCtx.indexOf(u' ');
  const QString sTool = (i < 0 ? sCtx : sCtx.left(i)).trimmed();
  const QString sRest = i < 0 ? QString() : sCtx.mid(i + 1).trimmed();
  TDataBrekkanPtr xDb;
  if (!sTool.isEmpty() && dmArgumentCache && dmArgumentCache->xDataBrekkan.fDataF(sTool, xDb)) {
    HelpBrekkanP(xDb->sBrekkan, sRest);
    return;
  }
  // the answer to the user's request: a warning, so that it shows over an older error
  InfoP(sFormatSafeF(sTrF("Keine Kontexthilfe zu markiertem Eintrag [%s] gefunden"), {sTool}), ltWarning, 0.0, false);
}

TfrLasFiles* TfmMainTavenor::LasFilesCurrent() const {
  return frLasFiles;
}

QString TfmMainTavenor::sDirFnF(const QString& sFn) const {
  if (QDir::isAbsolutePath(sFn) || !frLasFiles) return sFn;
  return frLasFiles->Directory() + sFn;
}

void TfmMainTavenor::CheckForUpdateP() {
  ++iVersionCheckCnt;
  QPointer<TfmMainTavenor> xThis(this);
  TWebCheck::CheckP(
      [xThis] {
        if (xThis) xThis->InfoP(TWebCheck::sVersionTxtF(), ltWarning, 0.0, false);
      },
      [xThis] {
        try {
          throw EOwnGeneral(TWebCheck::sVersionTxtF());
        } catch (...) {
          ApplicationHandleExceptionP(xThis);
        }
      },
      nullptr);
}

void TfmMainTavenor::ActionExecutedP() {
  ++iActionCnt;
  if (iActionCnt % 12 == 0) CheckForUpdateP();
  VersionCheckRestartP();
}

void TfmMainTavenor::VersionCheckRestartP() {
  if (!tmVersionCheck->isActive()) return;
  tmVersionCheck->stop();
  tmVersionCheck->start();
}

void TfmMainTavenor::ToolbarShowP(bool f) {
  pnlTop->setVisible(f);
  acToolbarHide->setVisible(f);
  acToolbarShow->setVisible(!f);
  cbxToolbar->setChecked(f);
}

void TfmMainTavenor::HistBarUpdateP() {
  if (!frKqProj || !frSettings) return;
  const QStringList& asHist = frKqProj->xStore->Hist();
  const int iMax = frSettings->udProjHistTbrCnt->value();
  if (const QStringList asNow = asHist.mid(0, std::max(0, iMax)); asNow != asHistBarShown) {
    asHistBarShown = asNow;
    ++iHistBarGen;
  }
  lbHistT->setVisible(!asHist.isEmpty() && iMax > 0);
  tbrProjHist->setVisible(lbHistT->isVisibleTo(pnlHist));
  const QList<QAction*> axButtons = tbrProjHist->actions();
  // A button beyond the history would show a file that left it (or one twice).
  for (int i = int(std::min<qsizetype>(asHist.size(), iMax)); i < axButtons.size(); ++i)
    axButtons[i]->setVisible(false);
  for (int i = 0; i < std::min<int>(int(asHist.size()), iMax); ++i) {
    QToolButton* xBtn = nullptr;
    if (i < axButtons.size()) {
      xBtn = qobject_cast<QToolButton*>(tbrProjHist->widgetForAction(axButtons[i]));
    } else {
      xBtn = new QToolButton(tbrProjHist);
      xBtn->setObjectName(sComponentNameUniqueF(QStringLiteral("xbtnProjHist"), this));
      xBtn->setToolButtonStyle(Qt::ToolButtonTextOnly);
      TagSetP(xBtn, i);
      xBtn->installEventFilter(this);
      connect(xBtn, &QToolButton::clicked, this, [this, xBtn] {
        // The second click of a double click lands on whatever the first one moved into the
        // button: timed by the input's own stamps, since a busy window handles it later.
        if (iHistOpenStamp && iHistReleaseStamp - iHistOpenStamp < quint64(QApplication::doubleClickInterval()) &&
            iHistBarGen != iHistOpenGen) {
          LogP(QStringLiteral("project history: click on a changed bar skipped"), ltInfo);
          return;
        }
        iHistOpenStamp = iHistReleaseStamp;
        iHistOpenGen = iHistBarGen;
        if (frKqProj) frKqProj->HistOpenIdxP(iTagF(xBtn));
      });
      tbrProjHist->addWidget(xBtn);
    }
    if (!xBtn) continue;
    if (i < axButtons.size()) axButtons[i]->setVisible(true);
    const QString sFn = asHist.at(i);
    QString sCaption = QFileInfo(sFn).completeBaseName();
    if (sCaption.size() > 15) sCaption = sCaption.left(12) + QStringLiteral("...");
    xBtn->setText(sCaption);
    xBtn->setToolTip(sFn);
    // a project that is away stays, greyed; a click says why it does not open
    const QString sWhy = TKqProjStore::sMissingWhyF(sFn);
    xBtn->setStyleSheet(sWhy.isEmpty()
                            ? QString()
                            : QStringLiteral("QToolButton { color: palette(mid); font-style: italic; }"));
    xBtn->setStatusTip(sWhy.isEmpty() ? QString() : TKqProjStore::sNotOpenableF(sFn));
  }
}

void TfmMainTavenor::MemLabelUpdateP() {
  xLbMem->setText(QString::number(TLasPool::xInstF().MemInUse()));
}

void TfmMainTavenor::OpenDataFileP(const QString& sFn) {
  TKqWindows::ShellExecuteP(sDataDirF() + sFn, {}, {});
}

void TfmMainTavenor::FrameShowP(const QString& sName) {
  QObject* x = nullptr;
  fIterateComponentOkF(this, [&](QObject* xComp) {
    if (xComp->objectName() != sName || !qobject_cast<TfrKqAll*>(xComp)) return false;
    x = xComp;
    return true;
  });
  if (auto* xFr = qobject_cast<TfrKqAll*>(x)) xFr->ShowP();
}

void TfmMainTavenor::acSettingsExecute() {
  if (frSettings) frSettings->ShowP();
}

void TfmMainTavenor::LangSelectP(int iTag) {
  if (!frSettings) return;
  // the row shows the choice and switches the program, as its own button does
  frSettings->frLang->SetItemIndex(iTag);
  frSettings->FrLangChange(iTag);
}

// What the exit writes, written once before the window goes (the window's
// close calls it): a changed project into its automatic-save twin whether or
// not the timed automatic save is on (the next open offers it), the settings
// of every form and frame as they are now in one write of the file, the
// layout. A write that fails is shown and the window stays until the user
// decides. Once the writes are made, or the user quits without saving, the
// settings file is not written again in this run: the forms and frames that
// end after the window change nothing on disk.
bool TfmMainTavenor::fExitWritesDoneF() {
  TKqExitWrites x;
  if (frKqProj) {
    x.AddP(QStringLiteral("Projekt"), [this] { frKqProj->xStore->AutoSaveP(); });
    // elsewhere: a plain name does not go into the project's folder, where the write failed
    x.SaveElsewhereP = [this] {
      frKqProj->xStore->SaveAsP(frKqProj->sNewFileAskF(QFileInfo(frKqProj->xStore->ProjFile()).absolutePath()));
    };
  }
  auto* xIni = dynamic_cast<TKqConfReadWriteIni*>(&TKqConfManager::xConfWriterF(ctIni));
  x.AddP(QStringLiteral("Einstellungen"), [xIni] {
    if (xIni)
      xIni->WriteOnceP(&TKqConfList::SaveEveryP);
    else
      TKqConfList::SaveEveryP();
  });
  x.AddP(QStringLiteral("Fensteranordnung"), [this] { DockSaveAs(sFnDockCurrent); });
  if (!x.fDoneF(this)) return false;
  if (xIni) xIni->WritesEndP();
  fConfSaved = true;  // written above, or the user quits without: the form's close writes nothing more
  return true;
}

bool TfmMainTavenor::eventFilter(QObject* xWatched, QEvent* xEvent) {
  const QEvent::Type e = xEvent->type();
  if (e == QEvent::MouseButtonRelease && xWatched->parent() == tbrProjHist)
    iHistReleaseStamp = static_cast<QInputEvent*>(xEvent)->timestamp();
  if (xWatched == xlbInfo && (e == QEvent::MouseButtonPress || e == QEvent::MouseButtonDblClick)) {
    InfoCopyP();
    return true;
  }
  if (xWatched == lbMemT && e == QEvent::MouseButtonDblClick && fDebugMode) resize(1279, 1079);
  return TfmKqMainDock::eventFilter(xWatched, xEvent);
}

// IZidIvij

void TfmMainTavenor::ProjSaveP(TKqJson& xJson) {
  const QString sFile = frKqProj ? frKqProj->xStore->ProjFile() : QString();
  xJson["Name"] = (frKqProj ? frKqProj->xStore->ProjName() : QString()).toStdString();
  QString sDir = QFileInfo(sFile).absolutePath();
  while (sDir.size() > 1 && sDir.endsWith(u'/')) sDir.chop(1);
  xJson["Dir"] = sDir.toStdString();
  // A project is created by its first save; later saves keep that moment.
  if (sProjCreatedAt.isEmpty()) {
    const TDateTime dt = Now();
    sProjCreatedAt = sDateCompactF(dt) + sTimeCompactF(dt);
  }
  xJson["CreatedAt"] = sProjCreatedAt.toStdString();
  xJson["PC"] = TKqWindows::sComputerNameF().toStdString();
  // The active frame stays active when its panel is closed by its title's
  // button: a closed panel is no selected page. A panel the simple mode hides
  // is not closed: the page stays as the expert mode has it.
  QString sPage;
  if (TfrKqAll* xFr = FrameActive())
    if (QDockWidget* xPanel = xFr->xDockPanelF(); xPanel && !xPanel->isHidden()) sPage = xPanel->objectName();
  if (sFnDockDefault != sFnDockDefaultSimple) sPageOfExpert = sPage;
  else if (sPage.isEmpty()) sPage = sPageOfExpert;
  if (!sPage.isEmpty()) xJson["SelectedPage"] = sPage.toStdString();
}

bool TfmMainTavenor::fProjLoadF(const TKqJson& xJson) {
  const QString sProjFile = frKqProj ? frKqProj->xStore->ProjFile() : QString();
  // a text field within its bound (checked as the file holds it, before it is converted), else none
  const auto sTextF = [&](const char* sKey) -> std::optional<QString> {
    const auto it = xJson.find(sKey);
    if (it == xJson.end() || !it->is_string()) return std::nullopt;
    const std::string& s = it->get_ref<const std::string&>();
    if (!fieldbound::fOkF(s, fieldbound::fkText, QString::fromLatin1(sKey), sProjFile)) return std::nullopt;
    return QString::fromStdString(s);
  };
  if (const auto x = sTextF("CreatedAt")) sProjCreatedAt = *x;
  const auto xPage = sTextF("SelectedPage");
  if (!xPage) return true;
  const QString sName = *xPage;
  sPageOfExpert = sName;
  fIterateComponentOkF(this, [&](QObject* x) {
    if (x->objectName() != sName) return false;
    if (auto* xW = qobject_cast<QWidget*>(x)) {
      // The arrangement decides which panels are open: the selected page
      // comes to the front, a panel closed in it stays closed (a project of
      // an earlier run may name one).
      if (qobject_cast<QDockWidget*>(xW) && xW->isHidden()) return true;
      xW->show();
      xW->raise();
      // and its frame is the active one, as a click into it makes it: the next
      // save names the page again
      if (TfrKqAll* xFr = nullptr; fDockPanelFrameF(xW, xFr)) xFr->ActivateFrameP();
    }
    return true;
  });
  return true;
}

QString TfmMainTavenor::sProjInfoF(const TKqJson& xJson) {
  // a field too long to show: why instead
  auto sOf = [&](const char* sKey) {
    const auto it = xJson.find(sKey);
    static const std::string sNone;
    const std::string& s = it != xJson.end() && it->is_string() ? it->get_ref<const std::string&>() : sNone;
    const QString sWhy = fieldbound::sWhyF(s, fieldbound::fkText);
    return sWhy.isEmpty() ? QString::fromStdString(s) : u'(' + sWhy + u')';
  };
  // the stored moment as the user's date and time; a text of another form as it is
  const QString sCreated = sOf("CreatedAt");
  const QDateTime xCreated = QDateTime::fromString(sCreated, QStringLiteral("yyyyMMddHHmmss"));
  const QString sShown = xCreated.isValid() ? sDateTimeToStrSafeF(xDateTimeFromQtF(xCreated), sCreated) : sCreated;
  return sTrF("Name") + QStringLiteral(": ") + sOf("Name") + QStringLiteral("\r\n") + sTrF("Erstellt am") +
         QStringLiteral(": ") + sShown;
}

// ILasViewHost

uint64_t TfmMainTavenor::iPntShowMaxF() const {
  return frSettings ? uint64_t(std::max<qint64>(0, frSettings->ViewPntCntTotal())) : ILasViewHost::iPntShowMaxF();
}

bool TfmMainTavenor::fUserExpertF() const {
  return !frSettings || frSettings->LasUserMode() == lumExpert;
}

int TfmMainTavenor::iRasterMbMaxF() const {
  return frSettings ? frSettings->udRasterMbMax->value() : ILasViewHost::iRasterMbMaxF();
}

int TfmMainTavenor::iShpLimitCntF() const {
  return frSettings ? frSettings->udShpLimitCnt->value() : ILasViewHost::iShpLimitCntF();
}

bool TfmMainTavenor::fAsk3dViewRemoveF() const {
  return frSettings ? frSettings->cbxAsk3dViewRemove->isChecked() : true;
}

bool TfmMainTavenor::fAskMultiFileOffF() const {
  return frSettings ? frSettings->cbxAskMultiFileOff->isChecked() : true;
}

void TfmMainTavenor::Ask3dViewRemoveSetP(bool f) {
  if (frSettings) frSettings->cbxAsk3dViewRemove->setChecked(f);
}

void TfmMainTavenor::AskMultiFileOffSetP(bool f) {
  if (frSettings) frSettings->cbxAskMultiFileOff->setChecked(f);
}

// ILasConsoleHost

QString TfmMainTavenor::DirectoryF() const {
  return frLasFiles ? frLasFiles->Directory() : QString();
}

void TfmMainTavenor::DirectorySetP(const QString& sDir) {
  if (frLasFiles) frLasFiles->SetDirectory(sDir);
}

void TfmMainTavenor::FileRefreshP() {
  if (frLasFiles) frLasFiles->FileRefreshP({froNoFileSet});
}

bool TfmMainTavenor::fFileVisualizableF(const QString& sFn) const {
  return frLasFiles && frLasFiles->fFileVisualizableF(sFn);
}

bool TfmMainTavenor::fFileSelectByNameF(const QString& sFnFull) {
  return frLasFiles && frLasFiles->fFileSelectByNameF(sFnFull);
}

void TfmMainTavenor::IterateFilesP(const std::function<void(TLasFile*)>& xProc, bool fSubdir,
                                   bool fVisualizableOnly) {
  if (frLasFiles) frLasFiles->IterateFilesP(xProc, fSubdir, fVisualizableOnly);
}

QString TfmMainTavenor::BrekkanDirF() const {
  return frSettings ? frSettings->BrekkanDir() : QString();
}

bool TfmMainTavenor::fAskAbortExecuteF() const {
  return !frSettings || frSettings->cbxAskAbortExecute->isChecked();
}

void TfmMainTavenor::AskAbortExecuteSetP(bool f) {
  if (frSettings) frSettings->cbxAskAbortExecute->setChecked(f);
}

QString TfmMainTavenor::sDiffToolExtF() const {
  return frSettings ? frSettings->edDiffToolExt->text().trimmed() : QString();
}

int TfmMainTavenor::iExecStatDaysF() const {
  return frSettings ? frSettings->udExecStatDays->value() : ILasConsoleHost::iExecStatDaysF();
}

bool TfmMainTavenor::fConsoleAssistantOffF() const {
  return frSettings && frSettings->cbxConsoleAssistantOff->isChecked();
}

void TfmMainTavenor::ConsoleAssistantOffSetP(bool f) {
  if (frSettings) frSettings->cbxConsoleAssistantOff->setChecked(f);
}

bool TfmMainTavenor::fTextSizeSaveIndividualF() const {
  return frSettings && frSettings->cbxTextSizeSaveIndividual->isChecked();
}

void TfmMainTavenor::UserModeInitThisP(ILasUserMode* xFr) {
  if (frSettings && xFr) frSettings->UserModeInitThisP(xFr);
}

QString TfmMainTavenor::sProjNameF() const {
  return frKqProj ? frKqProj->xStore->ProjName() : QString();
}

void TfmMainTavenor::BrekkanInfoP() {
  acBrekkanInfo->trigger();
}

void TfmMainTavenor::BrekkanArgumentListP() {
  acBrekkanArgumentList->trigger();
}

void TfmMainTavenor::BrekkanHistAddP(const QString& sBrekkan) {
  if (frBrekkanList) frBrekkanList->HistAddP(sBrekkan, false);
}

ILasConsole* TfmMainTavenor::xConsoleCurrentF() {
  return frLasConsole.data();
}
