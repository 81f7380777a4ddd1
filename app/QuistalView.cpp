/*
 * Shows the facts and a preview of the selected file. FileAssignP keeps the file, then
 * PreviewReadP starts a pool read of its bytes or, for a point file, leaves the view waiting for
 * LasLazInfoShowP or LasLazFailedP. PreviewShowP puts up what the members hold for eFpt, so eFpt
 * and its data must be set before it is called. iGeneration joins these paths: a new file, header
 * or failure raises it on the GUI thread, and a read that comes back with an older number is
 * dropped.
 */
#include "QuistalView.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QThreadPool>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "InputFileRead.h"
#include "KqConfList.h"
#include "KqConsole.h"
#include "KqFormat.h"
#include "KqNumbers.h"
#include "KqProjStore.h"
#include "KqIOUtils.h"
#include "KqStrings.h"
#include "KqVclEditSearch.h"
#include "KqAxisColor.h"
#include "KqVclTextEditor.h"
#include "LasConsole.h"
#include "LasConsoleHost.h"
#include "LasFileLoad.h"
#include "LasFilePool.h"
#include "LasShpType.h"
#include "Settings.h"

namespace {

// The captions are UTF-8 literals with umlauts such as "Größe"; reading them as Latin-1 would hand
// the translation a different key.
QString sTrF(const char* s) {
  return sTranslateF(QString::fromUtf8(s));
}

// Where the coordinate colouring stands in a line.
void CoordColorsP(const QString& s, QList<TTokenColor>& xTokens) {
  // The state of the walk: -1 looks for axis letters, 0 expects the colon, and 1 to 3 is the place
  // of the next value, so its axis is iAfterZ - 1.
  int iAfterZ = -1;  // tokens counted after "z"
  qsizetype i = 0;
  while (i < s.size()) {
    if (s[i].isSpace()) {
      ++i;
      continue;
    }
    // A token has at least one character, so the loop moves on. A colon is a token of its own:
    // "z:" gives "z" and then ":".
    qsizetype j = i + 1;
    if (s[i] != u':')
      while (j < s.size() && !s[j].isSpace() && s[j] != u':') ++j;
    const QStringView sTok = QStringView(s).mid(i, j - i);
    if (iAfterZ < 0) {
      const int iAxis = sTok == u"x" ? 0 : sTok == u"y" ? 1 : sTok == u"z" ? 2 : -1;
      if (iAxis >= 0) xTokens.append({int(i), int(j - i), xAxisTextColorF(iAxis), QColor()});
      if (iAxis == 2) iAfterZ = 0;
    } else if (iAfterZ == 0) {
      if (sTok != u":") return;
      iAfterZ = 1;
    } else {
      xTokens.append({int(i), int(j - i), xAxisTextColorF(iAfterZ - 1), QColor()});
      if (++iAfterZ > 3) return;
    }
    i = j;
  }
}

// The hex dump and the text preview mark the characters of numbers, hex
// digits included.
const char* const csEhNumbers = R"({"Name": "numbers", "Rules": [
  {"Element": "HexNumber", "Regex": "[.0-9A-Fa-f]+"}]})";

}  // namespace

