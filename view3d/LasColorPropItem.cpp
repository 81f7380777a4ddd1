/*
 * Lets the user edit one item of a colorizer: input value and bounds, colour source, merging,
 * opacity, colour table and modifiers. The constructor builds the fixed controls, and InitP must
 * run before any data is shown, as it fills the combo boxes and creates the modifier lines, the
 * opacity control and the table. DataToGuiP copies an item into the controls, GuiToDataP writes
 * them back, and VisibilityP shows those that fit the chosen mode and source. A change by the user
 * goes through OnChange to the owning list, while fInDataToGui holds back changes that come from
 * filling the controls.
 */
#include "LasColorPropItem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QScopedValueRollback>

#include "ColorButton.h"
#include "KqConsole.h"
#include "KqEditColor.h"
#include "KqNumbers.h"
#include "KqRes.h"
#include "KqStrings.h"
#include "KqVclEditNumTbr.h"
#include "LasColorArray.h"
#include "LasColorPropList.h"

namespace {

// Stand for a bound that is not set. RangeShowP shows them as an empty field, and BoundToDataP
// turns an emptied field back into them.
constexpr double dLowerNone = -2147483647, dUpperNone = 2147483647;
// Indexed by TLasColorMod, so the order must follow that enum.
const std::array<const char*, iLasColorModCount> asModDisplay = {"Helligkeit", "Sättigung", "Farbe", "Deckkraft"};

// Six significant digits are for display only: 123456.789 becomes "123457". BoundToDataP therefore
// does not read an untouched field back as a number.
QString sNum6F(double d) {
  return QString::number(d, 'g', 6);
}

// Reads a number as the program writes it; dDefault when the text is none.
double dEditNumF(const QLineEdit* x, double dDefault) {
  double d = 0;
  return fTryStrToFloatF(x->text().trimmed(), d) ? d : dDefault;
}

// The splitter under the colour table: dragging it sets the table's height.
class THeightGrip : public QWidget {
 public:
  // The target comes from a function that is asked at each press and move, so it may be created
  // after the grip, and a null result just leaves the drag without effect.
  THeightGrip(QWidget* xParent, std::function<QWidget*()> xTargetF)
      : QWidget(xParent), xTargetF(std::move(xTargetF)) {
    setFixedHeight(5);
    setCursor(Qt::SizeVerCursor);
  }

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    QWidget* x = xTargetF();
    if (!x || e->button() != Qt::LeftButton) return;
    // Global coordinates are needed because the grip itself moves while the table above it grows;
    // a position relative to the grip would shift under the mouse.
    iStartY = e->globalPosition().toPoint().y();
    iStartH = x->height();
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    QWidget* x = xTargetF();
    if (!x || iStartY < 0) return;
    // Works from the height at the press, not from the last move: a table of 120 pixels dragged
    // down by 30 gets 150. The result stays within 60 to 2000. An iStartY of -1 means that no drag
    // is running.
    x->setMinimumHeight(std::clamp(iStartH + e->globalPosition().toPoint().y() - iStartY, 60, 2000));
  }
  void mouseReleaseEvent(QMouseEvent*) override { iStartY = -1; }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(QPen(palette().color(QPalette::Mid), 1, Qt::DotLine));
    p.drawLine(0, height() / 2, width(), height() / 2);
  }

 private:
  std::function<QWidget*()> xTargetF;
  int iStartY = -1, iStartH = 0;
};

QHBoxLayout* xRowF(QWidget* x) {
  auto* xLay = new QHBoxLayout(x);
  xLay->setContentsMargins(2, 1, 2, 1);
  xLay->setSpacing(4);
  return xLay;
}

}  // namespace

// --- modifier line ---

