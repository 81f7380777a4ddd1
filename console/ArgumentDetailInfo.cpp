/*
 * Builds a read-only panel for one argument, with two coloured badges above a text field. UpdateP
 * fills the field with the line made by sDetailTextF, then asks the shared argument cache which
 * badges apply. The argument itself is not kept, so a later change to it shows only after another
 * UpdateP.
 */
#include "ArgumentDetailInfo.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "DataArgumentCache.h"
#include "KqGui.h"
#include "KqLang.h"
#include "KqStrings.h"

namespace {
// Autofill has to be on for the Window colour to be painted behind the caption; a plain label lets
// its parent show through. The badge starts hidden, as no argument is shown yet.
QLabel* xBadgeF(QWidget* xParent, const char* sName, const QString& sCaption, TColor xBack, const QString& sHint) {
  auto* x = new QLabel(sCaption, xParent);
  x->setObjectName(QLatin1String(sName));
  x->setToolTip(sHint);
  x->setContentsMargins(4, 0, 4, 0);
  x->setAutoFillBackground(true);
  QPalette xPal = x->palette();
  xPal.setColor(QPalette::Window, xQColorF(xBack));
  xPal.setColor(QPalette::WindowText, Qt::white);
  x->setPalette(xPal);
  x->setVisible(false);
  return x;
}
}  // namespace

TfrArgumentDetailInfo::TfrArgumentDetailInfo(QObject* AOwner) : TfrKq(AOwner) {
  resize(211, 203);
  auto* xLay = new QVBoxLayout(this);
  xLay->setContentsMargins(0, 0, 0, 0);
  xLay->setSpacing(2);
  pnlTop = new QWidget(this);
  pnlTop->setObjectName(QStringLiteral("pnlTop"));
  auto* xTopLay = new QHBoxLayout(pnlTop);
  xTopLay->setContentsMargins(2, 1, 2, 1);
  auto* xlb = new QLabel(QStringLiteral("Argument Details:"), pnlTop);
  xlb->setObjectName(QStringLiteral("lbArgumentDetail"));
  xTopLay->addWidget(xlb);
  xTopLay->addStretch();
  lbArgumentDetailTool = xBadgeF(pnlTop, "lbArgumentDetailTool", QStringLiteral("tool"), xRgbF(67, 112, 65),
                                 QStringLiteral("Argument ist zugehörig zu einem oder mehreren Tools"));
  lbArgumentDetailModule = xBadgeF(pnlTop, "lbArgumentDetailModule", QStringLiteral("module"),
                                   xRgbF(154, 129, 124), QStringLiteral("Argument gehört zu einem Modul"));
  xTopLay->addWidget(lbArgumentDetailTool);
  xTopLay->addWidget(lbArgumentDetailModule);
  xLay->addWidget(pnlTop);
  xmmoArgumentInfo = new QPlainTextEdit(this);
  xmmoArgumentInfo->setObjectName(QStringLiteral("xmmoArgumentInfo"));
  xmmoArgumentInfo->setReadOnly(true);
  QPalette xPal = xmmoArgumentInfo->palette();
  xPal.setColor(QPalette::Base, xQColorF(clInfoBk));
  xPal.setColor(QPalette::Text, xQColorF(clInfoText));
  xmmoArgumentInfo->setPalette(xPal);
  xLay->addWidget(xmmoArgumentInfo, 1);
}

// Count and sample are left out when zero or empty. With name abc, 2 parameters, sample "1 5" and
// description "text", an untranslated result reads abc: 2 Parameter : (1 5) "text"; with neither
// it is abc:  "text", with two blanks after the colon.
QString TfrArgumentDetailInfo::sDetailTextF(const TArgument& xArg) {
  const QString sP = xArg.iParamCount > 0 ? QString::number(xArg.iParamCount) + u' ' +
                                                sTranslateF(QStringLiteral("Parameter")) + u' '
                                          : QString();
  const QString sSample = xArg.sSampleF();
  const QString sS = sSample.isEmpty() ? QString() : QStringLiteral(": (") + sSample + u')';
  return xArg.sName + QStringLiteral(": ") + sP + sS + QStringLiteral(" \"") + xArg.sDesc + u'"';
}

void TfrArgumentDetailInfo::UpdateP(const TArgument* xArg) {
  if (!xArg) {
    xmmoArgumentInfo->clear();
    lbArgumentDetailTool->setVisible(false);
    lbArgumentDetailModule->setVisible(false);
    return;
  }
  xmmoArgumentInfo->setPlainText(sDetailTextF(*xArg));
  // The cache may not exist yet. The text needs only the argument and is shown anyway, while both
  // badges stay hidden until a call finds a cache.
  const TdmArgumentCache* xCache = TdmArgumentCache::xInstanceMayNilF();
  lbArgumentDetailTool->setVisible(xCache && xCache->xDataBrekkan.fIsToolArgF(xArg->iId));
  lbArgumentDetailModule->setVisible(xCache && xCache->xDataBrekkan.fIsModuleArgF(xArg->iId));
}