// Builds the widgets and the connections that need no settings. What depends on the settings list,
// the settings page or the editor's own InitP waits for InitP.
TfrQuistalView::TfrQuistalView(QObject* AOwner) : TfrKqAll(AOwner) {
  auto* xLay = new QVBoxLayout(this);
  xLay->setContentsMargins(0, 0, 0, 0);
  xLay->setSpacing(1);
  pnlTop = new QWidget(this);
  pnlTop->setObjectName(QStringLiteral("pnlTop"));
  auto* xTop = new QVBoxLayout(pnlTop);
  xTop->setContentsMargins(2, 2, 2, 2);
  xTop->setSpacing(1);
  // Adds one row of caption and read-only field to the title area and returns the field, so that
  // the caller can keep it as a member.
  auto xFact = [this, xTop](const char* sName, const char* sLabel) {
    auto* xRow = new QHBoxLayout;
    auto* xLb = new QLabel(sTrF(sLabel), pnlTop);
    xLb->setMinimumWidth(50);
    auto* x = new QLineEdit(pnlTop);
    x->setObjectName(QString::fromLatin1(sName));
    x->setReadOnly(true);
    xRow->addWidget(xLb);
    xRow->addWidget(x, 1);
    xTop->addLayout(xRow);
    return x;
  };
  frEditFilename = xFact("frEditFilename", "Name:");
  frEditSize = xFact("frEditSize", "Größe");
  frEditDate = xFact("frEditDate", "Datum:");
  auto* xTbr = new QToolBar(this);
  acCopyAll = new QAction(sTrF("Kopieren"), this);
  acCopyAll->setToolTip(sTrF("Text in Zwischenablage kopieren"));
  acRunQuistal = new QAction(sTrF("Quistal ausführen"), this);
  acRunQuistal->setObjectName(QStringLiteral("acRunQuistal"));
  acRunQuistal->setToolTip(sTrF("Quistal für diese Datei ausführen"));
  acFormatThousands = new QAction(sTrF("Tausendertrennzeichen ausblenden"), this);
  acFormatThousands->setCheckable(true);
  acQuistalSkip = new QAction(sTrF("Keine VLR anzeigen"), this);
  acQuistalSkip->setObjectName(QStringLiteral("acQuistalSkip"));
  acQuistalSkip->setCheckable(true);
  btnHex = new QToolButton(this);
  btnHex->setObjectName(QStringLiteral("btnHex"));
  btnHex->setText(QStringLiteral("Hex"));
  xbtnSearch = new QToolButton(this);
  xbtnSearch->setObjectName(QStringLiteral("xbtnSearch"));
  xbtnSearch->setIcon(xImageF(imgSearch));
  xbtnSearch->setToolTip(sTrF("Suchen"));
  xTbr->addAction(acCopyAll);
  xTbr->addAction(acRunQuistal);
  xTbr->addWidget(btnHex);
  xTbr->addAction(acFormatThousands);
  xTbr->addAction(acQuistalSkip);
  xTbr->addWidget(xbtnSearch);
  mniTitleShow = new QAction(sTrF("Titelbereich anzeigen"), this);
  mniTitleShow->setObjectName(QStringLiteral("mniTitleShow"));
  mniTitleShow->setCheckable(true);
  mniTitleShow->setChecked(true);
  textInfo = new TKqTextEditor(this);
  textInfo->setObjectName(QStringLiteral("xtextInfo"));
  textInfo->setReadOnly(true);
  textInfo->setLineWrapMode(QPlainTextEdit::NoWrap);
  textInfo->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));  // the tables align
  // The hook adds the axis colours line by line on top of whichever definition is loaded; it needs
  // nothing from the view.
  textInfo->Highlighter()->OnTokenColors = [](int, const QString& s, QList<TTokenColor>& x) { CoordColorsP(s, x); };
  imgInfoView = new QLabel(this);
  imgInfoView->setObjectName(QStringLiteral("imgInfoView"));
  imgInfoView->setAlignment(Qt::AlignCenter);
  imgInfoView->hide();
  // Text and image have the same stretch because they take turns in one place: PreviewShowP hides
  // one when it shows the other. InitP counts on this order when it inserts the search bar by
  // index.
  xLay->addWidget(pnlTop);
  xLay->addWidget(xTbr);
  xLay->addWidget(textInfo, 1);
  xLay->addWidget(imgInfoView, 1);
  acRunQuistal->setEnabled(false);

  // What is visible decides what is copied. For an image that is xImg in its full size, not the
  // pixmap scaled to the label.
  connect(acCopyAll, &QAction::triggered, this, [this] {
    if (imgInfoView->isVisible())
      QApplication::clipboard()->setImage(xImg);
    else
      QApplication::clipboard()->setText(textInfo->toPlainText());
  });
  // The name is given relative to the console's folder when that is known: with the console in
  // /data/a, the file /data/c.laz becomes ../c.laz. Without a folder the full name is used.
  connect(acRunQuistal, &QAction::triggered, this, [this] {
    QString sFn = xFd.sFnFull;
    const QString sDir = OnConsoleDir ? OnConsoleDir() : QString();
    if (!sDir.isEmpty()) sFn = QDir(sDir).relativeFilePath(sFn);
    if (OnRunQuistal) OnRunQuistal(QStringLiteral("quistal64 -i ") + TfrLasConsole::sFileArgF(sFn));
  });
  // the loaders start the information tool only while the view wants its text
  connect(acQuistalSkip, &QAction::toggled, this, [](bool f) { fVlrLoadSkip = f; });
  connect(acFormatThousands, &QAction::triggered, this, [this] {
    // the kept header: the loader may be gone from the pool by now
    if (fHdrKept && eFpt == fptLaz) {
      HeaderTextBuildP();
      PreviewShowP();
    }
  });
  connect(btnHex, &QToolButton::clicked, this, [this] { HexToggleP(); });
  connect(xbtnSearch, &QToolButton::clicked, this, [this] { textInfo->SearchShowP(); });
  // Bound to toggled and not to triggered, so that a setChecked from code moves the title area
  // too.
  connect(mniTitleShow, &QAction::toggled, pnlTop, &QWidget::setVisible);
}