TfrLasColorModLine::TfrLasColorModLine(QObject* AOwner) : TfrKq(AOwner) {
  resize(432, 20);
  setFixedHeight(22);
  auto* xLay = xRowF(this);
  cbxActive = new QCheckBox(this);
  cbxActive->setObjectName(QStringLiteral("cbxActive"));
  cbxActive->setMinimumWidth(90);
  edModMap = new QLineEdit(this);
  edModMap->setObjectName(QStringLiteral("edModMap"));
  edModMap->setFrame(false);
  edModMap->setToolTip(QStringLiteral("e.g. 1-3=40-42;4-255=255-4"));
  edModMap->hide();
  pbxCheck = new QLabel(this);
  pbxCheck->setObjectName(QStringLiteral("pbxCheck"));
  pbxCheck->setFixedWidth(19);
  pbxCheck->setToolTip(QStringLiteral("Ausdruck fehlerhaft"));
  pbxCheck->setPixmap(xImageF(27).pixmap(16, 16));
  pbxCheck->hide();
  lbHint = new QLabel(QStringLiteral("Ziel-Wertebereich: 0-255"), this);
  lbHint->setObjectName(QStringLiteral("lbHint"));
  lbHint->setStyleSheet(QStringLiteral("color: grey;"));
  lbHint->hide();
  xLay->addWidget(cbxActive);
  xLay->addWidget(edModMap, 1);
  xLay->addWidget(pbxCheck);
  xLay->addWidget(lbHint);
  xLay->addStretch(0);
  // The change is reported before the check, so that a modifier which the report adds to the item
  // can already be found by DoOkP. The clicked signal comes from the user's click and not from
  // setChecked, so LasColorModifierSetP and ResetP do not report anything.
  connect(cbxActive, &QCheckBox::clicked, this, [this] {
    edModMap->setVisible(cbxActive->isChecked());
    if (OnChangeUp) OnChangeUp();
    if (cbxActive->isChecked()) DoOkP();
  });
  // Each keystroke is checked at once, but the change is reported only when editing is finished.
  // setText does not emit textEdited, so filling the line from the data starts no check.
  connect(edModMap, &QLineEdit::textEdited, this, [this] {
    ColorP(QColor(Qt::lightGray));
    lbHint->show();
    DoOkP();
  });
  connect(edModMap, &QLineEdit::editingFinished, this, [this] {
    lbHint->hide();
    // editingFinished also comes when the field merely loses the focus, and again after Return.
    // Comparing with the text last taken lets one edit be reported once.
    if (edModMap->text() == sTaken) return;
    sTaken = edModMap->text();
    if (OnChangeUp) OnChangeUp();
  });
}

void TfrLasColorModLine::SetLasColorMod(TLasColorMod e) {
  eLcm = e;
  cbxActive->setText(sTranslateF(QString::fromUtf8(asModDisplay[e])));
}

// Without a modifier the line keeps the kind and caption it has.
void TfrLasColorModLine::SetLasColorModifier(TLasColorModifier* x) {
  if (x) SetLasColorMod(x->eLcm);
}

void TfrLasColorModLine::LasColorModifierSetP(TLasColorModifier* x) {
  SetLasColorModifier(x);
  cbxActive->setChecked(true);
  edModMap->show();
  edModMap->setText(x ? x->sModMap : QString());
  // The text from the data counts as already taken, so leaving the field without typing reports no
  // change.
  sTaken = edModMap->text();
  ColorP(QColor(64, 64, 64));
}

void TfrLasColorModLine::ColorP(const QColor& c) {
  edModMap->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: white; }").arg(c.name()));
}

// Checks the text by preparing the item's modifier with it, so a valid text takes effect in that
// modifier at once, while its sModMap stays as it is until GuiToDataP stores the text. A line
// whose item has no such modifier counts as correct.
void TfrLasColorModLine::DoOkP() {
  fOk = true;
  if (TLasColorModifier* m = LasColorModifier()) {
    fOk = m->fPrepareF(edModMap->text());
    pbxCheck->setToolTip(m->sErrorLast);
  }
  pbxCheck->setVisible(!fOk);
  ColorP(fOk ? QColor(64, 80, 80) : QColor(128, 0, 0));
}

// The text stays in the hidden field, so ticking the box again brings it back.
void TfrLasColorModLine::ResetP() {
  cbxActive->setChecked(false);
  edModMap->hide();
  pbxCheck->hide();
}

// --- item frame ---

