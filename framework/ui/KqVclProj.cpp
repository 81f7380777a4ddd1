/*
 * Connects the project actions, the history menu and the settings with the project store, which
 * does the file work. The constructor creates the actions and hooks the store's callbacks; InitP
 * then passes the checked history and last project from two edits to the store, and tmInitTimer
 * builds the menu and starts the store. Changes come back through the callbacks, which refresh the
 * edits, the menu and the save icon. A cancelled file question is raised as EAbort and so stops
 * the action that asked.
 */
#include "KqVclProj.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "KqComponent.h"
#include "KqConfList.h"
#include "KqExceptions.h"
#include "KqFieldBound.h"
#include "KqIOUtils.h"
#include "KqProjNew.h"
#include "KqRes.h"
#include "KqStrings.h"
#include "KqVclGui.h"
#include "KqVclMain.h"
#include "KqVclMsg.h"

TfrKqProj::TfrKqProj(QObject* AOwner) : TfrKqAll(AOwner) {
  resize(171, 164);
  xStore = new TKqProjStore(this);
  // This edit and edProjLast carry values between the store and the settings: InitP registers both
  // with xConf, and OnConfSave fills them before saving.
  xHist = new QPlainTextEdit(this);
  xHist->setObjectName(QStringLiteral("xHist"));
  xHist->setLineWrapMode(QPlainTextEdit::NoWrap);
  edProjLast = new QLineEdit(this);
  edProjLast->setObjectName(QStringLiteral("edProjLast"));
  auto* xLay = new QVBoxLayout(this);
  xLay->addWidget(xHist, 1);
  xLay->addWidget(edProjLast);

  auto xAction = [this](const char* sName, const char* sCaption, int iImage, const QKeySequence& xKey,
                        const std::function<void()>& xExec) {
    QAction* x = xActionCreateF(al, QString::fromLatin1(sName), QString::fromUtf8(sCaption), iImage, xExec);
    x->setShortcut(xKey);
    return x;
  };
  acProjNew =
      xAction("acProjNew", "Neues Projekt...", imgNew, QKeySequence(QStringLiteral("Ctrl+Shift+N")), [this] {
        // The name is asked before the close, so cancelling the dialog leaves the current project
        // open.
        const QString sFn = sNewFileAskF();
        xStore->CloseP();
        xStore->NewP(sFn);
      });
  acProjOpen = xAction(
      "acProjOpen", "Projekt öffnen...", imgOpen, QKeySequence(QStringLiteral("Ctrl+Shift+O")), [this] {
        const QString sFilter = sTranslateF(QStringLiteral("Brekkans projekt")) + QStringLiteral(" (*") +
                                sProjExt + QStringLiteral(");;") +
                                sTranslateF(QStringLiteral("Alle Dateien")) + QStringLiteral(" (*)");
        // in the current project's folder: its neighbours are the likely next ones
        const QString sProjFile = xStore->ProjFile();
        const QString sFn = QFileDialog::getOpenFileName(
            this, sTranslateF(QStringLiteral("Projekt laden")),
            sProjFile.isEmpty() ? sDataDirF() : QFileInfo(sProjFile).absolutePath(), sFilter);
        if (sFn.isEmpty()) throw EAbort();
        xStore->OpenP(sFn, true);
      });
  acProjSave =
      xAction("acProjSave", "Projekt speichern", imgProjSave, QKeySequence(QStringLiteral("Ctrl+S")), [this] {
        // EAbort is passed on first, so a save the user cancelled does not lead to the question
        // about another name. Other failures do, and the folder that failed goes to sNewFileAskF
        // so that it proposes a different one.
        try {
          xStore->SaveDoP(true);
        } catch (const EAbort&) {
          throw;
        } catch (const Exception& e) {
          // the file cannot be written: the user learns why and may save elsewhere
          const QString sQuestion =
              e.Message() + QStringLiteral("\r\r") + sTranslateF(QStringLiteral("Unter einem anderen Namen speichern?"));
          if (iMessageDlgF(sQuestion, mtError, {mbYes, mbNo}, 0) != mrYes) throw EAbort();
          xStore->SaveAsP(sNewFileAskF(QFileInfo(xStore->ProjFile()).absolutePath()));
        }
      });
  acProjSaveAs =
      xAction("acProjSaveAs", "Projekt speichern unter...", -1, QKeySequence(QStringLiteral("Ctrl+Shift+S")),
              [this] { xStore->SaveAsP(sNewFileAskF()); });
  acProjClose = xAction("acProjClose", "Projekt schliessen", -1, {}, [this] { xStore->CloseToDefaultP(); });

  // The store's questions are the framework's confirmations.
  xStore->xAskF = [](const QString& sQuestion) {
    switch (iMessageDlgF(sQuestion, mtConfirmation, {mbYes, mbNo, mbCancel}, 0)) {
      case mrYes:
        return TKqProjStore::anYes;
      case mrNo:
        return TKqProjStore::anNo;
      case mrCancel:
        return TKqProjStore::anCancel;
      default:
        throw EOwnUnexpected(QStringLiteral("sca"));
    }
  };
  // The frame's own handlers are looked up at the moment of the call, so they may be assigned
  // after construction or left empty.
  xStore->OnNew = [this] {
    if (OnNew) OnNew();
  };
  xStore->OnLoad = [this] {
    if (OnLoad) OnLoad();
  };
  xStore->OnSave = [this] {
    if (OnSave) OnSave();
  };
  xStore->OnClose = [this] {
    if (OnClose) OnClose();
    ClearFramesP();
  };
  xStore->OnHistChanged = [this] {
    HistFromStoreP();
    HistMenuBuildP();
  };
  xStore->OnConfSave = [this] {
    // Both edits must be up to date before SaveP, since they are what is registered with the
    // settings.
    HistFromStoreP();
    edProjLast->setText(xStore->ProjLast());
    xConf->SaveP();
  };
  xStore->OnProjChanged = [this](bool fChanged) {
    const int iImage = fChanged ? imgProjSaveAs : imgProjSave;
    acProjSave->setProperty("ImageIndex", iImage);
    // Setting the icon makes the action emit changed, by which the entry made in MenuAssignP takes
    // over the new icon.
    acProjSave->setIcon(xImageF(iImage));
    if (OnProjChanged) OnProjChanged(fChanged);
  };
}