TfrQuistalView::~TfrQuistalView() {
  // Pool reads still running find their generation outdated and show nothing.
  ++iGeneration;
  // The notice is taken back only where the pool's notifier is still the one it was given to.
  // xRemoveNoti is just compared, since a notifier replaced in the meantime may be gone.
  if (xRemoveSub && xNotiPoolRemove == xRemoveNoti) xNotiPoolRemove->RemoveP(xRemoveSub);
}

void TfrQuistalView::InitP() {
  TfrKqAll::InitP();
  SetCaption(sTrF("Datei Informationen"));
  const QString sFnEh = sProgramDirF() + QStringLiteral("/brekkansinfo.jhl");
  if (QFileInfo(sFnEh).isFile())
    xEhLas = TKqIOUtils::xFileToStreamF(sFnEh);
  else
    LogP(QStringLiteral("highlighter not found: ") + sFnEh, ltError);
  // The editor's InitP comes before its search bar and its popup menu are used below.
  textInfo->InitP(tesmFrame, nullptr);
  // the search bar above the text, shown by the search button
  if (textInfo->frSearch) {
    // Index 2 is the place of the text, after the title area and the toolbar, so the bar lands
    // directly above the text.
    static_cast<QVBoxLayout*>(layout())->insertWidget(2, textInfo->frSearch);
    textInfo->frSearch->hide();
  }
  // the frame's popup: its actions and the editor's font size reset
  ppm = textInfo->xPpm;
  ppm->addSeparator();
  ppm->addActions({acCopyAll, acRunQuistal, acFormatThousands, acQuistalSkip});
  QAction* xMniHex = ppm->addAction(QStringLiteral("Hex"));
  xMniHex->setObjectName(QStringLiteral("mniHex"));
  connect(xMniHex, &QAction::triggered, this, [this] { HexToggleP(); });
  ppm->addAction(mniTitleShow);
  textInfo->TextSizeSaveIndividual = xLasConsoleHostF().fTextSizeSaveIndividualF();
  xConf->AddP(textInfo, QString(), QStringLiteral("fontsize"), ctDbLocal);
  // "VLR nicht laden" of the settings page, at start and when it changes
  if (frSettings) {
    // The toggled connection of the constructor already exists, so a check restored here also
    // reaches fVlrLoadSkip. The link runs one way: pressing the action leaves the check box of the
    // settings page as it is.
    acQuistalSkip->setChecked(frSettings->cbxVlrLoadSkip->isChecked());
    connect(frSettings->cbxVlrLoadSkip, &QCheckBox::toggled, acQuistalSkip, &QAction::setChecked);
  }
  HighlighterSetP(false);
}

