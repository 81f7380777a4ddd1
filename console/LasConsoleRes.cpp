#include "LasConsoleRes.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "KqConsoleWrap.h"
#include "KqDates.h"
#include "KqVclGui.h"
#include "KqVclTextEditor.h"
#include "LasRunItem.h"

TfrLasConsoleRes::TfrLasConsoleRes(QObject* AOwner, TLasRunItem* xLri) : TfrKq(AOwner), xLriObj(xLri) {
  resize(400, 200);
  auto* xLay = new QVBoxLayout(this);
  xLay->setContentsMargins(0, 0, 0, 0);
  xLay->setSpacing(0);
  pnlTop = new QWidget(this);
  pnlTop->setObjectName(QStringLiteral("pnlTop"));
  pnlTop->setFixedHeight(22);
  pnlTop->setAutoFillBackground(true);
  pnlTop->setBackgroundRole(QPalette::Window);
  auto* xTop = new QHBoxLayout(pnlTop);
  xTop->setContentsMargins(0, 0, 2, 0);
  xTop->setSpacing(2);
  tbrCRes = new QWidget(pnlTop);
  tbrCRes->setObjectName(QStringLiteral("tbrCRes"));
  auto* xTbr = new QHBoxLayout(tbrCRes);
  xTbr->setContentsMargins(0, 0, 0, 0);
  xTbr->setSpacing(0);
  edCmd = new QLineEdit(pnlTop);
  edCmd->setObjectName(QStringLiteral("edCmd"));
  edCmd->setReadOnly(true);
  edCmd->setFrame(false);
  xlbDuration = new QLabel(pnlTop);
  xlbDuration->setObjectName(QStringLiteral("xlbDuration"));
  // At least the designed widths, wide enough for "59.999 sec." and "99999 Zeilen".
  xlbDuration->setFixedWidth(std::max(62, xlbDuration->fontMetrics().horizontalAdvance(QStringLiteral("59.999 sec.")) + 4));
  xlbLines = new QLabel(pnlTop);
  xlbLines->setObjectName(QStringLiteral("xlbLines"));
  xlbLines->setFixedWidth(std::max(60, xlbLines->fontMetrics().horizontalAdvance(QStringLiteral("99999 Zeilen")) + 4));
  xlbLines->setToolTip(QStringLiteral("Anzahl Ausgabezeilen"));
  for (QLabel* x : {xlbDuration, xlbLines}) x->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  xTop->addWidget(tbrCRes);
  xTop->addWidget(edCmd, 1);
  xTop->addWidget(xlbDuration);
  xTop->addWidget(xlbLines);
  textRes = new TKqTextEditor(this);
  textRes->setObjectName(QStringLiteral("xtextRes"));
  xLay->addWidget(pnlTop);
  xLay->addWidget(textRes, 1);

  acCopyOutToClipboard = xActionCreateF(al, QStringLiteral("acCopyOutToClipboard"),
                                        QStringLiteral("Text in Zwischenablage kopieren"), imgCopy,
                                        [this] { QApplication::clipboard()->setText(textRes->toPlainText()); });
  acPin = xActionCreateF(al, QStringLiteral("acPin"), QStringLiteral("Anheften"), imgPin, [this] {
    acPin->setIcon(xImageF(acPin->isChecked() ? imgPinned : imgPin));
  });
  acPin->setCheckable(true);
  acSaveToFile = xActionCreateF(al, QStringLiteral("acSaveToFile"), QStringLiteral("Speichern in Datei"), imgSave, {});
  acResCompare = xActionCreateF(al, QStringLiteral("acResCompare"), QStringLiteral("Vergleichen"), imgCompare, {});
  acResCompare->setToolTip(QStringLiteral("Ergebnisse vergleichen"));
  acResCompare->setCheckable(true);
  acResCompareExtern = xActionCreateF(al, QStringLiteral("acResCompareExtern"), QStringLiteral("Extern Vergleichen"), -1, {});
  acResCompareExtern->setToolTip(QStringLiteral("Ergebnisse extern vergleichen"));
  acSelectCommand = xActionCreateF(al, QStringLiteral("acSelectCommand"), QStringLiteral("Befehlszeile markieren"), -1, {});
  acSelectCommand->setToolTip(QStringLiteral("Zugehörige Befehlszeile markieren"));
  for (QAction* x : {acPin, acCopyOutToClipboard, acSaveToFile, acResCompare}) {
    auto* xBtn = new QToolButton(tbrCRes);
    xBtn->setDefaultAction(x);
    xBtn->setAutoRaise(true);
    xBtn->setFocusPolicy(Qt::NoFocus);
    xBtn->setIconSize(QSize(16, 16));
    xBtn->setToolButtonStyle(Qt::ToolButtonIconOnly);
    xTbr->addWidget(xBtn);
  }
  for (QAction* x : {acCopyOutToClipboard, acSaveToFile, acPin, acResCompare, acResCompareExtern, acSelectCommand})
    ppm->addAction(x);
}

