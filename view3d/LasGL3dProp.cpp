#include "LasGL3dProp.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "LasFileLoad.h"
#include "LasGL3dView.h"
#include "LasViewFileLas.h"

namespace {

// The C-key cycle of the colour modes.
constexpr TLasViewColorMode aeCycle[] = {lcRgb,       lcClass,     lcCoordZ,  lcReturn, lcIntensity,
                                         lcScanAngle, lcPntSrc,    lcUserData, lcConstant};

struct TModeButton {
  TLasViewColorMode e;
  const char* sCaption;
};
constexpr TModeButton axModeButtons[] = {
    {lcRgb, "RGB"},           {lcClass, "Klasse"},         {lcCoordZ, "Höhe"},      {lcReturn, "Echo"},
    {lcIntensity, "Intensität"}, {lcScanAngle, "Scanwinkel"}, {lcPntSrc, "Quelle"},   {lcUserData, "Benutzer"},
    {lcConstant, "Konstant"},
};

}  // namespace

TfrLasGL3dProp::TfrLasGL3dProp(TfrLasGL3dView* xViewIn) : QWidget(xViewIn), xView(xViewIn) {
  // The default colourizers exist from the start, so every layer made later can copy them.
  for (int e = 0; e < iLasViewColorModeCount; ++e) {
    axLasColorizerDefault[size_t(e)] = std::make_unique<TLasColorizer>();
    axLasColorizerDefault[size_t(e)]->ResetP(TLasViewColorMode(e));
  }
  auto* xLay = new QVBoxLayout(this);
  pnlSync = new QWidget(this);
  auto* xLaySync = new QHBoxLayout(pnlSync);
  xLaySync->setContentsMargins(2, 2, 2, 2);
  cbxFileSync = new QCheckBox(QStringLiteral("Sync."), pnlSync);
  cbxFileSync->setChecked(true);
  cbxMultipleFiles = new QCheckBox(QStringLiteral("Mehrere"), pnlSync);
  cbxViewStore = new QCheckBox(QStringLiteral("Ansichten"), pnlSync);
  xLaySync->addWidget(cbxFileSync);
  xLaySync->addWidget(cbxMultipleFiles);
  xLaySync->addWidget(cbxViewStore);
  xLay->addWidget(pnlSync);
  pnlViewMulti = new QWidget(this);
  pnlViewMulti->hide();
  xLay->addWidget(pnlViewMulti);
  lbFilesT = new QLabel(QStringLiteral("Dateien"), this);
  xLay->addWidget(lbFilesT);
  lstFiles = new QListWidget(this);
  lstFiles->setMinimumHeight(60);
  xLay->addWidget(lstFiles, 1);
  btnDataLoadAll = new QPushButton(QStringLiteral("Alle Punkte laden"), this);
  btnDataLoadAll->setAutoFillBackground(true);
  xLay->addWidget(btnDataLoadAll);

  auto* xGrid = new QGridLayout();
  auto* xGroup = new QButtonGroup(this);
  int i = 0;
  for (const TModeButton& b : axModeButtons) {
    auto* r = new QRadioButton(QString::fromUtf8(b.sCaption), this);
    arbtMode[b.e] = r;
    xGroup->addButton(r, b.e);
    xGrid->addWidget(r, i / 2, i % 2);
    ++i;
  }
  auto* xrbtOther = new QRadioButton(this);
  xrbtOther->hide();
  xGroup->addButton(xrbtOther, lcCoordX);
  arbtMode[lcCoordX] = arbtMode[lcCoordY] = xrbtOther;
  xLay->addLayout(xGrid);
  auto* xLayPnt = new QHBoxLayout();
  xLayPnt->addWidget(new QLabel(QStringLiteral("Punktgröße"), this));
  edPntSize = new QSpinBox(this);
  edPntSize->setRange(1, 30);
  xLayPnt->addWidget(edPntSize);
  cbxAlpha = new QCheckBox(QStringLiteral("Alpha"), this);
  cbxShine = new QCheckBox(QStringLiteral("Licht"), this);
  cbxShine->setChecked(true);
  xLayPnt->addWidget(cbxAlpha);
  xLayPnt->addWidget(cbxShine);
  xLay->addLayout(xLayPnt);
  acColorModeLock = new QAction(QStringLiteral("Farbmodus sperren"), this);
  acColorModeLock->setCheckable(true);
  auto* btnLock = new QToolButton(this);
  btnLock->setDefaultAction(acColorModeLock);
  xLay->addWidget(btnLock);

  connect(xGroup, &QButtonGroup::idClicked, this, [this](int id) {
    if (fChanging) return;
    eLvcm = TLasViewColorMode(id);
    try {
      xView->xListLasViewFile->LasViewColorModePropSetP(eLvcm);
    } catch (const std::exception&) {
    }
  });
  auto xPropChanged = [this] {
    if (fChanging) return;
    try {
      xView->xListLasViewFile->PropChangeAllP(this, false);
    } catch (const std::exception&) {
    }
  };
  connect(edPntSize, &QSpinBox::valueChanged, this, xPropChanged);
  connect(cbxAlpha, &QCheckBox::clicked, this, xPropChanged);
  connect(cbxShine, &QCheckBox::clicked, this, xPropChanged);
  connect(cbxMultipleFiles, &QCheckBox::clicked, this,
          [this] { xView->xListLasViewFile->SetMultiple(cbxMultipleFiles->isChecked()); });
  connect(cbxFileSync, &QCheckBox::clicked, this, [this] { xView->SyncChangedP(); });
  connect(lstFiles, &QListWidget::itemClicked, this, [this](QListWidgetItem*) {
    if (TLasViewFile* x = xLvfOfRowF(lstFiles->currentRow())) {
      if (auto* l = dynamic_cast<TLasViewFileLas*>(x)) DataLoadAllStateP(l->Lfl()->fPreview);
      xView->xListLasViewFile->SetLvfSelected(x);
    }
  });
  connect(btnDataLoadAll, &QPushButton::clicked, this, [this] {
    DataLoadAllStateP(false);
    xView->LoadLazFullNowP();
  });
}

