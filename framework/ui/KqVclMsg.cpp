/*
 * Lays out message dialogs by hand from font metrics, runs them modally and returns the result of
 * the button pressed. xMessageDialogCreateF builds and sizes the form; iMessageDlgPosHelpF and
 * fConfirmAskAgainF place, run and free it, and the shorter calls go through these two.
 * MessageOrLogP stands apart with a plain QMessageBox. The button tables and the width cache are
 * indexed by TMsgDlgBtn and depend on its order.
 */
#include "KqVclMsg.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include "KqStrings.h"
#include "KqVclGui.h"

// mbCancel is 3, so index 3 holds "Cancel", "Abbrechen" and mrCancel in the three tables. A new
// button needs an entry at the same place in each and a higher iMsgDlgBtnCount.
const std::array<const char*, iMsgDlgBtnCount> asMsgDlgBtnName = {
    "Yes", "No", "OK", "Cancel", "Abort", "Retry", "Ignore", "All", "NoToAll", "YesToAll", "Help", "Close"};
const std::array<const char*, iMsgDlgBtnCount> asMsgDlgBtnCaption = {
    "&Ja",         "&Nein", "OK",         "Abbrechen", "&Abbrechen", "&Wiederholen",
    "&Ignorieren", "&Alle", "&Alle Nein", "A&lle Ja",  "&Hilfe",     "Schließen"};
const std::array<int, iMsgDlgBtnCount> aiMsgDlgBtnResult = {
    mrYes, mrNo, mrOk, mrCancel, mrAbort, mrRetry, mrIgnore, mrAll, mrNoToAll, mrYesToAll, mrNone, mrClose};

namespace {

// Computes a * b / c with halves rounded up, for a and b not negative and c above zero: 7 * 50 / 4
// gives (350 + 2) / 4 = 88. The product is taken in 64 bits so that it cannot overflow.
int iMulDivF(int a, int b, int c) {
  return static_cast<int>((static_cast<qint64>(a) * b + c / 2) / c);
}

// The caption widths, measured once per button kind.
std::array<int, iMsgDlgBtnCount>& aiCaptionWidthF() {
  static std::array<int, iMsgDlgBtnCount> x = [] {
    std::array<int, iMsgDlgBtnCount> a;
    a.fill(-1);
    return a;
  }();
  return x;
}

QString sAppTitleF() {
  return xKqInstanceF().sTitle;
}

void CenterOnScreenP(QWidget* x) {
  const QScreen* xScreen = QGuiApplication::primaryScreen();
  if (!xScreen) return;
  const QRect a = xScreen->geometry();
  x->move(a.x() + (a.width() - x->width()) / 2, a.y() + (a.height() - x->height()) / 2);
}

}  // namespace

TMessageForm2::TMessageForm2(QWidget* xParent) : QDialog(xParent) {
  // Set in the constructor because xMessageDialogCreateF derives spacing and button sizes from the
  // dialog's font.
  setFont(QApplication::font("QMessageBox"));
}

// QDialog comes here for Escape and for the window's close button. Clicking the cancel button
// yields that button's own result, so a Yes/No dialog ends with mrNo; without such a button the
// result is mrCancel.
void TMessageForm2::reject() {
  if (xCancelButton)
    xCancelButton->click();
  else
    done(mrCancel);
}