void TfrKqProj::InitP() {
  TfrKqAll::InitP();
  hide();
  acProjSave->setIcon(xImageF(imgProjSave));
  xConf->AddP(xHist, QString(), QStringLiteral("sect"), ctDbLocal);
  xConf->AddP(edProjLast, QString(), QString(), ctDbLocal);
  // a project file's name the system would refuse is no project of the history (nor the last one)
  const QString sFile = TKqConfManager::sConfFileF(ctDbLocal);
  const auto fOkF = [&sFile](const QString& s, const QString& sField) {
    return fieldbound::fOkF(s, fieldbound::fkPath, sField, sFile);
  };
  QStringList asHist = xHist->toPlainText().split(u'\n', Qt::SkipEmptyParts);
  // Counted before the refused names are removed: if one of five entries is dropped, 4 < 5 has the
  // shortened list saved below.
  const qsizetype iHist = asHist.size();
  asHist.removeIf([&](const QString& s) { return !fOkF(s, sTranslateF(QStringLiteral("Projekt Historie"))); });
  xStore->SetHist(asHist);
  if (!fOkF(edProjLast->text(), sTranslateF(QStringLiteral("Letztes Projekt")))) edProjLast->clear();
  xStore->SetProjLast(edProjLast->text());
  // Comes after SetHist and SetProjLast, because the callback copies both values from the store
  // back into the edits.
  if (asHist.size() < iHist) xStore->OnConfSave();
}

void TfrKqProj::tmInitTimer() {
  TfrKqAll::tmInitTimer();
  HistMenuBuildP();
  xStore->StartP(xParamsF());
}

void TfrKqProj::mouseDoubleClickEvent(QMouseEvent*) {
  hide();
}

void TfrKqProj::HistFromStoreP() {
  const QString sText = xStore->Hist().join(u'\n');
  // Setting equal text would still reset the cursor and the undo history of the edit.
  if (xHist->toPlainText() != sText) xHist->setPlainText(sText);
}

// Walks the components below the main window depth first and calls ClearP on every TfrKqAll frame
// before going on to what that frame owns. Without a main window nothing is cleared.
void TfrKqProj::ClearFramesP() {
  QObject* xMain = xMainWindowF();
  if (!xMain) return;
  std::function<void(QObject*)> xWalk = [&](QObject* xOwner) {
    for (QObject* x : xComponentsF(xOwner)) {
      if (auto* xFr = qobject_cast<TfrKqAll*>(x)) xFr->ClearP();
      xWalk(x);
    }
  };
  xWalk(xMain);
}

void TfrKqProj::MenuAssignP(QMenu* xMi) {
  // Inserting each entry before the same old first action keeps them in the order written here. In
  // an empty menu this is null, and Qt then appends.
  QAction* xBefore = xMi->actions().value(0);
  // The entries show the actions' keys; the keys stay with the actions, which the
  // window holds: an entry holding a key too would make it ambiguous wherever the
  // action is also on a tool bar, and the key would do nothing.
  QWidget* xWin = window();
  auto xEntry = [&](const char* sName, QAction* xAc) {
    auto* x = new QAction(xAc->icon(), xAc->text(), xMi);
    x->setObjectName(QString::fromLatin1(sName));
    x->setShortcut(xAc->shortcut());
    x->setShortcutContext(Qt::WidgetShortcut);
    if (xWin && !xAc->shortcut().isEmpty()) xWin->addAction(xAc);
    connect(x, &QAction::triggered, xAc, &QAction::trigger);
    // Only the icon follows later changes; text and key are taken once, when the entry is made.
    // With x as the context the connection ends when the entry is destroyed.
    connect(xAc, &QAction::changed, x, [x, xAc] { x->setIcon(xAc->icon()); });
    xMi->insertAction(xBefore, x);
  };
  xEntry("mniProjNew", acProjNew);
  xEntry("mniProjOpen", acProjOpen);
  xMnuAncor = new QMenu(sTranslateF(QStringLiteral("Projekt Historie")), xMi);
  xMnuAncor->setObjectName(QStringLiteral("mniProjHist"));
  xMi->insertMenu(xBefore, xMnuAncor);
  // a project that went away (or came back) since the menu was built shows so
  connect(xMnuAncor, &QMenu::aboutToShow, this, &TfrKqProj::HistMenuMarkP);
  xEntry("mniProjSave", acProjSave);
  xEntry("mniProjSaveAs", acProjSaveAs);
  xEntry("mniProjClose", acProjClose);
  HistMenuBuildP();
}

