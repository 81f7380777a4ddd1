/*
 * Edits one 32-bit colour, alpha in the top byte, through a button, a small wheel picker and a
 * large picker with number edits. Input of every kind ends in SetValueColor32, which stores the
 * colour and calls ChangedP; the DoChangeP overrides report it and bring the controls in line with
 * it. The button opens the small picker in a popup and the small one opens the large one, each
 * seeded with the current colour and copied back from. Controls set by DoChangeP must not count as
 * user input, so their signals are blocked or ignored meanwhile.
 */
#include "KqEditColor.h"

#include <QBoxLayout>
#include <QEnterEvent>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSlider>

#include "ColorButton.h"
#include "KqColorField.h"
#include "KqComponent.h"
#include "KqFormat.h"
#include "KqVclEditNumTbr.h"
#include "KqVclGr32.h"
#include "KqVclPopup.h"

QColor xQColorOfF(TColor32 c) {
  return QColor(bRedF(c), bGreenF(c), bBlueF(c));
}

// --- base ---

void TfrKqEditColor::SetValueColor32(TColor32 c) {
  // A colour set while fInChange is on is dropped, not queued; an equal one causes no report and
  // no refresh.
  if (fInChange || c == xValueColor32) return;
  xValueColor32 = c;
  ChangedP();
}

QString TfrKqEditColor::GetValueText() const {
  // Padded to eight digits, so that a zero alpha still shows: 0x00FF8000 gives 00FF8000.
  return QStringLiteral("%1").arg(xValueColor32, 8, 16, QLatin1Char('0')).toUpper();
}

void TfrKqEditColor::DoChangeP() {
  if (OnChangeColor) OnChangeColor(this, xValueColor32);
  TfrKqEdit::DoChangeP();
}

// --- colour button edit ---

TfrKqEditColorPopup::TfrKqEditColorPopup(QObject* AOwner) : TfrKqEditColor(AOwner) {
  xBtn = new TColorButton(pnlEdit);
  xBtn->setObjectName(QStringLiteral("btnColor"));
  xBtn->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  pnlEdit->layout()->addWidget(xBtn);
  connect(xBtn, &QPushButton::clicked, this, [this] { PopupP(); });
}

void TfrKqEditColorPopup::InitP() {
  TfrKqEditColor::InitP();
  // Setting the value already held never refreshes the button, so its first colour is set here.
  xBtn->SetColor(xQColorOfF(xValueColor32));
}

void TfrKqEditColorPopup::DoChangeP() {
  TfrKqEditColor::DoChangeP();
  xBtn->SetColor(xQColorOfF(xValueColor32));
}

void TfrKqEditColorPopup::PopupP() {
  TfrKqPopup::fPopupF<TfrKqPopup, TfrKqEditColorMini>(
      xBtn,
      [this](TfrKqPopup* x) {
        x->SetSizeAble(true);
        auto* xMini = static_cast<TfrKqEditColorMini*>(x->FrEdit());
        // Has to come before the colour: switching alpha off moves the slider to 0, which would
        // make a colour already set opaque.
        xMini->SetAlphaEnabled(AlphaEnabled);
        xMini->SetValueColor32(xValueColor32);
      },
      [this](TfrKqPopup* x) { SetValueColor32(static_cast<TfrKqEditColorMini*>(x->FrEdit())->ValueColor32()); },
      false, QString());
}

// --- small picker ---

