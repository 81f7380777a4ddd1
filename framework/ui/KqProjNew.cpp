/*
 * Asks for the file name of a new project, typed or picked in a file dialog, and closes with mrOk
 * only once the name is accepted. Each edit of the field switches the OK action on or off. OK then
 * checks the name, asks before an existing file is overwritten, and sets the modal result last.
 * The typed text is the only state; sInitialDir supplies the folder when the name has none.
 */
#include "KqProjNew.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "KqIOUtils.h"
#include "KqProjStore.h"
#include "KqRes.h"
#include "KqStrings.h"
#include "KqVclMsg.h"

TfmProjNew::TfmProjNew(QObject* AOwner) : TfmKqVclDlg(AOwner, QStringLiteral("fmProjNew")) {
  resize(449, 86);
  setWindowTitle(QStringLiteral("Neues Projekt"));
  lbPathT = new QLabel(QStringLiteral("Projektdatei:"), pnlCli);
  lbPathT->setObjectName(QStringLiteral("lbPathT"));
  edFilename = new QLineEdit(pnlCli);
  edFilename->setObjectName(QStringLiteral("edFilename"));
  btnPathSelect = new QPushButton(QStringLiteral("..."), pnlCli);
  btnPathSelect->setObjectName(QStringLiteral("btnPathSelect"));
  btnPathSelect->setFixedWidth(28);
  auto* xLay = new QHBoxLayout(pnlCli);
  xLay->addWidget(lbPathT);
  xLay->addWidget(edFilename, 1);
  xLay->addWidget(btnPathSelect);
  connect(edFilename, &QLineEdit::textChanged, this, [this] { edFilenameChange(); });
  connect(btnPathSelect, &QPushButton::clicked, this, [this] {
    try {
      btnPathSelectClick();
    } catch (...) {
      ApplicationHandleExceptionP(btnPathSelect);
    }
  });
  // OK first asks before a file is overwritten.
  disconnect(acModalOk, &QAction::triggered, nullptr, nullptr);
  connect(acModalOk, &QAction::triggered, this, [this] {
    try {
      LogActionP(acModalOk);
      acModalOkExecute();
    } catch (...) {
      ApplicationHandleExceptionP(acModalOk);
    }
  });
}

void TfmProjNew::InitP() {
  setObjectName(QStringLiteral("fmProjNew"));
  TfmKqVclDlg::InitP();
  edFilename->setText(sTranslateF(QStringLiteral("neu")));
  // Called directly because setText emits textChanged only when the text differs from what the
  // field already holds.
  edFilenameChange();
}

QString TfmProjNew::FileName() const {
  const QString s = edFilename->text().trimmed();
  // With sInitialDir "/data", "neu" becomes "/data/neu", while "sub/neu" stays as typed because it
  // has a slash.
  if (s.isEmpty() || s.contains(u'/')) return s;
  QString sDir = sInitialDir;
  if (!sDir.isEmpty() && !sDir.endsWith(u'/')) sDir += u'/';
  return sDir + s;
}

void TfmProjNew::edFilenameChange() {
  acModalOk->setEnabled(!FileName().isEmpty());
}

void TfmProjNew::btnPathSelectClick() {
  const QString sTyped = edFilename->text().trimmed();
  QString sDir = QFileInfo(sTyped).path();
  // For a bare name path() gives ".", which is a folder, so the slash test is needed to reach
  // sInitialDir.
  if (!sTyped.contains(u'/') || !QFileInfo(sDir).isDir()) sDir = sInitialDir;
  if (sDir.isEmpty()) sDir = sDataDirF();
  // The overwrite question is left to OK, which also covers typed names; otherwise a picked file
  // would be asked about twice.
  const QString sFn =
      QFileDialog::getSaveFileName(this, windowTitle(), QDir(sDir).filePath(QFileInfo(sTyped).fileName()),
                                   sTranslateF(QStringLiteral("Brekkans projekt")) + QStringLiteral(" (*") +
                                       sProjExt + QStringLiteral(")"),
                                   nullptr, QFileDialog::DontConfirmOverwrite);
  if (!sFn.isEmpty()) edFilename->setText(TKqIOUtils::sEnsureFileExtF(sFn, sProjExt));
}

void TfmProjNew::acModalOkExecute() {
  // The project is written with its extension: that is the file to ask about.
  const QString sFn = TKqIOUtils::sEnsureFileExtF(FileName(), sProjExt);
  if (const QString sWhy = TKqProjStore::sNameRefusedF(sFn); !sWhy.isEmpty()) {
    iMessageDlgF(sWhy, mtError, {mbOK}, 0);
    // Leaving by exception skips SetModalResult, so a refused name or a declined overwrite never
    // yields mrOk.
    throw EAbort();
  }
  if (QFileInfo(sFn).exists()) {
    const QString sQuestion =
        sFormatSafeF(sTranslateF(QStringLiteral("Datei [%s] existiert bereits.")), {sFn}) +
        QStringLiteral("\n\n") + sTranslateF(QStringLiteral("Soll die Datei überschrieben werden?"));
    if (iMessageDlgF(sQuestion, mtConfirmation, {mbYes, mbNo}, 0) != mrYes) throw EAbort();
  }
  SetModalResult(mrOk);
}