TMessageForm2* xMessageDialogCreateF(const QString& sMsg, TMsgDlgType eType, TMsgDlgButtons seButtons) {
  auto* xDlg = new TMessageForm2(xMainWindowF());
  xDlg->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  xDlg->setLayoutDirection(QApplication::layoutDirection());
  const QFontMetrics xFm(xDlg->font());
  // Sizes are scaled from font units, four to the average character width and eight to the line
  // height. With x = 7 and y = 16 the margins are 14 and 16, the button height 28 and the least
  // button width 88.
  const int x = iAvgCharWidthF(xFm), y = xFm.height();
  const int iHMargin = iMulDivF(x, 8, 4), iVMargin = iMulDivF(y, 8, 8);
  const int iHSpacing = iMulDivF(x, 10, 4), iVSpacing = iMulDivF(y, 10, 8);
  const int iBtnHeight = iMulDivF(y, 14, 8), iBtnSpacing = iMulDivF(x, 4, 4);

  int iBtnWidth = iMulDivF(x, 50, 4);
  int nBtn = 0;
  for (int b = 0; b < iMsgDlgBtnCount; ++b) {
    if (!seButtons.Contains(static_cast<TMsgDlgBtn>(b))) continue;
    ++nBtn;
    int& w = aiCaptionWidthF()[static_cast<size_t>(b)];
    if (w < 0)
      w = xFm.horizontalAdvance(
          sTranslateF(QString::fromUtf8(asMsgDlgBtnCaption[static_cast<size_t>(b)])).remove(u'&'));
    iBtnWidth = std::max(iBtnWidth, w + 8);
  }

  const QScreen* xScreen = QGuiApplication::primaryScreen();
  const int iTextMax = xScreen ? xScreen->geometry().width() / 2 : 640;
  QRect rText = xFm.boundingRect(QRect(0, 0, iTextMax, 0), Qt::TextWordWrap | Qt::TextExpandTabs, sMsg);
  rText.moveTopLeft(QPoint(0, 0));
  // mtCustom has no icon and lies beyond the four entries of aeIcon, whose order must follow
  // TMsgDlgType.
  const bool fIcon = eType != mtCustom;
  const int iIconTextW = rText.width() + (fIcon ? 32 + iHSpacing : 0);
  const int iTextH = fIcon ? std::max(32, rText.height()) : rText.height();
  const int iGroupW = nBtn * iBtnWidth + std::max(0, nBtn - 1) * iBtnSpacing;
  const int iClientW = std::max(iGroupW, iIconTextW) + 2 * iHMargin;
  const int iClientH = iTextH + iVSpacing + iBtnHeight + 2 * iVMargin;
  xDlg->setFixedSize(iClientW, iClientH);
  xDlg->setWindowTitle(sAppTitleF());

  if (fIcon) {
    static const QStyle::StandardPixmap aeIcon[] = {
        QStyle::SP_MessageBoxWarning, QStyle::SP_MessageBoxCritical, QStyle::SP_MessageBoxInformation,
        QStyle::SP_MessageBoxQuestion};
    auto* xImage = new QLabel(xDlg);
    xImage->setObjectName(QStringLiteral("Image"));
    xImage->setGeometry(iHMargin, iVMargin, 32, 32);
    xImage->setPixmap(xDlg->style()->standardIcon(aeIcon[eType]).pixmap(32, 32));
  }
  xDlg->xMessage = new QLabel(sMsg, xDlg);
  xDlg->xMessage->setObjectName(QStringLiteral("Message"));
  xDlg->xMessage->setWordWrap(true);
  // Otherwise QLabel guesses the format and could render a message containing tags as rich text.
  xDlg->xMessage->setTextFormat(Qt::PlainText);
  xDlg->xMessage->setGeometry(iHMargin + (fIcon ? 32 + iHSpacing : 0), iVMargin, rText.width() + 2,
                              rText.height());

  // Enter goes to OK, Yes or Retry, Escape to Cancel, No or OK, whichever is present first.
  // {mbYes, mbNo} gives Yes and No; {mbAbort, mbRetry, mbIgnore} gives Retry and no cancel button,
  // so reject answers mrCancel.
  const TMsgDlgBtn eDefault = seButtons.Contains(mbOK) ? mbOK : (seButtons.Contains(mbYes) ? mbYes : mbRetry);
  const TMsgDlgBtn eCancel =
      seButtons.Contains(mbCancel) ? mbCancel : (seButtons.Contains(mbNo) ? mbNo : mbOK);
  int iX = (iClientW - iGroupW) / 2;
  const int iY = iVMargin + iTextH + iVSpacing;
  for (int b = 0; b < iMsgDlgBtnCount; ++b) {
    const auto e = static_cast<TMsgDlgBtn>(b);
    if (!seButtons.Contains(e)) continue;
    auto* xBtn =
        new QPushButton(sTranslateF(QString::fromUtf8(asMsgDlgBtnCaption[static_cast<size_t>(b)])), xDlg);
    xBtn->setObjectName(QString::fromLatin1(asMsgDlgBtnName[static_cast<size_t>(b)]));
    // Buttons in a QDialog are auto-default, so a focused one would otherwise take Enter from the
    // default button.
    xBtn->setAutoDefault(false);
    xBtn->setGeometry(iX, iY, iBtnWidth, iBtnHeight);
    iX += iBtnWidth + iBtnSpacing;
    if (e == mbHelp) {
      xBtn->move(iClientW - iBtnWidth - 1, iY);
      continue;  // help has no action here
    }
    const int iResult = aiMsgDlgBtnResult[static_cast<size_t>(b)];
    QObject::connect(xBtn, &QPushButton::clicked, xDlg, [xDlg, iResult] { xDlg->done(iResult); });
    if (e == eDefault) {
      xBtn->setDefault(true);
      xDlg->xDefaultButton = xBtn;
    }
    if (e == eCancel) xDlg->xCancelButton = xBtn;
  }
  CenterOnScreenP(xDlg);
  return xDlg;
}