TfrKqEditColorMini::TfrKqEditColorMini(QObject* AOwner) : TfrKqEditColor(AOwner) {
  resize(100, 100);
  pnlEdit->hide();
  // The cast is unchecked: the base class must have installed a QVBoxLayout.
  auto* xLay = static_cast<QVBoxLayout*>(layout());
  auto* xRow = new QHBoxLayout;
  xRow->setContentsMargins(0, 0, 0, 0);
  xRow->setSpacing(0);
  ColorPickerGTK = new TKqColorField(this, TKqColorField::cfWheel);
  ColorPickerGTK->setObjectName(QStringLiteral("ColorPickerGTK"));
  tbrAlpha = new QSlider(Qt::Vertical, this);
  tbrAlpha->setObjectName(QStringLiteral("tbrAlpha"));
  tbrAlpha->setRange(0, 255);
  tbrAlpha->setPageStep(25);
  tbrAlpha->setToolTip(QStringLiteral("Alpha"));
  // The slider holds 255 minus alpha. Inverted, its 0 is at the top, so opaque is up and
  // transparent down.
  tbrAlpha->setInvertedAppearance(true);
  xRow->addWidget(ColorPickerGTK, 1);
  xRow->addWidget(tbrAlpha);
  xLay->insertLayout(0, xRow, 1);
  // Both buttons are children of the wheel outside any layout; they sit in its upper corners, and
  // resizeEvent places them.
  btnClose = new TColorButton(ColorPickerGTK);
  btnClose->setObjectName(QStringLiteral("btnClose"));
  btnClose->setText(QStringLiteral("x"));
  btnExtend = new QPushButton(QStringLiteral("..."), ColorPickerGTK);
  btnExtend->setObjectName(QStringLiteral("btnExtend"));
  connect(btnClose, &QPushButton::clicked, this, [this] { PopupCloseP(); });
  connect(btnExtend, &QPushButton::clicked, this, [this] { ExtendP(); });
  connect(tbrAlpha, &QSlider::valueChanged, this, [this] { PickerChangeP(); });
  ColorPickerGTK->OnChange = [this] { PickerChangeP(); };
  ColorPickerGTK->OnCloseGesture = [this] { PopupCloseP(); };
}

void TfrKqEditColorMini::InitP() {
  TfrKqEditColor::InitP();
  fPopupCloseOnChange = false;
  SetAlphaEnabled(false);
  tbrAlpha->setValue(0);
  btnClose->setVisible(fInPopupF());
}

bool TfrKqEditColorMini::AlphaEnabled() const {
  // isVisible would be false as long as a parent is not shown; isHidden tells only what was set on
  // the slider itself.
  return !tbrAlpha->isHidden();
}

void TfrKqEditColorMini::SetAlphaEnabled(bool f) {
  tbrAlpha->setVisible(f);
  // Slider 0 is alpha 255. If the slider moves, valueChanged runs PickerChangeP and the colour
  // itself becomes opaque.
  if (!f) tbrAlpha->setValue(0);
}

void TfrKqEditColorMini::PickerChangeP() {
  if (fInChange) return;
  const int iAlpha = std::clamp(255 - tbrAlpha->value(), 0, 255);
  tbrAlpha->setToolTip(QStringLiteral("Alpha ") + sFormatFsF(QStringLiteral("%.1f"), {iAlpha / 255.0}, xSystemFormatSettingsF()));
  // The wheel knows no alpha, so its top byte is replaced: slider 55 is alpha 200, and 0xFF102030
  // becomes 0xC8102030.
  SetValueColor32((ColorPickerGTK->SelectedColor() & 0x00FFFFFF) | (static_cast<TColor32>(iAlpha) << 24));
}

void TfrKqEditColorMini::DoChangeP() {
  TfrKqEditColor::DoChangeP();
  btnClose->SetColor(xQColorOfF(xValueColor32));
  ColorPickerGTK->SetSelectedColor(xValueColor32);
  // Moving the slider would otherwise run PickerChangeP as if the user had done it. The wheel
  // needs no blocker, since SetSelectedColor does not call OnChange.
  const QSignalBlocker xBlock(tbrAlpha);
  tbrAlpha->setValue(255 - bAlphaF(xValueColor32));
}

void TfrKqEditColorMini::resizeEvent(QResizeEvent* e) {
  TfrKqEditColor::resizeEvent(e);
  const int w = std::max(12, width() / 6), h = std::max(12, height() / 6);
  btnClose->setGeometry(0, 0, w, h);
  btnExtend->setGeometry(ColorPickerGTK->width() - w, 0, w, h);
}