// Loads a definition when the kind changes and returns early when the kind asked for is already
// noted as loaded. With an empty xEhLas the number rules serve for the header text as well.
void TfrQuistalView::HighlighterSetP(bool fEhLas) {
  if (fEhLas == fEhLasShown && textInfo->Highlighter()) return;
  fEhLasShown = fEhLas;
  if (fEhLas && !xEhLas.isEmpty())
    textInfo->HighlighterLoadFromStringP(QString::fromUtf8(xEhLas));
  else
    textInfo->HighlighterLoadFromStringP(QString::fromLatin1(csEhNumbers));
}

// Can be called for every header shown: it does nothing while the pool has no notifier or while
// the view is already subscribed to the present one.
void TfrQuistalView::RemoveSubscribeP() {
  if (!xNotiPoolRemove || xNotiPoolRemove == xRemoveNoti) return;
  QPointer<TfrQuistalView> xSelf(this);
  // Just the pointer is dropped when the pool removes the loader. xHdr and fHdrKept stay, so the
  // header remains visible and can still be formatted anew.
  xRemoveSub = TKqNotifier<TLasFileLoad*>::xProcF([xSelf](TLasFileLoad* const& x) {
    if (xSelf && x && x == xSelf->xLfl) xSelf->xLfl = nullptr;
  });
  xNotiPoolRemove->AddP(xRemoveSub);
  xRemoveNoti = xNotiPoolRemove;
}

// Empties the display but leaves xFd, xData and iGeneration alone. A caller that must also stop a
// running read from showing raises iGeneration first.
void TfrQuistalView::ClearP() {
  frEditFilename->clear();
  frEditSize->clear();
  frEditDate->clear();
  textInfo->clear();
  imgInfoView->hide();
  textInfo->show();
}

// The help context is the word at the cursor. The word is selected on a copy of the text cursor,
// so the selection in the editor does not move.
QString TfrQuistalView::sHelpContextGetF() const {
  QTextCursor c = textInfo->textCursor();
  c.select(QTextCursor::WordUnderCursor);
  return c.selectedText();
}

// The explicit setVisible matters when the check mark already has the wanted state, because
// toggled is not sent then.
void TfrQuistalView::UserModeChangeP(TLasUserMode, bool fExpert) {
  mniTitleShow->setChecked(fExpert);
  pnlTop->setVisible(fExpert);
}

void TfrQuistalView::FactsP(const TFileData& x) {
  frEditFilename->setText(x.sFnFull);
  frEditSize->setText(sByteSizeF(x.iSize, false));
  frEditDate->setText(QLocale().toString(xDateTimeToQtF(x.xDt), QLocale::ShortFormat));
}

// A removal notice counts for the file shown and is ignored for others, as is a notice without a
// selection. A newly selected file starts in its own kind of preview, not in the hex view chosen
// for the one before.
void TfrQuistalView::FileAssignP(const TFileData& x) {
  if (x.fRemoved) {
    if (x.sFnFull == xFd.sFnFull) {
      ++iGeneration;
      ClearP();
    }
    return;
  }
  if (!x.fSelected) return;
  xFd = x;
  fHexForce = false;
  PreviewReadP();
}