TfrLasColorPropItem::TfrLasColorPropItem(QObject* AOwner) : TfrKqVclLitem(AOwner) {
  // as high as its rows: a list lower than its items scrolls instead of squashing them
  // (the list item's least height of 27 pixels would stand for the whole item in the stack)
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setMinimumHeight(0);
  auto* xLay = new QVBoxLayout(this);
  xLay->setContentsMargins(2, 2, 2, 2);
  xLay->setSpacing(1);
  // Each call appends its panel to the vertical layout, so the order of the calls is the order on
  // screen.
  auto panelF = [&](const char* sName) {
    auto* x = new QWidget(this);
    x->setObjectName(QLatin1String(sName));
    xLay->addWidget(x);
    return x;
  };
  // Input
  pnlInput = panelF("pnlInput");
  auto* xIn = new QGridLayout(pnlInput);
  xIn->setContentsMargins(2, 1, 2, 1);
  xIn->setHorizontalSpacing(4);
  xIn->setVerticalSpacing(1);
  cbxActive = new QCheckBox(QStringLiteral("Eingangswert:"), pnlInput);
  cbxActive->setObjectName(QStringLiteral("cbxActive"));
  lbInputT = new QLabel(QStringLiteral("Basiswert"), pnlInput);
  lbInputT->setObjectName(QStringLiteral("lbInputT"));
  lbValueIn = new QLabel(QStringLiteral("Eingangswert:"), pnlInput);
  lbValueIn->setObjectName(QStringLiteral("lbValueIn"));
  cbxValueIn = new QComboBox(pnlInput);
  cbxValueIn->setObjectName(QStringLiteral("cbxValueIn"));
  cbxPrecise = new QCheckBox(QStringLiteral("Hohe Präzision"), pnlInput);
  cbxPrecise->setObjectName(QStringLiteral("cbxPrecise"));
  cbxPrecise->setToolTip(QStringLiteral("Wertebereich nicht auf 255 Werte reduzieren"));
  auto* lbRange = new QLabel(QStringLiteral("Wertebereich:"), pnlInput);
  lbRange->setObjectName(QStringLiteral("Label4"));
  edValueInRange = new QLineEdit(pnlInput);
  edValueInRange->setObjectName(QStringLiteral("edValueInRange"));
  edValueInRange->setReadOnly(true);
  auto* lbLower = new QLabel(QStringLiteral("Untergrenze:"), pnlInput);
  lbLower->setObjectName(QStringLiteral("Label6"));
  edInLower = new QLineEdit(pnlInput);
  edInLower->setObjectName(QStringLiteral("edInLower"));
  auto* lbUpper = new QLabel(QStringLiteral("Obergrenze:"), pnlInput);
  lbUpper->setObjectName(QStringLiteral("Label5"));
  edInUpper = new QLineEdit(pnlInput);
  edInUpper->setObjectName(QStringLiteral("edInUpper"));
  xIn->addWidget(cbxActive, 0, 0);
  // Shares cell 0, 0 with cbxActive; InitP makes just one of the two visible, the label for the
  // first item and the check box for later ones.
  xIn->addWidget(lbInputT, 0, 0);
  xIn->addWidget(cbxValueIn, 0, 1);
  xIn->addWidget(cbxPrecise, 0, 2, 1, 2);
  xIn->addWidget(lbRange, 1, 0);
  xIn->addWidget(edValueInRange, 1, 1, 1, 3);
  xIn->addWidget(lbLower, 2, 0);
  xIn->addWidget(edInLower, 2, 1);
  xIn->addWidget(lbUpper, 2, 2);
  xIn->addWidget(edInUpper, 2, 3);
  lbValueIn->hide();
  // Source, merge, opacity
  pnfMode = panelF("pnfMode");
  auto* xMode = xRowF(pnfMode);
  // Radio buttons exclude each other among the children of one parent. These three choose the
  // colour source; rbtMapDirect and rbtMapInterpolate have pnlColorMap as parent, so choosing one
  // of them does not clear the source.
  rbtColorPrevious = new QRadioButton(QStringLiteral("Vorgängerfarbe"), pnfMode);
  rbtColorPrevious->setObjectName(QStringLiteral("rbtColorPrevious"));
  rbtColorConst = new QRadioButton(QStringLiteral("Einzelfarbe"), pnfMode);
  rbtColorConst->setObjectName(QStringLiteral("rbtColorConst"));
  rbtColorMap = new QRadioButton(QStringLiteral("Farbtabelle"), pnfMode);
  rbtColorMap->setObjectName(QStringLiteral("rbtColorMap"));
  cbxLasColorCombine = new QComboBox(pnfMode);
  cbxLasColorCombine->setObjectName(QStringLiteral("cbxLasColorCombine"));
  cbxLasColorCombine->setToolTip(QStringLiteral("Farb-Zusammenführung"));
  for (QWidget* x : std::initializer_list<QWidget*>{rbtColorPrevious, rbtColorConst, rbtColorMap, cbxLasColorCombine})
    xMode->addWidget(x);
  // The stretch takes index 4 in this row, and InitP inserts the opacity control at that index, in
  // front of it. A further widget added before the stretch needs the index there changed too.
  xMode->addStretch(1);
  // Detail: colour edit or colour map
  pnlRbtDetail = panelF("pnlRbtDetail");
  auto* xDetail = xRowF(pnlRbtDetail);
  frKqEditColorPt = xKqCreateF<TfrKqEditColorPopup>(pnlRbtDetail);
  frKqEditColorPt->setObjectName(QStringLiteral("frKqEditColorPt"));
  frKqEditColorPt->setFixedHeight(22);
  xDetail->addWidget(frKqEditColorPt, 1);
  pnlColorMap = new QWidget(pnlRbtDetail);
  pnlColorMap->setObjectName(QStringLiteral("pnlColorMap"));
  auto* xMap = xRowF(pnlColorMap);
  xMap->setContentsMargins(0, 0, 0, 0);
  rbtMapDirect = new QRadioButton(QStringLiteral("1:1 Zuordnung"), pnlColorMap);
  rbtMapDirect->setObjectName(QStringLiteral("rbtMapDirect"));
  rbtMapInterpolate = new QRadioButton(QStringLiteral("Interpolation"), pnlColorMap);
  rbtMapInterpolate->setObjectName(QStringLiteral("rbtMapInterpolate"));
  btnColorMap = new TColorButton(pnlColorMap);
  btnColorMap->setObjectName(QStringLiteral("btnColorMap"));
  btnColorMap->setMinimumWidth(90);
  btnColorMap->setFixedHeight(20);
  xMap->addWidget(rbtMapDirect);
  xMap->addWidget(rbtMapInterpolate);
  xMap->addWidget(btnColorMap, 1);
  xDetail->addWidget(pnlColorMap, 1);
  // Modifiers
  pnlMod = panelF("pnlMod");
  auto* xModLay = new QVBoxLayout(pnlMod);
  xModLay->setContentsMargins(0, 0, 0, 0);
  xModLay->setSpacing(0);
  // Colour table
  pnlColorMapList = panelF("pnlColorMapList");
  auto* xListLay = new QVBoxLayout(pnlColorMapList);
  xListLay->setContentsMargins(2, 0, 2, 0);
  lbColorMap = new QLabel(QStringLiteral("Farbzuordnung"), pnlColorMapList);
  lbColorMap->setObjectName(QStringLiteral("lbColorMap"));
  xListLay->addWidget(lbColorMap);
  // frLca is created later, in InitP, so the grip gets a function that reads the member during the
  // drag and not its value now.
  spColorMapList = new THeightGrip(this, [this]() -> QWidget* { return frLca; });
  spColorMapList->setObjectName(QStringLiteral("spColorMapList"));
  xLay->addWidget(spColorMapList);
  lbHintColor = new QLabel(this);
  lbHintColor->setObjectName(QStringLiteral("lbHintColor"));
  // dark on a light note strip: readable on the chosen item's highlight as on any other background
  lbHintColor->setStyleSheet(QStringLiteral("color: rgb(80, 50, 0); background: rgb(255, 244, 200); padding: 1px;"));
  xLay->addWidget(lbHintColor);
  auto* shBtm = new QFrame(this);
  shBtm->setObjectName(QStringLiteral("shBtm"));
  shBtm->setFrameShape(QFrame::HLine);
  xLay->addWidget(shBtm);
}