TfrLasConsoleRes::~TfrLasConsoleRes() = default;

QColor TfrLasConsoleRes::xResColorF(TLasRunItmRes e) {
  switch (e) {
    case lrirWarn:
      return QColor(0xF9, 0xF9, 0xC5);
    case lrirErr:
      return QColor(0xFB, 0x99, 0x8E);
    default:
      return QColor(0xA6, 0xF1, 0xA6);
  }
}

void TfrLasConsoleRes::InitP() {
  const QColor xGrey(Qt::gray);
  for (QWidget* x : {static_cast<QWidget*>(xlbDuration), static_cast<QWidget*>(xlbLines), static_cast<QWidget*>(edCmd)}) {
    QPalette xPal = x->palette();
    xPal.setColor(QPalette::WindowText, xGrey);
    xPal.setColor(QPalette::Text, xGrey);
    x->setPalette(xPal);
  }
  QPalette xPal = edCmd->palette();
  xPal.setColor(QPalette::Base, palette().color(QPalette::Button));
  edCmd->setPalette(xPal);
  if (xLriObj) {
    edCmd->setText(xLriObj->sLineRun.isEmpty() ? xLriObj->sLine : xLriObj->sLineRun);
    edCmd->setCursorPosition(0);
  }
  WidthRuleP();
  textRes->InitP(tesmFrame, nullptr);
  textRes->setReadOnly(true);
  textRes->setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont xFont = textRes->font();
  xFont.setPointSize(8);
  textRes->setFont(xFont);
  textRes->setContextMenuPolicy(Qt::NoContextMenu);
  ClearP();
}

void TfrLasConsoleRes::ClearP() {
  textRes->clear();
  sConsoleLineRest.clear();
  iTextPositionCurrentOut = 0;
  fDone = false;
  xlbDuration->setText(QStringLiteral("..."));
  xlbDuration->setToolTip(QString());
  SetCompareEnabled(false);
  acResCompare->setChecked(false);
  ColorsP();
  LinesShowP();
}

QToolButton* TfrLasConsoleRes::xButtonF(const QAction* x) const {
  for (QToolButton* xBtn : tbrCRes->findChildren<QToolButton*>())
    if (xBtn->defaultAction() == x) return xBtn;
  return nullptr;
}

void TfrLasConsoleRes::SetCompareEnabled(bool f) {
  fCompareEnabled = f;
  acResCompare->setEnabled(f);
  acResCompareExtern->setEnabled(f);
  WidthRuleP();
}

void TfrLasConsoleRes::resizeEvent(QResizeEvent* e) {
  TfrKq::resizeEvent(e);
  WidthRuleP();
}

void TfrLasConsoleRes::WidthRuleP() {
  const bool fWide = width() > 500;
  for (QAction* x : {acCopyOutToClipboard, acSaveToFile}) xButtonF(x)->setVisible(fWide);
  xButtonF(acResCompare)->setVisible(fWide && fCompareEnabled);
  edCmd->setToolTip(fWide ? QString() : edCmd->text());
}