// Decides between waiting for the loader and reading bytes. A point file is read here just when
// its hex dump is wanted.
void TfrQuistalView::PreviewReadP() {
  // Taken before the early returns, so that a read for the previous file is outdated even when no
  // new one starts.
  const quint64 iGen = ++iGeneration;
  if (!QFileInfo::exists(xFd.sFnFull)) {
    // a file gone since it was listed: its name and that it is gone (what is
    // there but no file is refused by the read below, which says why)
    ClearP();
    frEditFilename->setText(xFd.sFnFull);
    textInfo->setPlainText(sFormatSafeF(sTrF("Datei [%s] nicht gefunden."), {xFd.sFnFull}));
    return;
  }
  // eKind is what to show now; eOrg becomes eFptOrg, the kind HexToggleP goes back to.
  TFilePreviewType eOrg = fptHex;
  const TFilePreviewType eKind = eFilePreviewTypeF(xFd.sFn, eOrg);
  if (!fHexForce && eKind == fptLaz) {
    // the header arrives through LasLazInfoShowP; until then this file's
    // facts show, not another file's header
    if (!xLfl || xLfl->xFd.sFnFull != xFd.sFnFull) {
      ClearP();
      xLfl = nullptr;
      fHdrKept = false;
      FactsP(xFd);
    }
    return;
  }
  // HexToggleP saves both values before it calls this method and puts them back afterwards; other
  // callers lose the header here.
  xLfl = nullptr;
  fHdrKept = false;
  FactsP(xFd);
  if (fHexForce) {
    eFpt = fptHex;
  } else {
    eFpt = eKind;
    eFptOrg = eOrg;
    // A file whose kind is hex counts as already toggled, so the next press of the button leads to
    // eFptOrg.
    if (eKind == fptHex) fHexForce = true;
  }
  // The older read is not stopped. It runs to its end, and its result fails the generation test.
  if (iTasks.load() > 0) LogP(QStringLiteral("Info view [%1] abort. Task is active.").arg(xFd.sFnFull), ltInfo);
  const qint64 iLimit = iFilePreviewByteLimitF(eFpt);
  const QString sFn = xFd.sFnFull;
  QPointer<TfrQuistalView> xSelf(this);
  // Raised before the task starts, so fPreviewBusyF is true from here until the result has come
  // back to the GUI thread.
  ++iTasks;
  // Each read owns its bytes; its result shows only while it is the latest.
  QThreadPool::globalInstance()->start([xSelf, iGen, iLimit, sFn, this] {
    // Through the one opening: a FIFO or a device is refused at once.
    const posixplat::InputFileContent xFile = posixplat::read_input_file(QFile::encodeName(sFn).constData(), iLimit);
    const bool fFailed = !xFile.read();
    // After a failure the bytes are the error text, which the GUI part then shows as plain text.
    const QByteArray xBytes = QByteArray::fromStdString(fFailed ? xFile.error : xFile.data);
    // A file of 5000 bytes read with a limit of 1000 gives 5000 > 1000 and counts as incomplete.
    const bool fIncomplete = !fFailed && xFile.size > xBytes.size();
    // Posted to the application object, which does not depend on the view; whether the view still
    // exists is tested on the GUI thread, before a member is touched.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [xSelf, iGen, xBytes, fIncomplete, fFailed, this] {
          if (!xSelf) return;
          // Counted down before the generation test, so that outdated reads do not leave the view
          // busy.
          --iTasks;
          if (iGen != iGeneration) return;
          xData = xBytes;
          fDataIncomplete = fIncomplete;
          if (fFailed) eFpt = fptTxt;
          PreviewShowP();
        },
        Qt::QueuedConnection);
  });
}