// Gives null when the owner is no TfrLasColorPropList, which is why the callers test the result.
TfrLasColorPropList* TfrLasColorPropItem::xFrPropListF() const {
  return qobject_cast<TfrLasColorPropList*>(xFrList);
}

void TfrLasColorPropItem::InitP() {
  TfrKqVclLitem::InitP();
  // The entries are added in the order of the name arrays, and the index is cast to and from the
  // enum elsewhere, so both arrays must follow their enums. Sorting a box or leaving out an entry
  // would select wrong modes.
  for (const char* s : asLasViewColorModeNames) cbxValueIn->addItem(QLatin1String(s));
  for (const char* s : asLasColorCombineNames) cbxLasColorCombine->addItem(QLatin1String(s));
  frKqEditColorPt->SetValueColor32(0xFFFF0000);
  frKqEditColorPt->AlphaEnabled = true;
  frKqEditColorPt->SetWidthCaptionPerCent(66);
  frKqEditColorPt->SetCaption(sTranslateF(QStringLiteral("Farbe")));
  frKqEditColorPt->OnChangeColor = [this](QObject*, TColor32&) { OnChange(); };
  frKqEditColorPt->hide();
  for (int i = 0; i < iLasColorModCount; ++i) {
    auto* x = xKqCreateF<TfrLasColorModLine>(pnlMod);
    x->setObjectName(QStringLiteral("fr") + QLatin1String(asLasColorModNames[i]));
    x->SetLasColorMod(static_cast<TLasColorMod>(i));
    x->OnChangeUp = [this] { OnChange(); };
    // Looks the modifier up anew at each call, because GuiToDataP adds and erases modifiers and a
    // kept pointer could dangle. The search runs from the end, as in GuiToDataP, so both work on
    // the same one if a kind occurs twice.
    x->xLcmF = [this, i]() -> TLasColorModifier* {
      TLasColorizerItem* xItem = xLci();
      if (!xItem) return nullptr;
      const auto& xMods = xItem->xListLasColorModifier;
      const auto it = std::find_if(xMods.rbegin(), xMods.rend(), [i](const auto& m) { return m->eLcm == i; });
      return it != xMods.rend() ? it->get() : nullptr;
    };
    pnlMod->layout()->addWidget(x);
    axFrMod[static_cast<size_t>(i)] = x;
  }
  xFrAlpha = xKqCreateF<TfrKqEditNumTbr>(pnfMode);
  xFrAlpha->setObjectName(QStringLiteral("frAlpha"));
  xFrAlpha->SetCaption(sTranslateF(QStringLiteral("Deckkraft")));
  xFrAlpha->setToolTip(xFrAlpha->Caption());
  // 110 px, or the width that holds the caption whole beside "100" and the
  // arrows (the slider below)
  const int iCaption = xFrAlpha->lbValue->fontMetrics().horizontalAdvance(xFrAlpha->Caption()) + 4;
  xFrAlpha->SetAlignTbr(atBottom);
  xFrAlpha->SetWidthCaptionFix(true);
  xFrAlpha->lbValue->setFixedWidth(iCaption);
  // For example, an iCaption of 60 and 28 pixels for "1000" give 60 + 28 + 43 = 131, which is
  // above the floor of 110 and is taken.
  xFrAlpha->setFixedWidth(std::max(110, iCaption + xFrAlpha->edValue->fontMetrics().horizontalAdvance(QStringLiteral("1000")) + 12 + 25 + 6));
  xFrAlpha->MinMaxSetP(0, 100, 0);
  xFrAlpha->SetStepManual(true);
  xFrAlpha->SetStep(10);
  xFrAlpha->SetDecimals(0);
  xFrAlpha->SetValueNum(100);
  // Connected after the start values are set, so that these do not arrive here as changes.
  xFrAlpha->OnChangeNum = [this](QObject*, double&) { OnChange(); };
  static_cast<QBoxLayout*>(pnfMode->layout())->insertWidget(4, xFrAlpha);
  // The item is the first when the list holds none yet, so this must run before the item itself is
  // included in Count(). The first item has no predecessor whose colour it could take, so that
  // source is hidden, and its check box gives way to a label.
  const bool fFirst = !xFrList || xFrList->Count() == 0;
  rbtColorPrevious->setVisible(!fFirst);
  rbtColorPrevious->setChecked(!fFirst);
  cbxActive->setVisible(!fFirst);
  lbInputT->setVisible(fFirst);
  frLca = xKqCreateF<TfrKqLasColorArray>(pnlColorMapList);
  frLca->setObjectName(QStringLiteral("frLca"));
  frLca->setMinimumHeight(120);
  pnlColorMapList->layout()->addWidget(frLca);
  frLca->OnChanged = [this](QObject*) { OnChange(); };
  // Hands out the address of the map inside the item, so the table works on the item's own data;
  // it is fetched at each call because the item behind this frame can change.
  frLca->xLcaF = [this]() -> PLasColorArray {
    TLasColorizerItem* x = xLci();
    return x ? &x->abMap : nullptr;
  };
  // Every control change of the item is a change of the item.
  for (QCheckBox* x : {cbxActive, cbxPrecise}) connect(x, &QCheckBox::clicked, this, [this] { OnChange(); });
  for (QRadioButton* x : {rbtColorPrevious, rbtColorConst, rbtColorMap, rbtMapDirect, rbtMapInterpolate})
    connect(x, &QRadioButton::clicked, this, [this] { OnChange(); });
  for (QLineEdit* x : {edInLower, edInUpper}) connect(x, &QLineEdit::editingFinished, this, [this] { OnChange(); });
  // activated is emitted for a choice by the user and not for setCurrentIndex, so DataToGuiP can
  // set the boxes without starting a change.
  connect(cbxLasColorCombine, &QComboBox::activated, this, [this] { OnChange(); });
  // The input value has its own handler, because the mode chosen in the first item goes to the
  // list and not just into this item.
  connect(cbxValueIn, &QComboBox::activated, this, [this] { ModeChangeP(); });
  connect(btnColorMap, &QPushButton::clicked, this, [this] { btnColorMapClick(); });
  btnColorMap->OnDrawButton = [this](QWidget*, QPainter& xC, const QRect& r, TOwnerDrawState) {
    if (TLasColorizerItem* x = xLci(); x && x->xListColorMap)
      x->xListColorMap->DrawP(&xC, r.adjusted(2, 2, -2, -2));
  };
}