bool TfrLasConsoleRes::fJudgeF(TConsoleTask* xTask, const QString& sText) {
  if (!xLriObj || !xTask) return false;
  TLasRunItmRes& e = xLriObj->eLrirRes;
  const TLasRunItmRes eOld = e;
  if (e != lrirErr &&
      (sText.contains(QLatin1String("error"), Qt::CaseInsensitive) ||
       sText.contains(QLatin1String("fail"), Qt::CaseInsensitive) || (xTask->Indirect() && xTask->IndirectError())))
    e = lrirErr;
  else if (e == lrirOk && sText.contains(QLatin1String("warning"), Qt::CaseInsensitive))
    e = lrirWarn;
  return e != eOld;
}

void TfrLasConsoleRes::LastLineSetP(const QString& s) {
  QTextCursor c(textRes->document());
  c.movePosition(QTextCursor::End);
  c.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
  c.insertText(s);
}

void TfrLasConsoleRes::LineAddP() {
  QTextCursor c(textRes->document());
  c.movePosition(QTextCursor::End);
  c.insertBlock();
}

void TfrLasConsoleRes::TxtAddP(TConsoleTask* xTask, const QString& sChunk) {
  textRes->setReadOnly(false);
  // The unfinished line takes part, so a word split between chunks is seen.
  QString s = sConsoleLineRest + sChunk;
  sConsoleLineRest.clear();
  // The pane recolours when the result changes and with the first output.
  const bool fRecolour = fJudgeF(xTask, s) || textRes->document()->isEmpty();
  qsizetype i = 0;
  while (i < s.size()) {
    qsizetype iEnd = i;
    while (iEnd < s.size() && s.at(iEnd) != u'\r' && s.at(iEnd) != u'\n') ++iEnd;
    LastLineSetP(s.mid(i, iEnd - i));
    if (iEnd == s.size() || (s.at(iEnd) == u'\r' && iEnd + 1 == s.size())) {
      // An open line, or one whose CR may be the first half of a CR LF.
      sConsoleLineRest = s.mid(i);
      break;
    }
    if (s.at(iEnd) == u'\n') {
      LineAddP();
      i = iEnd + 1;
    } else if (s.at(iEnd + 1) == u'\n') {
      LineAddP();
      i = iEnd + 2;
    } else {
      i = iEnd + 1;  // CR alone: the next text overwrites the line
    }
  }
  if (fRecolour) ColorsP();
  LinesShowP();
  if (xTask) {
    xlbDuration->setText(sDurationUnitF(Now() - xTask->xTimeStart));
    xlbDuration->setToolTip(QStringLiteral("running"));
  }
  QTextCursor c(textRes->document());
  c.movePosition(QTextCursor::End);
  textRes->setTextCursor(c);
  iTextPositionCurrentOut = c.position();
}

void TfrLasConsoleRes::ConsoleDoneP() {
  textRes->setReadOnly(true);
  sConsoleLineRest.clear();
  fDone = true;
  if (xLriObj) {
    if (textRes->toPlainText().trimmed().isEmpty()) {
      const bool fVerbose = (xVerboseF && xVerboseF()) || xLriObj->fVerboseF();
      textRes->setPlainText(fVerbose ? QStringLiteral("Keine Ausgabe.")
                                     : QStringLiteral("Keine Ausgabe. Eventuell -v verwenden."));
    }
    xlbDuration->setText(sDurationUnitF(xLriObj->xDtEnd - xLriObj->xDtStart));
    xlbDuration->setToolTip(QStringLiteral("Dauer [done at ") + QTime::currentTime().toString() + u']');
  }
  ColorsP();
  textRes->TopLineSetP(0);
  LinesShowP();
}

void TfrLasConsoleRes::ColorsP() {
  QColor xBg = xResColorF(lrirOk);
  if (xLriObj && !textRes->document()->isEmpty()) {
    xBg = xResColorF(xLriObj->eLrirRes);
    if (!fDone) xBg = xBg.darker(120);
  }
  QPalette xPal = textRes->palette();
  xPal.setColor(QPalette::Base, xBg);
  xPal.setColor(QPalette::Text, Qt::black);
  textRes->setPalette(xPal);
}

void TfrLasConsoleRes::LinesShowP() {
  xlbLines->setText(QStringLiteral("%1 Zeilen").arg(textRes->document()->isEmpty() ? 0 : textRes->blockCount()));
}