void TfrKqEditColorMini::enterEvent(QEnterEvent* e) {
  btnExtend->setVisible(fExtendedShow);
  TfrKqEditColor::enterEvent(e);
}

void TfrKqEditColorMini::ExtendP() {
  // Null when the picker is not owned by a popup; then there is none to register with the new one.
  auto* xOwnPopup = dynamic_cast<TfrKqPopup*>(xComponentOwnerF(this));
  TfrKqPopup::fPopupF<TfrKqPopup, TfrKqEditColorMaxi>(
      btnExtend,
      [this, xOwnPopup](TfrKqPopup* x) {
        x->SetSizeAble(true);
        if (xOwnPopup) x->KeepOpenStackAddP(xOwnPopup);
        static_cast<TfrKqEditColorMaxi*>(x->FrEdit())->SetValueColor32(xValueColor32);
      },
      [this](TfrKqPopup* x) { SetValueColor32(static_cast<TfrKqEditColorMaxi*>(x->FrEdit())->ValueColor32()); },
      false, QString());
}

// --- large picker ---

TfrKqEditColorMaxi::TfrKqEditColorMaxi(QObject* AOwner) : TfrKqEditColor(AOwner) {
  resize(330, 190);
  SetCaption(QStringLiteral("Farbauswahl"));
  auto* xLay = static_cast<QVBoxLayout*>(layout());
  auto* xRow = new QHBoxLayout;
  xRow->setContentsMargins(0, 2, 0, 0);
  ColorPickerHS = new TKqColorField(this, TKqColorField::cfField);
  ColorPickerHS->setObjectName(QStringLiteral("ColorPickerHS"));
  ColorPickerHS->setMinimumSize(120, 120);
  pnlNum = new QWidget(this);
  pnlNum->setObjectName(QStringLiteral("pnlNum"));
  auto* xNumLay = new QVBoxLayout(pnlNum);
  xNumLay->setContentsMargins(0, 0, 0, 0);
  xNumLay->setSpacing(2);
  xRow->addWidget(ColorPickerHS, 1);
  xRow->addWidget(pnlNum, 1);
  xLay->insertLayout(1, xRow, 1);
  ColorPickerHS->OnChange = [this] {
    if (!fInShow) SetValueColor32(ColorPickerHS->SelectedColor());
  };
  ColorPickerHS->OnCloseGesture = [this] { PopupCloseP(); };
}

void TfrKqEditColorMaxi::InitP() {
  TfrKqEditColor::InitP();
  fPopupCloseOnChange = false;
  // Outside a popup btnClose is not created, which is why DoChangeP tests it.
  if (fInPopupF()) {
    btnClose = new TColorButton(pnlEdit);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setText(QStringLiteral("x"));
    btnClose->setFixedWidth(22);
    static_cast<QBoxLayout*>(pnlEdit->layout())->insertWidget(0, btnClose);
    connect(btnClose, &QPushButton::clicked, this, [this] { PopupCloseP(); });
  }
  const struct {
    const char* sName;
    const char* sCaption;
    TfrKqEditNumTbr** px;
  } axEdits[] = {{"Red", "R", &xFrR},        {"Green", "G", &xFrG},      {"Blue", "B", &xFrB},
                 {"Hue", "H", &xFrH},        {"Saturation", "S", &xFrS}, {"Lumination", "L", &xFrL}};
  // DoChangeP takes a set xFrR as the sign that all six edits exist, so the colour must not change
  // before this loop is through.
  for (const auto& e : axEdits) {
    auto* xPlace = xKqCreateF<TfrKqAPlace>(pnlNum);
    xPlace->setObjectName(QStringLiteral("fr") + QLatin1String(e.sName));
    pnlNum->layout()->addWidget(xPlace);
    TfrKqEditNumTbr* x = xPlace->xFrameAssignF<TfrKqEditNumTbr>();
    x->setObjectName(QStringLiteral("xFr") + QLatin1String(e.sCaption));
    x->SetCaption(QLatin1String(e.sCaption));
    x->SetWidthCaptionPerCent(12);
    x->MinMaxSetP(0, 255, 0);
    x->SetStepManual(true);
    x->SetStep(1);
    x->SetDecimals(0);
    x->SetAlignTbr(atRight);
    const bool fRgb = e.px == &xFrR || e.px == &xFrG || e.px == &xFrB;
    // Hooked up after range and step are set, so that setting them cannot reach RgbChangeP or
    // HslChangeP while some edits are still missing. fRgb is captured by value because e ends with
    // each round.
    x->OnChangeNum = [this, fRgb](QObject*, double&) {
      if (fInShow) return;
      if (fRgb)
        RgbChangeP();
      else
        HslChangeP();
    };
    *e.px = x;
  }
}