// Finds the item by the frame's position, so frames and colorizer items must stand in the same
// order. Gives null without a list or a colorizer and for an index outside the items; callers have
// to expect that.
TLasColorizerItem* TfrLasColorPropItem::xLci() const {
  const TfrLasColorPropList* xList = xFrPropListF();
  const int i = Index();
  return xList && xList->xLc && i >= 0 && i < xList->xLc->iCountF() ? &(*xList->xLc)[i] : nullptr;
}

QString TfrLasColorPropItem::sInfoF() const {
  const TLasColorizerItem* x = xLci();
  return x ? x->sInfoF() : QString();
}

// The list is told first, because VisibilityP afterwards reads the item's fAlpha and modifiers,
// which that call may have changed.
void TfrLasColorPropItem::OnChange() {
  if (fInDataToGui) return;
  if (TfrLasColorPropList* x = xFrPropListF()) x->DoOnChangeP();
  VisibilityP();
}

void TfrLasColorPropItem::ModeChangeP() {
  if (fInDataToGui) return;
  // Later items keep a mode of their own and report an ordinary change. For the first one the list
  // is asked to set the mode through ColorModeSetP.
  if (Index() > 0) {
    OnChange();
    return;
  }
  if (TfrLasColorPropList* x = xFrPropListF())
    x->ColorModeSetP(static_cast<TLasViewColorMode>(cbxValueIn->currentIndex()));
}