// Shows the held data in the kind eFpt. Failures inside the switch are thrown as Exception and end
// in one place, which writes a short message and disables the buttons.
void TfrQuistalView::PreviewShowP() {
  btnHex->setEnabled(true);
  acFormatThousands->setVisible(false);
  imgInfoView->hide();
  textInfo->show();
  try {
    // Counts how many byte columns of "00 " fit: 660 pixels at 24 each give 27. The lower bound of
    // 1 keeps the division defined for a font without width.
    const int iCols =
        textInfo->width() / std::max(1, QFontMetrics(textInfo->font()).horizontalAdvance(QStringLiteral("00 ")));
    switch (eFpt) {
      case fptHex:
      case fptTxt:
        if (xData.isEmpty()) throw Exception(QStringLiteral("no data"));
        HighlighterSetP(false);
        textInfo->setPlainText(sPreviewTextF(xData, eFpt, fDataIncomplete, iHexBytesPerLineF(iCols)));
        break;
      case fptZidivi: {
        if (xData.isEmpty()) throw Exception(QStringLiteral("no data"));
        // The parts' information texts, read by a store of its own that
        // leaves the open project and the main window alone.
        TKqProjStore xInfo;
        xInfo.setObjectName(QStringLiteral("frKqProjInfo"));
        xInfo.fSecondary = true;
        QString s = xInfo.sProjInfoGetF(xFd.sFnFull);
        if (fDataIncomplete) s += QStringLiteral("\r...(") + sTrF("unvollständig") + QStringLiteral(")...");
        HighlighterSetP(true);
        textInfo->setPlainText(s);
        break;
      }
      case fptShp: {
        // The bytes serve here just to recognise an empty file; the shape itself is read from the
        // disk by name.
        if (xData.isEmpty()) throw Exception(QStringLiteral("no data"));
        TLasShp xShp;
        xShp.ReadFromFileP(xFd.sFnFull, true);
        HighlighterSetP(true);
        textInfo->setPlainText(xShp.sDebugTextF(false));
        break;
      }
      case fptImg: {
        // An image cut off at the limit is not decoded; the text widget, already visible, takes
        // the message.
        if (fDataIncomplete) {
          textInfo->setPlainText(sTrF("Datei zu groß für Ansicht"));
          break;
        }
        if (xData.isEmpty()) throw Exception(QStringLiteral("no data"));
        QBuffer xBuf(&xData);
        QImageReader xRd(&xBuf);
        xImg = xRd.read();
        if (xImg.isNull()) throw Exception(xRd.errorString());
        // The label has been hidden until now and may have a tiny size, hence at least 64 by 64.
        // An image of 1000x500 in a label of 200x200 becomes 200x100.
        imgInfoView->setPixmap(QPixmap::fromImage(xImg).scaled(imgInfoView->size().expandedTo(QSize(64, 64)),
                                                               Qt::KeepAspectRatio, Qt::SmoothTransformation));
        // The pixel size is appended to the size field. Showing the same image again, as after a
        // trip to hex, first cuts the former " [640x480]" off so that it does not appear twice.
        QString sSize = frEditSize->text();
        if (const qsizetype i = sSize.indexOf(QStringLiteral(" [")); i >= 0) sSize.truncate(i);
        frEditSize->setText(sSize + QStringLiteral(" [%1x%2]").arg(xImg.width()).arg(xImg.height()));
        textInfo->hide();
        imgInfoView->show();
        break;
      }
      case fptLaz:
        HighlighterSetP(true);
        textInfo->setPlainText(sTxtOrg);
        acFormatThousands->setVisible(true);
        break;
    }
    acRunQuistal->setEnabled(eFpt == fptLaz);
    // The caption names what the next press brings: the file's own kind while its hex dump shows,
    // otherwise "Hex".
    btnHex->setText(eFpt == fptHex && eFptOrg != fptHex ? sFilePreviewCaptionF(eFptOrg) : QStringLiteral("Hex"));
  } catch (const Exception& e) {
    textInfo->setPlainText(xData.isEmpty() ? sTrF("Datei ist leer") : sTrF("Vorschau nicht verfügbar"));
    LogP(QStringLiteral("Preview of [%1] failed: %2").arg(xFd.sFnFull, e.Message()), ltInfo);
    imgInfoView->hide();
    textInfo->show();
    btnHex->setEnabled(false);
    acRunQuistal->setEnabled(false);
  }
}

// Goes back from hex without a new read, as the bytes or the header text are still held. The way
// into hex needs a read for a point file alone, whose bytes this view has not loaded.
void TfrQuistalView::HexToggleP() {
  if (fHexForce) {
    fHexForce = false;
    if (eFptOrg == fptLaz && fHdrKept) {
      eFpt = fptLaz;
      PreviewShowP();
      return;
    }
    eFpt = eFptOrg;
    PreviewShowP();
    return;
  }
  fHexForce = true;
  if (eFpt == fptLaz) {
    // The text on screen is kept as it is, because the way back shows sTxtOrg without building it
    // again.
    sTxtOrg = textInfo->toPlainText();
    TLasFileLoad* x = xLfl;
    const bool fKept = fHdrKept;
    PreviewReadP();
    // PreviewReadP has dropped the loader and the header mark; both are needed for the way back.
    xLfl = x;
    fHdrKept = fKept;
    return;
  }
  eFpt = fptHex;
  PreviewShowP();
}