TfrLasGL3dProp::~TfrLasGL3dProp() = default;

TLasViewFile* TfrLasGL3dProp::xLvfOfRowF(int i) const {
  QListWidgetItem* x = lstFiles->item(i);
  return x ? static_cast<TLasViewFile*>(x->data(Qt::UserRole).value<void*>()) : nullptr;
}

int TfrLasGL3dProp::iRowOfF(const TLasViewFile* x) const {
  for (int i = 0; i < lstFiles->count(); ++i)
    if (xLvfOfRowF(i) == x) return i;
  return -1;
}

QString TfrLasGL3dProp::sItemTextF(const TLasViewFile* x) const {
  return QString(x->MultiSel() ? u'1' : u'0') + QString(x->PropSel() ? u'1' : u'0') + QStringLiteral(" ") +
         x->xFileData.sFn;
}

void TfrLasGL3dProp::CaptionSetP() {
  const int n = lstFiles->count();
  lbFilesT->setText(n > 1 ? QString::number(n) + QStringLiteral(" Dateien") : QStringLiteral("Dateien"));
}

void TfrLasGL3dProp::FileSetP(TLasViewFile* x) {
  const int i = iRowOfF(x);
  if (i >= 0) {
    lstFiles->item(i)->setText(sItemTextF(x));
    return;
  }
  auto* xItem = new QListWidgetItem(sItemTextF(x), lstFiles);
  xItem->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(x)));
  lstFiles->setCurrentItem(xItem);
  CaptionSetP();
}

void TfrLasGL3dProp::FileListRemoveP(TLasViewFile* x) {
  const int i = iRowOfF(x);
  if (i >= 0) delete lstFiles->takeItem(i);
  CaptionSetP();
}

void TfrLasGL3dProp::ModeButtonCheckP(TLasViewColorMode e) {
  if (QRadioButton* r = arbtMode[e]) r->setChecked(true);
}

void TfrLasGL3dProp::ColorToGuiP(TLasViewFile* x, bool) {
  fChanging = true;
  if (auto* l = dynamic_cast<TLasViewFileLas*>(x); l && l->xLcF() && l->xLcF()->iCountF() > 0) {
    TLasColorizer* c = l->xLcF();
    edPntSize->setValue(c->bPntSize);
    cbxAlpha->setChecked(c->fAlpha);
    cbxShine->setChecked(c->fShine);
    if (acColorModeLock->isChecked()) {
      if (c->xLciBaseF().eLvcm != eLvcm) c->xLciBaseF().ResetP(eLvcm);
    } else {
      eLvcm = c->xLciBaseF().eLvcm;
      ModeButtonCheckP(eLvcm);
    }
  }
  if (const int i = iRowOfF(x); i >= 0) lstFiles->setCurrentRow(i);
  fChanging = false;
}

void TfrLasGL3dProp::GuiToColorP(TLasViewFile* x) {
  auto* l = dynamic_cast<TLasViewFileLas*>(x);
  if (!l || !l->xLcF() || l->xLcF()->iCountF() == 0) return;
  TLasColorizer* c = l->xLcF();
  c->bPntSize = uint8_t(edPntSize->value());
  c->fAlpha = cbxAlpha->isChecked();
  c->fShine = cbxShine->isChecked();
  for (int i = 0; i < c->iCountF(); ++i) (*c)[i].fAlpha = c->fAlpha;
}

TLasViewFile* TfrLasGL3dProp::xLvfRefF() const {
  if (!cbxMultipleFiles->isChecked()) return nullptr;
  const int i = lstFiles->currentRow();
  return i > 0 ? xLvfOfRowF(i - 1) : nullptr;
}

TLasViewFile* TfrLasGL3dProp::xLvfNextF(const TLasViewFile* x) const {
  if (!cbxMultipleFiles->isChecked()) return nullptr;
  const int i = iRowOfF(x);
  return i < 0 ? nullptr : xLvfOfRowF(i + 1);
}

void TfrLasGL3dProp::rbtColorModeKeyPress(int iKey) {
  if (iKey == Qt::Key_C) ColorModeToggleP();
}

void TfrLasGL3dProp::ColorModeToggleP() {
  constexpr int n = int(std::size(aeCycle));
  int iNext = 0;  // none of the cycle checked: RGB
  for (int i = 0; i < n; ++i)
    if (arbtMode[aeCycle[i]]->isChecked()) {
      iNext = (i + 1) % n;
      break;
    }
  if (aeCycle[iNext] == lcPntSrc && !arbtMode[lcPntSrc]->isEnabled()) iNext = (iNext + 1) % n;
  arbtMode[aeCycle[iNext]]->click();
}

void TfrLasGL3dProp::MultipleFilesSetP(bool f) {
  cbxMultipleFiles->setChecked(f);
}

void TfrLasGL3dProp::DataLoadAllStateP(bool fPreview) {
  // A preview: black on salmon; all points: the normal look.
  QPalette p;
  if (fPreview) {
    p = btnDataLoadAll->palette();
    p.setColor(QPalette::ButtonText, Qt::black);
    p.setColor(QPalette::Button, QColor(250, 128, 114));
  }
  btnDataLoadAll->setPalette(p);
}