void TfrLasColorPropItem::btnColorMapClick() {
  if (TfrLasColorPropList* x = xFrPropListF())
    x->ColorMapClickP(btnColorMap, static_cast<TLasViewColorMode>(cbxValueIn->currentIndex()), xLci(),
                      [this] {
                        // The button's face is drawn from the item's xListColorMap, so it needs a
                        // repaint once another map is in place.
                        btnColorMap->update();
                        OnChange();
                      });
}

// Has a guard of its own, fInDataToGuiInt, against being entered again through the controls it
// sets. fInDataToGui could not serve for this, because DataToGuiP calls this method while that
// flag is set.
void TfrLasColorPropItem::VisibilityP() {
  TLasColorizerItem* const xLci = this->xLci();
  if (!xLci || fInDataToGuiInt) return;
  const QScopedValueRollback xGuard(fInDataToGuiInt, true);
  LogP(QStringLiteral("data to gui INT: ") + xLci->sInfoF(), ltDebug);
  // currentIndex is -1 while nothing is selected; that is treated as the first mode.
  const auto eMode = static_cast<TLasViewColorMode>(std::max(0, cbxValueIn->currentIndex()));
  const bool fConstOrRgb = eMode == lcConstant || eMode == lcRgb;
  // A constant colour and the points' own colours have no value to look up in a table, so the
  // table and the single colour are never offered together. A choice that has just been hidden
  // moves to its counterpart: with the table checked, a switch to lcConstant checks rbtColorConst.
  // The predecessor's colour stays chosen in either case.
  rbtColorConst->setVisible(fConstOrRgb);
  rbtColorMap->setVisible(!fConstOrRgb);
  if (rbtColorConst->isChecked() && !fConstOrRgb) rbtColorMap->setChecked(true);
  if (rbtColorMap->isChecked() && fConstOrRgb) rbtColorConst->setChecked(true);
  // Read only after the two corrections above, since the panels below depend on the final choice.
  const bool fMap = rbtColorMap->isChecked();
  pnlColorMapList->setVisible(fMap);
  spColorMapList->setVisible(fMap);
  pnlColorMap->setVisible(fMap);
  // Loads the table when it comes into view without having been filled; one with entries is left
  // alone here.
  if (fMap && frLca->clArray->count() == 0) frLca->DataSetP(&xLci->abMap);
  frKqEditColorPt->setVisible(fConstOrRgb && rbtColorConst->isChecked() && eMode != lcRgb);
  // isVisibleTo asks whether the colour edit would show if the panel did. isVisible would be false
  // as long as the panel is hidden, and the panel could then not come back for a single colour.
  pnlRbtDetail->setVisible(fMap || frKqEditColorPt->isVisibleTo(pnlRbtDetail));
  // Puts the opacity into the top byte of the colour and leaves the other three as they are: 40
  // percent gives 102, or 0x66. It is skipped while the colour edit has the focus, so as not to
  // alter a colour being entered. xGuard2 stops the new value from coming back as a change, and on
  // leaving restores the flag's former state, which is true within DataToGuiP.
  if (!frKqEditColorPt->hasFocus()) {
    const TColor32 c = frKqEditColorPt->ValueColor32();
    const auto bA = static_cast<TColor32>(Round(xFrAlpha->ValueNum() * 2.55));
    const QScopedValueRollback xGuard2(fInDataToGui, true);
    frKqEditColorPt->SetValueColor32((c & 0x00FFFFFF) | (std::min<TColor32>(bA, 255) << 24));
  }
  xFrAlpha->setVisible(xLci->fAlpha);
  axFrMod[lcmOpacity]->cbxActive->setEnabled(xLci->fAlpha);
  pnlMod->setVisible(eMode != lcConstant);
  // Ticks and fills the line of each modifier the item has. If a kind occurs twice the later one
  // stays in the line, which is also the one the searches from the end find.
  for (const auto& m : xLci->xListLasColorModifier) axFrMod[m->eLcm]->LasColorModifierSetP(m.get());
  // Merging needs both a predecessor and a colour of the item's own, so the box is hidden for the
  // first item and when the predecessor's colour is simply taken over.
  cbxLasColorCombine->setVisible(Index() > 0 && !rbtColorPrevious->isChecked());
  lbHintColor->setText(rbtColorPrevious->isChecked() && xLci->xListLasColorModifier.empty()
                           ? sTranslateF(QStringLiteral("Vorgängerfarbe verwendet aber kein Modifier aktiv."))
                           : QString());
  lbHintColor->setVisible(!lbHintColor->text().isEmpty());
}