// Takes over a loader whose header is read. The header shows at once; the record text is added
// when it is there or when the tool reports it.
void TfrQuistalView::LasLazInfoShowP(TLasFileLoad* xLflIn) {
  if (!xLflIn) return;
  // A byte read still under way must not replace the header.
  ++iGeneration;
  eFpt = eFptOrg = fptLaz;
  fHexForce = false;
  RemoveSubscribeP();
  xLfl = xLflIn;
  xFd = xLflIn->xFd;
  FactsP(xFd);
  xHdr = xLflIn->Vkd().xHeader;
  fHdrKept = true;
  sWarnShown = xLflIn->sOpenWarnings;
  sVlrShown.clear();
  if (!acQuistalSkip->isChecked()) {
    if (xLflIn->fVlrDone) {
      sVlrShown = xLflIn->sVlrInfo;
    } else {
      const QString sFnFull = xFd.sFnFull;
      // The loader may outlive the view and an earlier loader may be gone:
      // the subscriber checks that the view and its file are still there.
      QPointer<TfrQuistalView> xSelf(this);
      xVlrSub = TKqNotifier<QString>::xProcF([xSelf, this, sFnFull, xLflIn](const QString& sVlr) {
        if (!xSelf) return;
        // Both tests are needed: the same file may have been loaded again by another loader.
        // xLflIn is compared here and not followed.
        if (xFd.sFnFull != sFnFull || xLfl != xLflIn) {
          LogP(QStringLiteral("Info view: file changed prior vlr"), ltDebug);
          return;
        }
        sVlrShown = sVlr;
        HeaderTextBuildP();
        eFpt = fptLaz;
        PreviewShowP();
      });
      // Subscribed before the tool is started, so that its answer cannot come before there is a
      // receiver.
      xLflIn->xNotiVlr->AddP(xVlrSub);
      // a read while the text was not wanted did not start the tool
      if (!xLflIn->fVlrDone) xLflIn->VlrLoadP();
    }
  }
  HeaderTextBuildP();
  PreviewShowP();
}

// A failure of a file other than the one assigned is ignored, so a late one does not overwrite the
// present view.
void TfrQuistalView::LasLazFailedP(const TLasFileLoad* xLflIn) {
  if (!xLflIn || xLflIn->xFd.sFnFull != xFd.sFnFull) return;
  ++iGeneration;
  RemoveSubscribeP();
  xLfl = nullptr;
  fHdrKept = false;
  ClearP();
  FactsP(xFd);
  // the file's name is above: the reason names it short, its parts on lines of their own
  QString sWhy = xLflIn->sReadError;
  // "[/d/a.laz]: bad header" becomes "[a.laz]:" with "bad header" on the next line.
  sWhy.replace(xFd.sFnFull, xFd.sFn).replace(QStringLiteral("]: "), QStringLiteral("]:\n"));
  textInfo->setPlainText(sTrF("Datei kann nicht gelesen werden") + QStringLiteral(":\n") + sWhy);
}

// Builds the whole text anew from the kept header, warnings and record text, so it can be called
// again after any of them changes. The action is named for hiding the separators, hence the
// negation.
void TfrQuistalView::HeaderTextBuildP() {
  sTxtOrg = sLasHeaderTextF(xHdr, !acFormatThousands->isChecked());
  if (!sWarnShown.isEmpty()) sTxtOrg = sTrF("Warnung") + QStringLiteral(": ") + sWarnShown + u'\r' + sTxtOrg;
  if (!sVlrShown.isEmpty()) sTxtOrg += u'\r' + sVlrShown;
}