int iMessageDlgPosHelpF(const QString& sMsg, TMsgDlgType eType, TMsgDlgButtons seButtons, int iHelpCtx,
                        int iX, int iY, const QString& sHelpFile) {
  std::unique_ptr<TMessageForm2> xDlg(xMessageDialogCreateF(sMsg, eType, seButtons));
  xDlg->iHelpContext = iHelpCtx;
  xDlg->sHelpFile = sHelpFile;
  // With one coordinate given, the other stays as xMessageDialogCreateF centred it on the screen:
  // 100 and -1 set only the horizontal position. Without a main window the screen centring stays
  // whole.
  if (iX >= 0 || iY >= 0) {
    xDlg->move(iX >= 0 ? iX : xDlg->x(), iY >= 0 ? iY : xDlg->y());
  } else if (QWidget* xMain = xMainWindowF()) {
    const QRect g = xMain->frameGeometry();
    xDlg->move(g.x() + (g.width() - xDlg->width()) / 2, g.y() + (g.height() - xDlg->height()) / 2);
    fControlPlaceF(xDlg.get(), xMain, true);
  }
  return xDlg->exec();
}

int iMessageDlgF(const QString& sMsg, TMsgDlgType eType, TMsgDlgButtons seButtons, int iHelpCtx) {
  return iMessageDlgPosHelpF(sMsg, eType, seButtons, iHelpCtx, -1, -1, QString());
}

int iInfoDlgF(const QString& sMsg, int iHelpCtx) {
  return iMessageDlgF(sMsg, mtInformation, {mbOK}, iHelpCtx);
}

bool fConfirmAskAgainF(bool& fAsk, const QString& sMsg, const QString& sCheck, bool fShowCheck) {
  if (!fAsk) return true;
  std::unique_ptr<TMessageForm2> xDlg(xMessageDialogCreateF(sMsg, mtConfirmation, {mbYes, mbNo}));
  auto* xCbx = new QCheckBox(xDlg.get());
  xCbx->setObjectName(QStringLiteral("cbxAskAgain"));
  if (fShowCheck) {
    xCbx->setText(sCheck.isEmpty() ? sTranslateF(QStringLiteral("Zukünftig nicht mehr nachfragen")) : sCheck);
    const int iH = xCbx->sizeHint().height();
    // From a height of 150 and a check box of 20 the dialog grows to 167, and the box sits at 146,
    // just above the lower edge.
    xDlg->setFixedSize(xDlg->width(), xDlg->height() + iH - 3);
    xCbx->setGeometry(1, xDlg->height() - iH - 1, xDlg->width(), iH);
  } else {
    xCbx->hide();
  }
  CenterOnScreenP(xDlg.get());
  const bool fYes = xDlg->exec() == mrYes;
  // Only a yes can switch the question off; otherwise a No with the box ticked would make later
  // calls return true unasked. A hidden box is unchecked and leaves fAsk set.
  if (fYes) fAsk = !xCbx->isChecked();
  return fYes;
}

bool fConfirmCheckBoxF(const QString& sMsg, QCheckBox* xCbx, const QString& sCheck, bool fShowCheck,
                       bool fDefault) {
  // xCbx is the setting itself, checked meaning ask; a yes with the dialog's own box ticked
  // unticks it.
  if (!xCbx || !xCbx->isChecked()) return fDefault;
  bool fAsk = true;
  const bool fResult = fConfirmAskAgainF(fAsk, sMsg, sCheck, fShowCheck);
  xCbx->setChecked(fAsk);
  return fResult;
}

bool fFileOverwriteConfirmF(const QString& sFn) {
  if (!QFileInfo::exists(sFn)) {
    LogP(sFormatSafeF(sTranslateF(QStringLiteral("Datei [%s] wird geschrieben.")), {sFn}), ltInfo);
    return true;
  }
  // Escape or closing the dialog counts as No, since No is its cancel button.
  if (iMessageDlgF(sFormatSafeF(sTranslateF(QStringLiteral("Datei [%s] überschreiben?")), {sFn}),
                   mtConfirmation, {mbYes, mbNo}, 0) != mrYes)
    return false;
  LogP(sFormatSafeF(sTranslateF(QStringLiteral("Datei [%s] wird überschrieben.")), {sFn}), ltInfo);
  return true;
}

void MessageOrLogP(const QString& sMsg, TLogType eLt) {
  if (xKqLogSink) {
    LogP(sMsg, eLt);
    return;
  }
  // The level eLt matters only for the log; the box shows no icon.
  QMessageBox xBox(QMessageBox::NoIcon, sAppTitleF(), sMsg, QMessageBox::Ok, xMainWindowF());
  xBox.exec();
}