// Checks the first source that is not hidden in this frame, whether or not the frame itself is on
// screen, and unticks all modifier lines; VisibilityP ticks those again that the item has.
void TfrLasColorPropItem::ResetP() {
  for (QRadioButton* x : {rbtColorPrevious, rbtColorConst, rbtColorMap})
    if (x->isVisibleTo(this)) {
      x->setChecked(true);
      break;
    }
  for (TfrLasColorModLine* x : axFrMod) x->ResetP();
}

void TfrLasColorPropItem::DataToGuiP(TLasColorizerItem* xLciIn) {
  const QScopedValueRollback xGuard(fInDataToGui, true);
  // Comes before the null test, so that a frame without an item does not go on showing the sources
  // and modifiers of the last one.
  ResetP();
  TLasColorizerItem* const xLci = xLciIn;
  if (!xLci) return;
  LogP(QStringLiteral("data to gui: ") + xLci->sInfoF(), ltDebug);
  cbxActive->setChecked(xLci->fActive);
  cbxValueIn->setCurrentIndex(xLci->eLvcm);
  cbxLasColorCombine->setCurrentIndex(xLci->eLcc);
  RangeShowP(xLci);
  cbxPrecise->setChecked(xLci->fPrecise);
  (xLci->eLci == lciPrevious ? rbtColorPrevious : xLci->eLci == lciConstant ? rbtColorConst : rbtColorMap)->setChecked(true);
  // The byte is shown as whole percent: 102 / 2.55 gives 40.
  xFrAlpha->SetValueNum(static_cast<double>(Round(xLci->bAlpha / 2.55)));
  // Must follow the mode, source and opacity set above, because it reads them from the controls
  // and not from the item.
  VisibilityP();
  if (pnlColorMapList->isVisibleTo(this)) frLca->DataSetP(&xLci->abMap);
  rbtMapDirect->setChecked(xLci->fMap1to1);
  rbtMapInterpolate->setChecked(!xLci->fMap1to1);
  // Set after VisibilityP, which has just put the slider's opacity into the old colour; this way
  // the stored colour is shown with its own alpha.
  frKqEditColorPt->SetValueColor32(xLci->xC32Const);
  btnColorMap->update();
}

void TfrLasColorPropItem::RangeShowP(const TLasColorizerItem* x) {
  if (!x) return;
  // the range the item colours over, also before it was first prepared; a
  // constant colour and the points' own colours have none, and their bounds
  // take no input (a typed bound would be dropped without a word)
  const bool fNoRange = x->eLvcm == lcConstant || x->eLvcm == lcRgb;
  for (QLineEdit* ed : {edInLower, edInUpper}) ed->setReadOnly(fNoRange);
  if (fNoRange) {
    for (QLineEdit* ed : {edInLower, edInUpper, edValueInRange}) ed->clear();
    // The shown text is empty but the item's real bounds are remembered with it, so GuiToDataP
    // finds the fields untouched and keeps the bounds while the mode does not use them.
    xLowerShown = {QString(), x->dInLower, x->fInLowerSet};
    xUpperShown = {QString(), x->dInUpper, x->fInUpperSet};
    return;
  }
  double lo = 0, hi = 0;
  x->InRangeGetP(lo, hi);
  edInLower->setText(x->dInLower == dLowerNone ? QString() : sNum6F(lo));
  edInUpper->setText(x->dInUpper == dUpperNone ? QString() : sNum6F(hi));
  edValueInRange->setText(sNum6F(lo) + QStringLiteral(" - ") + sNum6F(hi));
  // Keeps the full value beside its rounded text. A lower bound of 123456.789 shows as "123457",
  // and if the field is left alone BoundToDataP gives 123456.789 back.
  xLowerShown = {edInLower->text(), x->dInLower == dLowerNone ? dLowerNone : lo, x->fInLowerSet};
  xUpperShown = {edInUpper->text(), x->dInUpper == dUpperNone ? dUpperNone : hi, x->fInUpperSet};
}