void TfrKqEditColorMaxi::RgbChangeP() {
  SetValueColor32(xColor32F(255, static_cast<uint8_t>(xFrR->ValueInt()), static_cast<uint8_t>(xFrG->ValueInt()),
                            static_cast<uint8_t>(xFrB->ValueInt())));
}

void TfrKqEditColorMaxi::HslChangeP() {
  // The edits are refreshed from the resulting RGB colour, so rounding can move a typed value. If
  // the result equals the stored colour, nothing is refreshed and the typed values stand.
  SetValueColor32(xColor32OfHslF({static_cast<uint8_t>(xFrH->ValueInt()), static_cast<uint8_t>(xFrS->ValueInt()),
                                  static_cast<uint8_t>(xFrL->ValueInt())}));
}

void TfrKqEditColorMaxi::DoChangeP() {
  TfrKqEditColor::DoChangeP();
  // The edits are set one by one, and a report after the first would mix new and old parts: going
  // from black to 102030, RgbChangeP would see red 10 with green and blue still 0 and store
  // 100000. The rollback restores the former flag on every way out.
  const QScopedValueRollback xGuard(fInShow, true);
  if (btnClose) btnClose->SetColor(xQColorOfF(xValueColor32));
  ColorPickerHS->SetSelectedColor(xValueColor32);
  if (!xFrR) return;
  const THsl32 x = xHsl32OfF(xValueColor32);
  xFrR->SetValueNum(bRedF(xValueColor32));
  xFrG->SetValueNum(bGreenF(xValueColor32));
  xFrB->SetValueNum(bBlueF(xValueColor32));
  xFrH->SetValueNum(x.h);
  xFrS->SetValueNum(x.s);
  xFrL->SetValueNum(x.l);
}

// --- placeholder ---

TfrKqAPlace::TfrKqAPlace(QObject* AOwner) : TfrKq(AOwner) {
  setStyleSheet(QStringLiteral("background: #c0c0c0;"));
  auto* xLay = new QVBoxLayout(this);
  lbTargetClass = new QLabel(QStringLiteral("dyn.frame"), this);
  lbTargetClass->setObjectName(QStringLiteral("lbTargetClass"));
  lbTargetClass->setEnabled(false);
  xLay->addWidget(lbTargetClass);
}

void TfrKqAPlace::PlaceP(QWidget* x) {
  QWidget* xParent = parentWidget();
  // In a box layout the new widget goes in at the placeholder's index and so takes its slot; the
  // hidden placeholder behind it needs no room. Other layouts get it at the end.
  if (xParent && xParent->layout() && xParent->layout()->indexOf(this) >= 0) {
    QLayout* xLay = xParent->layout();
    if (auto* xBox = qobject_cast<QBoxLayout*>(xLay))
      xBox->insertWidget(xBox->indexOf(this), x);
    else
      xLay->addWidget(x);
    // A height known from creation is a minimum: 40 against a widget of 22 gives 40, while 0
    // leaves 22.
    x->setFixedHeight(HeightOnCreate() > 0 ? std::max(HeightOnCreate(), x->height()) : x->height());
  } else {
    x->setParent(xParent);
    x->setGeometry(geometry());
  }
  // setParent hides a widget, so it has to be shown again afterwards.
  x->show();
  hide();
}