void TfrKqProj::HistMenuBuildP() {
  if (xMnuAncor) {
    xMnuAncor->clear();
    QStringList asCaptions;
    const QStringList& asHist = xStore->Hist();
    for (int i = 0; i < asHist.size(); ++i) {
      // A repeated name gets one entry, and the tag keeps the index in the store's history, not
      // the position in the menu: A, B, A, C gives the tags 0, 1 and 3. HistOpenIdxP relies on
      // that.
      if (asCaptions.contains(asHist[i])) continue;
      asCaptions << asHist[i];
      QAction* x = xMnuAncor->addAction(asHist[i]);
      x->setObjectName(QStringLiteral("xmniHist") + QString::number(i));
      TagSetP(x, i);
      connect(x, &QAction::triggered, this, [this, x] {
        // Exceptions are handled here because they must not pass out of a slot into Qt's event
        // loop.
        try {
          xStore->HistOpenIdxP(iTagF(x));
        } catch (...) {
          ApplicationHandleExceptionP(x);
        }
      });
    }
    HistMenuMarkP();
    xMnuAncor->setEnabled(!asHist.isEmpty());
    if (!asHist.isEmpty()) {
      QAction* x =
          xMnuAncor->addAction(QStringLiteral("> ") + sTranslateF(QStringLiteral("Historie löschen")));
      x->setObjectName(QStringLiteral("xmniHistClear"));
      connect(x, &QAction::triggered, this, [this] { xStore->HistClearP(); });
    }
  }
  // Called even when no menu has been assigned, so listeners still learn of the new history.
  if (OnHistChanged) OnHistChanged();
}

// A project file that is away keeps its entry, greyed (italic, the reason
// after the name); choosing it says why it does not open.
void TfrKqProj::HistMenuMarkP() {
  if (!xMnuAncor) return;
  xMnuAncor->setToolTipsVisible(true);
  const QStringList& asHist = xStore->Hist();
  for (QAction* x : xMnuAncor->actions()) {
    if (!x->objectName().startsWith(QStringLiteral("xmniHist")) ||
        x->objectName() == QStringLiteral("xmniHistClear"))
      continue;
    // The caption is rebuilt from the history, not from the shown text, so marking again does not
    // add the reason twice. An index out of range gives an empty name.
    const QString sFn = asHist.value(iTagF(x));
    const QString sWhy = TKqProjStore::sMissingWhyF(sFn);
    QFont xFont = x->font();
    xFont.setItalic(!sWhy.isEmpty());
    x->setFont(xFont);
    x->setText(sWhy.isEmpty() ? sFn : sFn + QStringLiteral(" (") + sWhy + u')');
    x->setToolTip(sWhy.isEmpty() ? sFn : TKqProjStore::sNotOpenableF(sFn));
  }
}

// The dialog is kept in xFmProjNew, while its start folder and, when the project has a name, the
// proposed name are set anew for each question.
QString TfrKqProj::sNewFileAskF(const QString& sDirNot) {
  TfmKq::fCreateF(xFmProjNew);
  const QString sProjFile = xStore->ProjFile();
  QString sDir = sProjFile.isEmpty() ? sDataDirF() : QFileInfo(sProjFile).absolutePath() + u'/';
  const auto fSameF = [](const QString& a, const QString& b) {
    // Compares cleaned absolute paths, so "/data/p/" and "/data/p" count as the same folder. Links
    // are not resolved.
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
  };
  const bool fElsewhere = !sDirNot.isEmpty() && fSameF(sDir, sDirNot);
  // If saving failed in /data/p and the project lies there, the data folder is proposed; if that
  // is /data/p itself, the home folder is.
  if (fElsewhere) sDir = fSameF(sDataDirF(), sDirNot) ? QDir::homePath() + u'/' : sDataDirF();
  xFmProjNew->sInitialDir = sDir;
  if (!xStore->ProjName().isEmpty())
    xFmProjNew->edFilename->setText(fElsewhere ? sDir + xStore->ProjName() : xStore->ProjName());
  xFmProjNew->ShowModalP();
  const QString sFn = xFmProjNew->FileName();
  if (sFn.isEmpty()) throw EAbort();
  return sFn;
}