void TfrLasColorPropItem::BoundToDataP(const QLineEdit* ed, const TBoundShown& xShown, double dNone, double& d,
                                       bool& fSet) {
  // a bound left as shown keeps its value and origin: taken from the data
  // (each layer's own) or set by the user; a bound typed anew is the user's,
  // an empty one the data's
  if (ed->text().trimmed() == xShown.sText) {
    // The texts are compared, not the numbers, so the rounding for display does not count as an
    // edit.
    d = xShown.dValue;
    fSet = xShown.fSet;
    return;
  }
  // A text that is no number is treated like an empty field: the bound becomes dNone and is not
  // marked as set.
  d = dEditNumF(ed, dNone);
  fSet = d != dNone;
}

// Writes the controls into an item that need not be the one this frame shows; RangeShowP must have
// run before, as the bounds are compared with what it remembered.
void TfrLasColorPropItem::GuiToDataP(TLasColorizerItem* x) {
  if (!x) return;
  LogP(QStringLiteral("gui to data: ") + x->sInfoF(), ltDebug);
  x->fActive = cbxActive->isChecked();
  const auto eLvcmNew = static_cast<TLasViewColorMode>(std::max(0, cbxValueIn->currentIndex()));
  BoundToDataP(edInLower, xLowerShown, dLowerNone, x->dInLower, x->fInLowerSet);
  BoundToDataP(edInUpper, xUpperShown, dUpperNone, x->dInUpper, x->fInUpperSet);
  // another mode colours over its own range
  if (eLvcmNew != x->eLvcm) x->fInLowerSet = x->fInUpperSet = false;
  // Assigned only after the comparison above, which needs the old mode to notice a change.
  x->eLvcm = eLvcmNew;
  x->fPrecise = cbxPrecise->isChecked();
  x->xC32Const = frKqEditColorPt->ValueColor32();
  // Marks the item as not prepared unless the table was modified in the editor.
  x->fPrepared = frLca->Modified();
  x->fMap1to1 = rbtMapDirect->isChecked();
  x->eLcc = static_cast<TLasColorCombine>(cbxLasColorCombine->currentIndex());
  if (rbtColorConst->isChecked()) {
    x->eLci = lciConstant;
    // The constant colour of the first item is also that of the whole colorizer, so both are kept
    // equal here.
    if (x->iListIdx == 0 && x->xLc) x->xLc->xColorConst = x->xC32Const;
  } else {
    x->eLci = rbtColorMap->isChecked() ? lciMap : lciPrevious;
  }
  x->bAlpha = static_cast<uint8_t>(std::clamp<int64_t>(Round(xFrAlpha->ValueNum() * 2.55), 0, 255));
  for (int k = 0; k < iLasColorModCount; ++k) {
    TfrLasColorModLine* xLine = axFrMod[static_cast<size_t>(k)];
    auto& xMods = x->xListLasColorModifier;
    // Finds the last modifier of this kind. A ticked line reuses it or adds one if there is none;
    // an unticked line removes it.
    auto it = std::find_if(xMods.rbegin(), xMods.rend(), [k](const auto& m) { return m->eLcm == k; });
    if (xLine->cbxActive->isChecked()) {
      TLasColorModifier* m = it != xMods.rend() ? it->get() : x->xLcmAddF(static_cast<TLasColorMod>(k));
      m->sModMap = xLine->edModMap->text();
      // the line checks the item it shows; another layer's item takes the text as it stands
      if (x == xLci())
        xLine->DoOkP();
      else
        m->fPrepareF(m->sModMap);
    } else if (it != xMods.rend()) {
      // erase needs a forward iterator, and base() of a reverse iterator points one element
      // further on. With three entries and the last one found, it.base() is the end, while
      // std::next(it).base() is the entry itself.
      xMods.erase(std::next(it).base());
    }
  }
}
