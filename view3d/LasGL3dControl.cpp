/*
 * Builds and drives the side panel of the 3D point cloud view. The constructor creates the
 * actions, widgets and layouts through BuildP; InitP then connects them to the view and creates
 * the four camera number edits, so code that reads those edits needs InitP to have run. User input
 * travels from an edit or action through its handler into the view, which is then redrawn and, for
 * stored settings, told that the project changed. In the other direction ControlUpdateCamP,
 * PosInfoUpdateP and RangeEqualSetP copy camera, layer and range values into the edits. The flag
 * fInUpd separates the two directions: while it is set, the edits' change handlers return at once.
 * LasGL3dData and SetLasGL3dData turn the panel's settings into a record and back.
 */
#include "LasGL3dControl.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionFrame>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "KqAxisColor.h"
#include "KqExceptions.h"
#include "KqFormat.h"
#include "KqRes.h"
#include "KqStrings.h"
#include "KqVclEditNumTbr.h"
#include "KqVclEditVector.h"
#include "LasFileLoad.h"
#include "LasGL3dView.h"
#include "LasRecords.h"
#include "LasViewFileLas.h"
#include "LasViewHost.h"
#include "LasViewStore.h"

namespace {

// The literals are decoded as UTF-8 before the lookup, so captions with umlauts reach sTranslateF
// intact.
QString sTr(const char* s) {
  return sTranslateF(QString::fromUtf8(s));
}

// The owner deletes the action as its QObject parent. Without a hint the tool tip is the
// translated caption, so a tool bar button given a shorter icon text later still explains itself.
QAction* xActionF(QObject* xOwner, const char* sCaption, bool fCheckable = false, const char* sHint = nullptr) {
  auto* x = new QAction(sTr(sCaption), xOwner);
  x->setToolTip(sHint ? sTr(sHint) : x->text());
  x->setCheckable(fCheckable);
  return x;
}

// The start state is set before InitP connects any handler, so creating a checked box runs
// nothing. InitP passes on by hand those start states that the view has to know.
QCheckBox* xCheckF(QWidget* xParent, const char* sCaption, const char* sHint, bool fChecked) {
  auto* x = new QCheckBox(sTr(sCaption), xParent);
  if (sHint) x->setToolTip(sTr(sHint));
  x->setChecked(fChecked);
  return x;
}

TKqVec3d xVecOfF(const TAffineVector& a) {
  return {a[0], a[1], a[2]};
}

TAffineVector xAffineOfF(const TKqVec3d& v) {
  return {v.x, v.y, v.z};
}

// The layout belongs to the widget it is installed on. Callers that nest one column in another set
// the margins back to 0, otherwise they would add up with the depth.
QVBoxLayout* xColumnF(QWidget* x) {
  auto* l = new QVBoxLayout(x);
  l->setContentsMargins(2, 1, 2, 1);
  l->setSpacing(2);
  return l;
}

// Draws the near-point list's rows: x, y and z right-aligned in their colours.
class TPickInfoDelegate : public QStyledItemDelegate {
 public:
  // The control is the delegate's parent because a Qt item view does not take ownership of its
  // delegate.
  explicit TPickInfoDelegate(TfrLasGL3dControl* xCtl) : QStyledItemDelegate(xCtl), xControl(xCtl) {}
  // The list's items carry no text. The row number alone selects the near point, and
  // asPickInfoItemF formats its coordinates at each paint; when it returns an empty list, no
  // column is drawn.
  void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    // The chosen row keeps the list's background (the axis colours stay readable): a light
    // tint and a frame in the highlight colour.
    if (o.state & QStyle::State_Selected) {
      QColor c = o.palette.color(QPalette::Highlight);
      c.setAlpha(40);
      p->fillRect(o.rect, c);
      p->setPen(o.palette.color(QPalette::Highlight));
      // One pixel less in width and height, because drawRect puts its right and bottom lines
      // outside the given rectangle and they would fall into the neighbouring row.
      p->drawRect(o.rect.adjusted(0, 0, -1, -1));
    }
    const QStringList as = xControl->asPickInfoItemF(i.row());
    const QFontMetrics xFm(o.font);
    int x = o.rect.left();
    // The limit of 3 guards aiPickInfoColWidth, which has one width for each axis.
    for (int k = 0; k < as.size() && k < 3; ++k) {
      const int w = xControl->aiPickInfoColWidth[size_t(k)];
      p->setPen(xAxisTextColorF(k));
      // A number too wide for its column ends in "…" instead of losing its leading digits.
      p->drawText(QRect(x, o.rect.top(), w - 2, o.rect.height()), Qt::AlignRight | Qt::AlignVCenter,
                  xFm.elidedText(as[k], Qt::ElideRight, w - 2));
      x += w;
    }
  }
  // As wide as its three columns: a list narrower than that scrolls.
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    // The widths come from PickInfoLayoutP, which lays the items out again after changing them;
    // without that the list would go on using the old row width.
    const auto& aw = xControl->aiPickInfoColWidth;
    return {aw[0] + aw[1] + aw[2], 14};
  }

 private:
  TfrLasGL3dControl* xControl;
};

// A read-only line whose text, when wider than the box, is drawn ending in "…"
// instead of scrolled; the text itself stays whole (select and copy it).
class TEditElided : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;

 protected:
  // With the focus, or when the text fits, the standard painting runs, so selecting and scrolling
  // within the text work as usual. Otherwise the box is drawn here by hand.
  void paintEvent(QPaintEvent* e) override {
    QStyleOptionFrame o;
    initStyleOption(&o);
    const QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &o, this).adjusted(2, 0, -2, 0);
    // This return comes before the painter below is opened: the base class opens its own painter
    // on the same widget, and a widget can have one active painter at a time.
    if (hasFocus() || fontMetrics().horizontalAdvance(text()) <= r.width()) return QLineEdit::paintEvent(e);
    QPainter p(this);
    // The panel primitive draws the frame and background, which the skipped base painting would
    // otherwise have supplied.
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &o, &p, this);
    p.setPen(palette().color(QPalette::Text));
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, fontMetrics().elidedText(text(), Qt::ElideRight, r.width()));
  }
};

// The scroll area around the scrolled column (the column sits in its viewport).
QScrollArea* xScrollOfF(QWidget* pnlScroll) {
  // QScrollArea::setWidget puts the column into the viewport, so the scroll area is the
  // grandparent. The column must already sit there, as both parents are used unchecked; the cast
  // gives null if the grandparent is another kind of widget.
  return qobject_cast<QScrollArea*>(pnlScroll->parentWidget()->parentWidget());
}

// The scrolled column takes the least width of its shown rows, and the panel
// holds it whole beside a vertical scroll bar: it shrinks to them, never below.
void ScrollWidthFitP(QWidget* pnlScroll) {
  // Hidden rows do not count in a layout's minimum size. activate() brings the layout up to date
  // after rows were shown, hidden or resized, so the size read next is that of the present rows.
  // With a column of 180 pixels, a scroll bar of 15 and no frame, the scroll area gets a minimum
  // of 195.
  pnlScroll->setMinimumWidth(0);
  pnlScroll->layout()->activate();
  pnlScroll->setMinimumWidth(pnlScroll->layout()->minimumSize().width());
  if (QScrollArea* xScroll = xScrollOfF(pnlScroll))
    xScroll->setMinimumWidth(pnlScroll->minimumWidth() + xScroll->verticalScrollBar()->sizeHint().width() +
                             2 * xScroll->frameWidth());
}

}  // namespace

// Makes the widgets and leaves the link to the view's objects to InitP, which is a separate call.
TfrLasGL3dControl::TfrLasGL3dControl(TfrLasGL3dView* xViewIn) : QWidget(xViewIn), xView(xViewIn) {
  BuildP();
}

// The clipboard belongs to the user: what was copied stays when the panel goes.
TfrLasGL3dControl::~TfrLasGL3dControl() = default;

// Creates the widgets once, with Qt parents as owners; a layout moves a widget to its own parent
// when it takes it. Apart from the context menus nothing is connected here. The order in which
// actions are added to the tool bars matters, since the short texts are assigned by index.
void TfrLasGL3dControl::BuildP() {
  // Actions.
  acScreenShot = xActionF(this, "Screenshot erstellen");
  acViewReset = xActionF(this, "Ansicht zurücksetzen");
  acViewTop = xActionF(this, "Ansicht von oben");
  acViewSide = xActionF(this, "Seitliche Ansicht");
  acViewFront = xActionF(this, "Frontale Ansicht");
  acViewLock = xActionF(this, "Ansicht fixieren", true);
  acLayoutToClipboard = xActionF(this, "Anordnung in Zwischenablage");
  acPosInfoDetail = xActionF(this, "Details", true);
  acRangeSelViewRefesh = xActionF(this, "Ausschnitt aktualisieren");
  acRangeSelViewFrontal = xActionF(this, "Ausschitt anzeigen");
  acRangeSelSizeLock = xActionF(this, "Interaktiv änderbar", true);
  acRangeSelVisible = xActionF(this, "Begrenzung sichtbar", true);
  acCutOff = xActionF(this, "Aus", true);
  acCutX = xActionF(this, "X", true, "X Ebene schneiden");
  acCutY = xActionF(this, "Y", true, "Y Ebene schneiden");
  acCutZ = xActionF(this, "Z", true, "Z Ebene schneiden");
  acPointCopyCoord = xActionF(this, "Punktkoordinaten kopieren");
  acPointCopyFull = xActionF(this, "Alle Punktdaten kopieren");
  acPointCenter = xActionF(this, "Zu Punkt zentrieren");
  mniPosToClip = xActionF(this, "Text in Zwischenablage kopieren");
  // An action group is exclusive by default: checking one of the four unchecks the others.
  // eCutDirectionF and CutAxisSetP rely on this.
  xCutGroup = new QActionGroup(this);
  for (QAction* a : {acCutOff, acCutX, acCutY, acCutZ}) xCutGroup->addAction(a);
  acCutOff->setChecked(true);

  // Everything but the pick panel's rows scrolls, the near-point list at the
  // scrolled column's foot, just above them: a panel shorter than its controls and
  // the list scrolls them instead of holding the window taller than its screen,
  // and the list takes the height the controls leave.
  auto* xOuter = xColumnF(this);
  xOuter->setContentsMargins(0, 0, 0, 0);
  auto* xScroll = new QScrollArea(this);
  xScroll->setWidgetResizable(true);
  xScroll->setFrameShape(QFrame::NoFrame);
  // Narrower than its numbers need, the panel scrolls sideways instead of cutting them.
  xScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The vertical scroll bar keeps its place: one that came with the cut's details
  // would narrow the panel, stack its sliders below their edits and move the cut's
  // tool bar away from under the mouse.
  xScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  pnlScroll = new QWidget(xScroll);
  pnlScroll->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);  // follows the panel's width
  // This makes the column a child of the viewport, the nesting that xScrollOfF counts on.
  xScroll->setWidget(pnlScroll);
  xOuter->addWidget(xScroll, 1);
  auto* xLay = xColumnF(pnlScroll);
  tbrMainTop = new QToolBar(this);
  tbrMainTop->setObjectName(QStringLiteral("tbrMainTop"));
  tbrMainTop->setMovable(false);
  tbrMainTop->setToolButtonStyle(Qt::ToolButtonTextOnly);
  for (QAction* a : {acViewLock, acViewReset, acViewTop, acViewFront, acViewSide}) tbrMainTop->addAction(a);
  tbrMainTop->addSeparator();
  tbrMainTop->addAction(acScreenShot);
  // The texts match the tool bar's actions by position: five view actions at 0 to 4, the separator
  // at 5, which is the null entry, and the screenshot at 6. An action added or moved above needs
  // the same change here.
  const char* asMainShort[] = {"Fix", "Reset", "Oben", "Vorn", "Seite", nullptr, "Foto"};
  for (int i = 0; i < 7; ++i)
    if (asMainShort[i]) tbrMainTop->actions()[i]->setIconText(sTr(asMainShort[i]));
  xLay->addWidget(tbrMainTop);

  auto* pnlChecks = new QWidget(this);
  auto* xGrid = new QGridLayout(pnlChecks);
  xGrid->setContentsMargins(0, 0, 0, 0);
  cbxBoundingBox = xCheckF(pnlChecks, "Umrandung", "Umrandung anzeigen", true);
  cbxDataGrid = xCheckF(pnlChecks, "Gitter", "Gitter anzeigen", false);
  cbxDataGrid->setEnabled(false);
  cbxShowAxis = xCheckF(pnlChecks, "Achsen", "Achsen anzeigen", true);
  cbxRotate = xCheckF(pnlChecks, "Animieren", "Punktwolke animieren", false);
  cbxRotate->setObjectName(QStringLiteral("cbxRotate"));
  cbxViewCentered = xCheckF(pnlChecks, "Zentrieren", "Neue Daten zentrieren", true);
  // Disabled for the user, yet its state is stored and restored with the other settings, and
  // SetLasGL3dData can still switch it.
  cbxViewCentered->setEnabled(false);
  xGrid->addWidget(cbxBoundingBox, 0, 0);
  xGrid->addWidget(cbxDataGrid, 0, 1);
  xGrid->addWidget(cbxShowAxis, 1, 0);
  xGrid->addWidget(cbxRotate, 1, 1);
  xGrid->addWidget(cbxViewCentered, 2, 0);
  xLay->addWidget(pnlChecks);

  // Holds the camera, position, cut and range rows, so that UserModeChangeP can hide or show them
  // with one call.
  pnlExpert = new QWidget(this);
  auto* xExp = xColumnF(pnlExpert);
  xExp->setContentsMargins(0, 0, 0, 0);
  xLay->addWidget(pnlExpert);

  pnlCamera = new QWidget(pnlExpert);
  pnlCamera->setObjectName(QStringLiteral("pnlCamera"));
  // InitP appends the four camera number edits to this layout, below the position.
  auto* xCam = xColumnF(pnlCamera);
  xCam->setContentsMargins(0, 0, 0, 0);
  frEditCamPos = xKqCreateF<TfrKqEditVector>(pnlCamera);
  frEditCamPos->SetCaption(sTr("Kamera"));
  xCam->addWidget(frEditCamPos);
  xExp->addWidget(pnlCamera);

  frEditVPos = xKqCreateF<TfrKqEditVector>(pnlExpert);
  frEditVPos->SetCaption(sTr("Position"));
  xExp->addWidget(frEditVPos);
  ppmPos = new QMenu(this);
  ppmPos->addAction(mniPosToClip);

  pnlPosInfo = new QWidget(pnlExpert);
  pnlPosInfo->setObjectName(QStringLiteral("pnlPosInfo"));
  auto* xPosLay = new QHBoxLayout(pnlPosInfo);
  xPosLay->setContentsMargins(0, 0, 0, 0);
  mmoPosInfo = new QPlainTextEdit(pnlPosInfo);
  mmoPosInfo->setReadOnly(true);
  mmoPosInfo->setLineWrapMode(QPlainTextEdit::NoWrap);
  mmoPosInfo->setFont(QFont(QStringLiteral("Monospace"), 8));
  btnPosInfoDetail = new QToolButton(pnlPosInfo);
  btnPosInfoDetail->setDefaultAction(acPosInfoDetail);
  btnPosInfoDetail->setToolButtonStyle(Qt::ToolButtonTextOnly);
  xPosLay->addWidget(mmoPosInfo, 1);
  xPosLay->addWidget(btnPosInfoDetail, 0, Qt::AlignTop);
  xExp->addWidget(pnlPosInfo);

  // Cut.
  pnlCutOuter = new QWidget(pnlExpert);
  auto* xCutLay = xColumnF(pnlCutOuter);
  xCutLay->setContentsMargins(0, 0, 0, 0);
  pnlCutTop = new QWidget(pnlCutOuter);
  pnlCutTop->setObjectName(QStringLiteral("pnlCutTop"));
  pnlCutTop->setFixedHeight(26);
  auto* xCutTopLay = new QHBoxLayout(pnlCutTop);
  xCutTopLay->setContentsMargins(0, 0, 0, 0);
  tbrCut = new QToolBar(pnlCutTop);
  tbrCut->setMovable(false);
  tbrCut->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // A disabled action serves as the caption in front of the four cut buttons. It stays out of the
  // action group.
  QAction* acDummy = tbrCut->addAction(sTr("Schnitt"));
  acDummy->setEnabled(false);
  for (QAction* a : {acCutOff, acCutX, acCutY, acCutZ}) tbrCut->addAction(a);
  xCutTopLay->addWidget(tbrCut);
  xCutLay->addWidget(pnlCutTop);
  pnlCutDetail = new QWidget(pnlCutOuter);
  pnlCutDetail->setObjectName(QStringLiteral("pnlCutDetail"));
  auto* xCd = xColumnF(pnlCutDetail);
  cbxCutTestPlane = xCheckF(pnlCutDetail, "Nur Schnittfläche anzeigen", nullptr, true);
  xCd->addWidget(cbxCutTestPlane);
  frCutPitchAngle = xKqCreateF<TfrKqEditNumTbr>(pnlCutDetail);
  frCutPitchAngle->SetCaption(sTr("Neigungswinkel"));
  frCutTurnAngle = xKqCreateF<TfrKqEditNumTbr>(pnlCutDetail);
  frCutTurnAngle->SetCaption(sTr("Drehwinkel"));
  frCutWidth = xKqCreateF<TfrKqEditNumTbr>(pnlCutDetail);
  frCutWidth->SetCaption(sTr("Breite"));
  for (TfrKqEditNumTbr* x : {frCutPitchAngle, frCutTurnAngle, frCutWidth}) {
    // The caption's share of the row also enters the width that iEditWidthNeedF works out for the
    // edit.
    x->SetWidthCaptionPerCent(45);
    xCd->addWidget(x);
  }
  xCutLay->addWidget(pnlCutDetail);
  xExp->addWidget(pnlCutOuter);

  // Range selection.
  pnlRangeSelTop = new QWidget(pnlExpert);
  pnlRangeSelTop->setObjectName(QStringLiteral("pnlRangeSelTop"));
  auto* xRsTop = new QHBoxLayout(pnlRangeSelTop);
  xRsTop->setContentsMargins(0, 0, 0, 0);
  cbxRangeSel = xCheckF(pnlRangeSelTop, "Ausschnitt", "Auswahlbereich anzeigen", false);
  xRsTop->addWidget(cbxRangeSel);
  xExp->addWidget(pnlRangeSelTop);
  pnlRangeSelDetail = new QWidget(pnlExpert);
  pnlRangeSelDetail->setObjectName(QStringLiteral("pnlRangeSelDetail"));
  auto* xRs = xColumnF(pnlRangeSelDetail);
  // This panel has no layout. The check box is placed by hand, and the tool bar by
  // RangeSelToolPlaceP whenever the panel is resized.
  pnlRangeSelDetailTop = new QWidget(pnlRangeSelDetail);
  pnlRangeSelDetailTop->setFixedHeight(26);
  cbxRangeSelViewOnly = xCheckF(pnlRangeSelDetailTop, "Exclusive", "nur Ausschnitt anzeigen", false);
  cbxRangeSelViewOnly->move(0, 3);
  tbrRangeSel = new QToolBar(pnlRangeSelDetailTop);
  tbrRangeSel->setMovable(false);
  tbrRangeSel->setToolButtonStyle(Qt::ToolButtonTextOnly);
  tbrRangeSel->setIconSize({12, 12});
  for (QAction* a : {acRangeSelViewRefesh, acRangeSelViewFrontal, acRangeSelSizeLock, acRangeSelVisible})
    tbrRangeSel->addAction(a);
  // Short texts on the tool bar; the actions keep their full hints.
  const char* asShort[] = {"↻", "⊡", "✥", "▭"};
  // The symbols are matched by index to the four actions added just above, so both lists must keep
  // the same order.
  for (int i = 0; i < 4; ++i) tbrRangeSel->actions()[i]->setIconText(QString::fromUtf8(asShort[i]));
  // The size lock shows its lock picture instead of a text.
  if (auto* b = qobject_cast<QToolButton*>(tbrRangeSel->widgetForAction(acRangeSelSizeLock)))
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
  // No layout sizes this tool bar, so it takes its size here, after the texts and the button style
  // are set. RangeSelToolPlaceP uses the resulting width.
  tbrRangeSel->adjustSize();
  // The resize events seen by eventFilter are what keeps the tool bar in its place.
  pnlRangeSelDetailTop->installEventFilter(this);
  xRs->addWidget(pnlRangeSelDetailTop);
  frEditRangeSelDim = xKqCreateF<TfrKqEditVector>(pnlRangeSelDetail);
  frEditRangeSelDim->SetCaption(sTr("Ausschnitt"));
  frEditRangeSelDim->frX->SetCaption(sTr("X (Breite)"));
  frEditRangeSelDim->frY->SetCaption(sTr("Y (Tiefe)"));
  frEditRangeSelDim->frZ->SetCaption(sTr("Z (Höhe)"));
  xRs->addWidget(frEditRangeSelDim);
  xExp->addWidget(pnlRangeSelDetail);
  ppmRangeSel = new QMenu(this);
  for (QAction* a : {acRangeSelViewRefesh, acRangeSelViewFrontal, acRangeSelSizeLock}) ppmRangeSel->addAction(a);

  // Pick information.
  pnlPickInfo = new QWidget(this);
  pnlPickInfo->setObjectName(QStringLiteral("pnlPickInfo"));
  auto* xPi = xColumnF(pnlPickInfo);
  xPi->setContentsMargins(0, 0, 0, 0);
  pnlPickInfoTop = new QWidget(pnlPickInfo);
  auto* xPiTop = new QHBoxLayout(pnlPickInfoTop);
  xPiTop->setContentsMargins(0, 0, 0, 0);
  cbxPickInfo = xCheckF(pnlPickInfoTop, "Info", "Informationen zur Cursorposition anzeigen", false);
  edInfoTop = new TEditElided(pnlPickInfoTop);
  edInfoTop->setReadOnly(true);
  edInfoTop->setToolTip(sTr("Bildschirmposition, Relative Koordinaten, Absolute Koordinaten"));
  xPiTop->addWidget(cbxPickInfo);
  xPiTop->addWidget(edInfoTop, 1);
  xPi->addWidget(pnlPickInfoTop);
  pnlPickInfoLimit = new QWidget(pnlPickInfo);
  auto* xLim = new QHBoxLayout(pnlPickInfoLimit);
  xLim->setContentsMargins(2, 0, 0, 0);
  cbxPickX = xCheckF(pnlPickInfoLimit, "X", nullptr, true);
  cbxPickY = xCheckF(pnlPickInfoLimit, "Y", nullptr, true);
  cbxPickZ = xCheckF(pnlPickInfoLimit, "Z", nullptr, false);
  for (QCheckBox* c : {cbxPickX, cbxPickY, cbxPickZ}) xLim->addWidget(c);
  xLim->addStretch();
  xPi->addWidget(pnlPickInfoLimit);
  pnlPickInfoMain = new QWidget(pnlPickInfo);
  auto* xMain = new QGridLayout(pnlPickInfoMain);
  xMain->setContentsMargins(2, 0, 2, 0);
  lbPickInfoHint = new QLabel(QStringLiteral("-----"), pnlPickInfoMain);
  lbPickInfoHint->setWordWrap(true);
  lbInfoRadiusT = new QLabel(sTr("Radius:"), pnlPickInfoMain);
  lbInfoRadius = new QLabel(pnlPickInfoMain);
  lbInfoDist = new QLabel(sTr("Abstand:"), pnlPickInfoMain);
  edInfoDist = new QLineEdit(pnlPickInfoMain);
  edInfoDist->setReadOnly(true);
  for (QWidget* x : {static_cast<QWidget*>(lbInfoRadiusT), static_cast<QWidget*>(lbInfoRadius)})
    x->setToolTip(sTr("Shift-Mausrad zum Verändern"));
  for (QWidget* x : {static_cast<QWidget*>(lbInfoDist), static_cast<QWidget*>(edInfoDist)})
    x->setToolTip(sTr("Klick/Strg-Klick um zu messen"));
  xMain->addWidget(lbPickInfoHint, 0, 0, 1, 2);
  xMain->addWidget(lbInfoRadiusT, 1, 0);
  xMain->addWidget(lbInfoRadius, 1, 1);
  xMain->addWidget(lbInfoDist, 2, 0);
  xMain->addWidget(edInfoDist, 2, 1);
  xMain->setColumnStretch(1, 1);
  pnlPickInfoMain->installEventFilter(this);
  xPi->addWidget(pnlPickInfoMain);
  xclPickInfo = new QListWidget(pnlScroll);
  // The delegate draws from the control's data, not from the items, so the items are mere place
  // holders that give the number of rows.
  xclPickInfo->setItemDelegate(new TPickInfoDelegate(this));
  // With uniform sizes the list takes one row's size hint for all rows, which holds because the
  // hint depends on the column widths and not on the row.
  xclPickInfo->setUniformItemSizes(true);
  QFont xSmall = xclPickInfo->font();
  xSmall.setPointSize(8);
  xclPickInfo->setFont(xSmall);
  xclPickInfo->setContextMenuPolicy(Qt::CustomContextMenu);
  ppmPickInfo = new QMenu(this);
  for (QAction* a : {acPointCopyCoord, acPointCopyFull, acPointCenter}) ppmPickInfo->addAction(a);
  xclPickInfo->setMinimumHeight(120);
  // Spare height stays below the controls (opening the cut details must not move the
  // cut's tool bar): the list takes it, or, while it is hidden, the space below them.
  xLay->addStretch(0);
  xLay->addWidget(xclPickInfo, 1);
  xOuter->addWidget(pnlPickInfo, 0);

  ppm = new QMenu(this);
  for (QAction* a : {acScreenShot, acViewLock, acLayoutToClipboard, acPosInfoDetail}) ppm->addAction(a);
  setContextMenuPolicy(Qt::CustomContextMenu);
  // The position arrives in the widget's own coordinates, whereas popup() expects screen
  // coordinates.
  connect(this, &QWidget::customContextMenuRequested, this, [this](QPoint p) { ppm->popup(mapToGlobal(p)); });
  frEditVPos->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(frEditVPos, &QWidget::customContextMenuRequested, this,
          [this](QPoint p) { ppmPos->popup(frEditVPos->mapToGlobal(p)); });
  // A scroll area reports the position relative to its viewport, so the viewport does the mapping
  // here and not the list itself.
  connect(xclPickInfo, &QWidget::customContextMenuRequested, this,
          [this](QPoint p) { ppmPickInfo->popup(xclPickInfo->viewport()->mapToGlobal(p)); });
  tmInit = new QTimer(this);
  tmInit->setSingleShot(true);
  tmInit->setInterval(50);
}

// Connects the finished widgets to the view. The view's camera, cubes, grid, cut box and layer
// list must exist by then, as they are used directly. It is meant to run once: a second run would
// add four more camera edits and connect the handlers twice.
void TfrLasGL3dControl::InitP() {
  LogP(QStringLiteral("  las 3d control init"), ltDebug);
  pnlRangeSelDetail->hide();
  frEditCamPos->InitP(evtUser, 0, -300, 300, 1);
  frEditCamPos->OnChangeCoordinates = [this](QObject* s, TAffineVector&) { CamChangeP(s); };

  // Each entry holds the address of a member pointer, so the loop can store the edit it creates
  // there. The order of the entries is also the order of the rows and of the object names frNum1
  // to frNum4.
  struct TCamEdit {
    TfrKqEditNumTbr** x;
    const char* sCaption;
    double dMin, dMax, dStep;
  } axCam[] = {{&xFrCamSceneScale, "Zoom", 0.0001, 6, 0.001},
               {&xFrCamFocalLength, "Brennweite", 0, 200, 0.1},
               {&xFrCamDephtOfView, "Tiefe", 0, 1000, 10},
               {&xFrCamScaleZ, "Z Skalierung", 0, 6, 0.5}};
  int iNum = 0;
  for (const TCamEdit& c : axCam) {
    auto* x = xKqCreateF<TfrKqEditNumTbr>(pnlCamera);
    x->setObjectName(QStringLiteral("frNum%1").arg(++iNum));
    x->SetCaption(sTr(c.sCaption));
    x->SetWidthCaptionPerCent(45);
    x->SetDecimals(2);
    x->MinMaxSetP(c.dMin, c.dMax, 0);
    x->SetStep(c.dStep);
    // The new value is not used from the argument; CamChangeP reads it from the edit that is
    // passed as sender.
    x->OnChangeNum = [this](QObject* s, double&) { CamChangeP(s); };
    pnlCamera->layout()->addWidget(x);
    *c.x = x;
  }
  // A double click on the z scale, its edit box or its caption: back to 1.
  for (QWidget* w : {static_cast<QWidget*>(xFrCamScaleZ), static_cast<QWidget*>(xFrCamScaleZ->edValue),
                     static_cast<QWidget*>(xFrCamScaleZ->lbValue)})
    w->installEventFilter(this);

  frEditVPos->InitP(evtUser, 0, -300, 300, 1);
  // The field shows relative coordinates, so the typed value goes back through xVectorRelPosF, the
  // counterpart of the xVectorPosRelF in PosInfoUpdateP. fInUpd keeps values written by
  // PosInfoUpdateP from moving the layer again.
  frEditVPos->OnChangeCoordinates = [this](QObject*, TAffineVector& a) {
    if (fInUpd) return;
    TLasViewFile* x = nullptr;
    if (xView->xListLasViewFile->fLvfSelectedF(x)) x->FileCenterPositionSetP(x->xVectorRelPosF(xVecOfF(a)));
    xView->RefreshViewP();
    xView->ProjChangedNotifyP();
  };
  frEditRangeSelDim->InitP(evtUser, 0, -300, 300, 1);
  // Typing a size also makes the box visible, so that the change can be seen.
  frEditRangeSelDim->OnChangeCoordinates = [this](QObject*, TAffineVector& a) {
    if (fInUpd) return;
    xView->SetCutSize(xVecOfF(a));
    RangeSelVisibleSetP(true);
    xView->ProjChangedNotifyP();
  };

  pnlCutDetail->hide();
  for (TfrKqEditNumTbr* x : {frCutTurnAngle, frCutPitchAngle}) x->MinMaxSetP(-360, 360, 0);
  frCutWidth->MinMaxSetP(-500, 500, 0);
  frCutWidth->SetDecimals(2);
  // The default width is set before OnChangeNum is assigned below, so it cannot be reported as a
  // change of the project.
  frCutWidth->SetValueNum(5);
  frCutWidth->SetStep(0.1);
  // The handlers hand over no value: they ask for a new picture and report the change.
  for (TfrKqEditNumTbr* x : {frCutPitchAngle, frCutTurnAngle, frCutWidth})
    x->OnChangeNum = [this](QObject*, double&) { StoredChangedP([this] { xView->view->Invalidate(); }); };
  connect(cbxCutTestPlane, &QCheckBox::toggled, this,
          [this] { StoredChangedP([this] { xView->view->Invalidate(); }); });
  CutDetailHideP();

  // View switches.
  connect(cbxBoundingBox, &QCheckBox::toggled, this,
          [this](bool f) { StoredChangedP([this, f] { xView->BoundingBoxP(f); }); });
  // The grid's state is not part of TLasGL3dControlData, so this handler does not report a project
  // change.
  connect(cbxDataGrid, &QCheckBox::toggled, this, [this](bool f) {
    if (fInUpd) return;
    xView->GLGridData->fVisible = f;
    xView->RefreshViewP();
  });
  connect(cbxShowAxis, &QCheckBox::toggled, this, [this](bool f) {
    StoredChangedP([this, f] {
      xView->cubeCam->ShowAxesSetP(f);
      xView->RefreshViewP();
    });
  });
  // Animation is a passing state and not among the stored settings; nothing is reported to the
  // project.
  connect(cbxRotate, &QCheckBox::toggled, this, [this](bool f) {
    if (!fInUpd) xView->AnimateP(f);
  });
  connect(cbxViewCentered, &QCheckBox::toggled, this,
          [this] { StoredChangedP([this] { xView->xListLasViewFile->FileCenterAllSetP(false); }); });
  // The boxes got their start states in BuildP, before the handlers existed, so these two are
  // passed to the view by hand.
  xView->BoundingBoxP(cbxBoundingBox->isChecked());
  xView->GLGridData->fVisible = cbxDataGrid->isChecked();

  // View actions; a missing layer ends them silently.
  // Each changes what the project stores (the camera, the cut).
  auto xSafe = [this](QAction* a, std::function<void()> f) {
    connect(a, &QAction::triggered, this, [this, f] {
      try {
        f();
      } catch (const EAbort&) {
      }
      StoredChangedP({});
    });
  };
  xSafe(acViewReset, [this] { xView->ResetViewP(); });
  // The number picks the axis to look along: 2 for the top, 1 for the front and 0 for the side.
  xSafe(acViewTop, [this] { xView->ResetViewToP(2); });
  xSafe(acViewFront, [this] { xView->ResetViewToP(1); });
  xSafe(acViewSide, [this] { xView->ResetViewToP(0); });
  // Copying a picture changes nothing that is stored, so this action goes without the xSafe
  // wrapper and its notification.
  connect(acScreenShot, &QAction::triggered, this, [this] {
    QApplication::clipboard()->setImage(xView->view->xSnapshotF());
    xLasViewHostF().InfoP(sTr("3D Grafik wurde in die Zwischenablage kopiert"), ltInfo, 10);
  });
  connect(acLayoutToClipboard, &QAction::triggered, this,
          [this] { QApplication::clipboard()->setText(xView->sLayoutToTextF()); });
  connect(acPosInfoDetail, &QAction::triggered, this, [this] { acPosInfoDetailExecute(); });
  // Copies the three edits' texts as they are displayed, separated by spaces, for example "12.5 -3
  // 0".
  connect(mniPosToClip, &QAction::triggered, this, [this] {
    QApplication::clipboard()->setText(frEditVPos->frX->edValue->text() + u' ' + frEditVPos->frY->edValue->text() +
                                       u' ' + frEditVPos->frZ->edValue->text());
  });

  // Cut.
  connect(acCutOff, &QAction::triggered, this, [this] {
    CutDetailHideP();
    xView->RefreshViewP();
    xView->InfoKeysP();
    StoredChangedP({});
  });
  const std::pair<QAction*, TVectorPart> axCut[] = {{acCutX, vpX}, {acCutY, vpY}, {acCutZ, vpZ}};
  for (const auto& [a, e] : axCut) {
    // A plain copy, since a structured binding cannot be captured by a lambda in C++17.
    const TVectorPart eAxis = e;
    xSafe(a, [this, eAxis] { CutAxisSetP(eAxis); });
  }

  // Range selection.
  connect(cbxRangeSel, &QCheckBox::clicked, this, [this] {
    try {
      cbxRangeSelClick();
    } catch (const EAbort&) {
    }
    StoredChangedP({});
  });
  connect(acRangeSelViewRefesh, &QAction::triggered, this, [this] { xView->xListLasViewFile->DataRefreshAllP(); });
  connect(cbxRangeSelViewOnly, &QCheckBox::clicked, this, [this] { xView->xListLasViewFile->DataRefreshAllP(); });
  xSafe(acRangeSelViewFrontal, [this] { acRangeSelViewFrontalExecute(); });
  // Locking the size also drops the selection of the cut box; unlocking changes just the icon.
  connect(acRangeSelSizeLock, &QAction::triggered, this, [this](bool f) {
    RangeSelSizeLockImageP();
    if (f) xView->SetCutIsSelected(false);
  });
  RangeSelSizeLockImageP();
  connect(acRangeSelVisible, &QAction::triggered, this, [this](bool f) { RangeSelVisibleSetP(f); });

  // Pick information.
  connect(cbxPickInfo, &QCheckBox::toggled, this, [this] { cbxPickInfoClick(); });
  // clicked() instead of toggled(), because cbxPickAxisClick checks the other boxes itself and
  // toggled() would start the handler again for each of them.
  for (QCheckBox* c : {cbxPickX, cbxPickY, cbxPickZ})
    connect(c, &QCheckBox::clicked, this, [this, c] { cbxPickAxisClick(c); });
  // The row is -1 when the list is cleared, which the test i >= 0 filters out. fInUpd covers the
  // filling in PosInfoPntAssignP, and the comparison with iLpaNearActive avoids setting the active
  // point to what it already is.
  connect(xclPickInfo, &QListWidget::currentRowChanged, this, [this](int i) {
    TLasViewFileLas* l = nullptr;
    if (!fInUpd && i >= 0 && xView->xListLasViewFile->fLvfSelectedLasF(l) && i != l->iLpaNearActive)
      l->LpaNearActiveSetP(i);
  });
  connect(acPointCopyCoord, &QAction::triggered, this, [this] {
    PointDoP([](TLasViewFileLas* l, const TLasPnt& p) {
      const TVector3d v = l->xVkdF().xPntToAbsF(p);
      QApplication::clipboard()->setText(l->sVectorF({v[0], v[1], v[2]}, u' ', false));
    });
  });
  // The text has two parts parted by CR LF: the absolute coordinates formatted by the file's
  // header, then the point's own information.
  connect(acPointCopyFull, &QAction::triggered, this, [this] {
    PointDoP([](TLasViewFileLas* l, const TLasPnt& p) {
      const TVector3d v = l->xVkdF().xPntToAbsF(p);
      QApplication::clipboard()->setText(sFormatXyzvScaleF(l->xVkdF().xHeader, v, u' ', false) +
                                         QStringLiteral("\r\n") + p.sPointInfoF());
    });
  });
  // The layer is moved by the negative of the point's scene position: a point at (3, -2, 1) shifts
  // it by (-3, 2, -1).
  connect(acPointCenter, &QAction::triggered, this, [this] {
    PointDoP([this](TLasViewFileLas* l, const TLasPnt& p) {
      // The point's place moves to the middle of the data cube.
      l->FileCenter()->MoveP(-l->xPntToSceneF(p));
      xView->RefreshViewP();
      xView->ProjChangedNotifyP();
    });
  });
  // Run once by hand, since the box starts unchecked and no toggle will come: it hides the pick
  // rows and the list.
  cbxPickInfoClick();
  PosInfoPntUnassignP();
  // These four settings are the closed state of the position box, the same that
  // acPosInfoDetailExecute restores when the details are switched off.
  btnPosInfoDetail->setText(QStringLiteral("…"));
  mmoPosInfo->setFixedHeight(19 + 4);
  mmoPosInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  mmoPosInfo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  // Entering the panel (the focus moves into it from outside) shows how the number edits step.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget* xOld, QWidget* xNow) {
    if (xNow && isAncestorOf(xNow) && !(xOld && isAncestorOf(xOld))) FrameEnter();
  });
  connect(tmInit, &QTimer::timeout, this, [this] {
    tmInit->stop();
    pnlCamera->layout()->invalidate();
  });
  tmInit->start();
  // This has to follow the creation of the camera edits, because axEditsF includes them. The
  // direct call sizes the texts that were set before the signal was connected.
  for (TfrKqEditNum* x : axEditsF()) {
    connect(x->edValue, &QLineEdit::textChanged, this, [this, x] { EditFitP(x); });
    EditFitP(x);
  }
}

// ---------------------------------------------------------------- camera

void TfrLasGL3dControl::StoredChangedP(const std::function<void()>& xDo) {
  if (fInUpd) return;
  if (xDo) xDo();
  xView->ProjChangedNotifyP();
}

// Writes one edit's value into the camera or the data cube, chosen by the sender, then redraws and
// notifies. Scale and depth are assigned first and then read back into their edits, so the edits
// show what the target holds.
void TfrLasGL3dControl::CamChangeP(QObject* xSender) {
  if (fInUpd) return;
  TKqCamera* c = xView->cam;
  const QScopedValueRollback xGuard(fInUpd, true);  // the edits show the camera's values without a loop
  if (xSender == frEditCamPos) {
    c->PositionSetP(xVecOfF(frEditCamPos->ValueCoordinates()));
  } else if (xSender == xFrCamSceneScale) {
    c->dSceneScale = xFrCamSceneScale->ValueNum();
    xFrCamSceneScale->SetValueNum(c->dSceneScale);
  } else if (xSender == xFrCamFocalLength) {
    // Differences up to 0.001 are ignored, so a camera value is not replaced by its rounded
    // display: 50.0004 stays when the edit says 50, while 50.01 is taken over.
    if (std::abs(xFrCamFocalLength->ValueNum() - c->dFocalLength) > 0.001) c->dFocalLength = xFrCamFocalLength->ValueNum();
  } else if (xSender == xFrCamDephtOfView) {
    c->dDepthOfView = xFrCamDephtOfView->ValueNum();
    xFrCamDephtOfView->SetValueNum(c->dDepthOfView);
  } else if (xSender == xFrCamScaleZ) {
    // The whole scale is read first, so that x and y keep their values while z is replaced.
    TKqVec3d s = xView->cubeData->xScaleF();
    s.z = xFrCamScaleZ->ValueNum();
    xView->cubeData->ScaleSetP(s);
    xFrCamScaleZ->SetValueNum(s.z);
  }
  xView->view->Invalidate();
  xView->ProjChangedNotifyP();
}

// The camera field's range: the layers' range with its border, widened to
// where the camera is, so that the field shows the camera's position and never
// one cut to the range (which would also differ with the order the layers came).
void TfrLasGL3dControl::CamPosRangeP(const TKqVec3d& p) {
  // iPosRangeSteps acts as a percentage of the range. For a range of -100 to 300 and 10 steps the
  // border is 400 / 100 * 10 = 40, giving -140 to 340. With the camera at (0, 0, 500) m is 500,
  // and the result widens to -500 to 500.
  const double dBorder = (dPosRangeMax - dPosRangeMin) / 100 * iPosRangeSteps;
  const double m = std::max({std::abs(p.x), std::abs(p.y), std::abs(p.z)});
  const std::pair<double, double> x{std::min(dPosRangeMin - dBorder, -m), std::max(dPosRangeMax + dBorder, m)};
  // ControlUpdateCamP comes through here at each update, so an unchanged range ends early and
  // leaves the edits alone.
  if (x == xCamPosRange) return;
  xCamPosRange = x;
  // Setting a range can touch the edits' values; the callers hold fInUpd, so this does not reach
  // the camera.
  frEditCamPos->RangeEqualSetP(x.first, x.second, 0);
}

// Keeps the limits for later, because CamPosRangeP widens them again as the camera moves. The
// depth limit is 100 times the larger absolute bound, but at least the present value: bounds -3
// and 2 give 300, yet a depth of 1000 already set keeps the limit at 1000.
void TfrLasGL3dControl::RangeEqualSetP(double dMin, double dMax, int iSteps) {
  dPosRangeMin = dMin;
  dPosRangeMax = dMax;
  iPosRangeSteps = iSteps;
  const QScopedValueRollback xGuard(fInUpd, true);
  CamPosRangeP(xView->cam->xPositionF());
  // the depth of view set stays in the range, however small the layers read
  xFrCamDephtOfView->MinMaxSetP(
      0, std::max(100 * std::max(std::abs(dMin), std::abs(dMax)), xFrCamDephtOfView->ValueNum()), 0);
}

// Copies the camera's state into the edits. It returns while fInUpd is set, so a camera change
// started by CamChangeP does not overwrite the edit being used. The range is widened before the
// position is set, otherwise the position could be cut to the old range.
void TfrLasGL3dControl::ControlUpdateCamP() {
  if (fInUpd) return;
  const QScopedValueRollback xGuard(fInUpd, true);
  const TKqCamera* c = xView->cam;
  CamPosRangeP(c->xPositionF());
  frEditCamPos->SetValueCoordinates(xAffineOfF(c->xPositionF()));
  xFrCamDephtOfView->SetValueNum(c->dDepthOfView);
  xFrCamFocalLength->SetValueNum(c->dFocalLength);
  xFrCamSceneScale->SetValueNum(c->dSceneScale);
  xFrCamScaleZ->SetValueNum(xView->cubeData->xScaleF().z);
  PosInfoUpdateP();
}

// ---------------------------------------------------------------- position

void TfrLasGL3dControl::PosInfoUpdateP() {
  // The guard nests: called from ControlUpdateCamP it finds fInUpd already true and puts back
  // true, so the outer update stays protected.
  const QScopedValueRollback xGuard(fInUpd, true);
  TKqVec3d r;
  TLasViewFile* x = nullptr;
  if (xView->xListLasViewFile->fLvfSelectedF(x)) {
    const TKqVec3d p = x->FileCenter()->xPositionF();
    r = x->xVectorPosRelF(p);
    // The range holds the values the field shows: the data's extent around the
    // value of the layer centred (a value beyond it would be cut to it, and
    // a typed axis would move the others).
    const TKqVec3d mn = x->xDataMinF(), mx = x->xDataMaxF();
    const TKqVec3d c = x->xVectorPosRelF(x->xCenterF());
    // For an extent of 40 x 30 x 0.4 the diagonal d is about 50. Half ranges are then 20 for x and
    // 15 for y, while z, being under 1, gets d / 2, about 25. The floor of 10 gives a single point
    // a half range of 5, so the field can still be moved.
    const double d = std::max(10.0, (mx - mn).dLengthF());
    TKqVec3d lo, hi;
    for (int i = 0; i < 3; ++i) {
      const double h = (std::abs(mn[i] - mx[i]) < 1 ? d : mx[i] - mn[i]) / 2;
      lo[i] = c[i] - h;
      hi[i] = c[i] + h;
    }
    frEditVPos->RangeSetP({lo.x, lo.y, lo.z}, {hi.x, hi.y, hi.z}, 2000);
  }
  QString s;
  // The text is built while the details are open; otherwise s stays empty and the box is cleared.
  if (acPosInfoDetail->isChecked()) {
    const QChar cr = u'\r';
    s = QStringLiteral("Base") + sVectorToStrF(xView->cubeData->xPositionF()) + cr;
    TLasViewFile* xSel = xView->xListLasViewFile->LvfSelected();
    // Lists the position of each layer and its distance from the file's offset. The star marks the
    // selected layer.
    xView->xListLasViewFile->IterateAllP([&](TLasViewFile* l) {
      const TKqVec3d c = l->FileCenter()->xPositionF();
      s += QStringLiteral(" ") + (l == xSel ? u'*' : u' ') + QStringLiteral("┌Pos") + sVectorToStrF(c) + cr;
      s += QStringLiteral("   └Offs") + sVectorToStrF(c - l->xOffsetF()) + u' ' + l->xFileData.sFn + cr;
    });
  }
  mmoPosInfo->setPlainText(s);
  // Comes after RangeSetP, because a value outside the edit's current range would be cut to it.
  frEditVPos->SetValueCoordinates(xAffineOfF(r));
}

// The action has already changed its state when triggered() arrives, so isChecked() gives the new
// one. The box switches between a height of 23 pixels without scroll bars and 152 with them.
void TfrLasGL3dControl::acPosInfoDetailExecute() {
  const bool f = acPosInfoDetail->isChecked();
  btnPosInfoDetail->setText(f ? QStringLiteral("▴") : QStringLiteral("…"));
  const Qt::ScrollBarPolicy e = f ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
  mmoPosInfo->setVerticalScrollBarPolicy(e);
  mmoPosInfo->setHorizontalScrollBarPolicy(e);
  mmoPosInfo->setFixedHeight(f ? 152 : 19 + 4);
  PosInfoUpdateP();
}

// ---------------------------------------------------------------- cut

void TfrLasGL3dControl::CutAxisSetP(TVectorPart e) {
  xLasViewHostF().InfoP(sFormatSafeF(sTr("Schnitt in %s-Achse"), {sVectorPartF(e)}), ltInfo, 0);
  // At least 100 pixels; more where narrow number edits put their sliders below them.
  pnlCutDetail->setMinimumHeight(100);
  pnlCutDetail->show();
  ScrollWidthFitP(pnlScroll);  // the cut's number rows count now
  // The axis limits of the pick cannot be changed while a cut is shown; CutDetailHideP enables
  // them again.
  for (QCheckBox* c : {cbxPickX, cbxPickY, cbxPickZ}) c->setEnabled(false);
  // Both tables are indexed with e, so vpX, vpY and vpZ have to be 0, 1 and 2, and vpW must not be
  // passed. The Z cut takes x as its up vector, since up must not be parallel to the direction.
  static const TKqVec3d axDir[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  static const TKqVec3d axUp[3] = {{0, 0, 1}, {0, 0, 1}, {1, 0, 0}};
  QAction* a = e == vpX ? acCutX : e == vpY ? acCutY : acCutZ;
  // Makes the buttons agree with the cut even when the call does not come from a click.
  // setChecked() emits no triggered(), so this method is not entered again.
  a->setChecked(true);
  // An abort does not end the method: the plane still gets its direction and up vector, ready for
  // the chosen axis.
  try {
    xView->CutPrepareP(true);
  } catch (const EAbort&) {
  }
  xView->RefreshViewP();
  xView->GLPlaneCut->DirectionSetP(axDir[e]);
  xView->GLPlaneCut->UpSetP(axUp[e]);
}

// The lock shows closed while the box keeps its size, open while the mouse may change it.
void TfrLasGL3dControl::RangeSelSizeLockImageP() {
  const int i = acRangeSelSizeLock->isChecked() ? imgLocked : imgUnlocked;
  acRangeSelSizeLock->setProperty("ImageIndex", i);
  acRangeSelSizeLock->setIcon(xImageF(i));
}

// Changes the panel alone. setChecked() does not emit triggered(), so a caller that wants the view
// redrawn has to do it, as the handler of acCutOff does.
void TfrLasGL3dControl::CutDetailHideP() {
  acCutOff->setChecked(true);
  pnlCutDetail->hide();
  for (QCheckBox* c : {cbxPickX, cbxPickY, cbxPickZ}) c->setEnabled(true);
}

// vpW stands for no cut. SetLasGL3dData maps it back to acCutOff, so the pair must stay in step.
TVectorPart TfrLasGL3dControl::eCutDirectionF() const {
  return acCutX->isChecked() ? vpX : acCutY->isChecked() ? vpY : acCutZ->isChecked() ? vpZ : vpW;
}

// ---------------------------------------------------------------- range selection

void TfrLasGL3dControl::cbxRangeSelClick() {
  const bool f = cbxRangeSel->isChecked();
  pnlRangeSelDetail->setVisible(f);
  // Proposes a box size once, at the first opening; later openings keep what the user set. For a
  // layer with a y range of 50 and a z range of 10 the proposal is 10 x 80 x 14.
  if (f && !fCutInitDone) {
    // Set once a layer is selected: a first click without one leaves them for later.
    const TLasViewFile* x = xView->xListLasViewFile->GetLvfSelected();
    // Set after the selected layer was fetched: if that ends with EAbort, the flag stays false and
    // the next click tries again. The callers catch the abort.
    fCutInitDone = true;
    const TKqVec3d r = x->xRangeF();
    frEditRangeSelDim->SetValueCoordinates(xAffineOfF({10, 1.6 * r.y, 1.4 * r.z}));
  }
  // Showing the section exclusively makes no sense without a section, so closing it resets that
  // choice.
  if (!f) cbxRangeSelViewOnly->setChecked(false);
  xView->cxCut->fVisible = f;
  acRangeSelVisible->setChecked(f);
  xView->SetCutIsSelected(f);
  xView->RefreshViewP();
}

// Keeps button and box in agreement. setChecked() does not emit triggered(), so the connected
// handler does not call back into this method.
void TfrLasGL3dControl::RangeSelVisibleSetP(bool f) {
  acRangeSelVisible->setChecked(f);
  xView->cxCut->fVisible = f;
  xView->RefreshViewP();
}

void TfrLasGL3dControl::acRangeSelViewFrontalExecute() {
  // The first column of the box's matrix is its own x axis in scene space. Times 3 and rounded, it
  // becomes a small whole-number direction: a unit axis turned by 45 degrees, (0.71, 0.71), gives
  // (2, -2, 0), an unturned one (3, 0, 0). The third value is fixed at 0, so the view stays level.
  const TKqMat4d m = xView->cxCut->xLocalMatrixF();
  const TKqVec3d xLeft = m.xColumnF(0);
  xView->ResetViewToXyzP(std::round(3 * xLeft.x), -std::round(3 * xLeft.y), 0);
}

// Puts the tool bar at the right edge within limits. With a tool bar of 96 pixels, a panel of 180
// gives 84, a panel of 100 gives the lower limit of 20, which leaves the box's check mark free,
// and a panel of 300 gives the upper limit of 99.
int TfrLasGL3dControl::iRangeSelToolLeftF(int iPanelWidth, int iToolWidth) {
  return std::clamp(iPanelWidth - iToolWidth, 20, 99);
}

void TfrLasGL3dControl::RangeSelToolPlaceP() {
  tbrRangeSel->move(iRangeSelToolLeftF(pnlRangeSelDetail->width(), tbrRangeSel->width()), 0);
}

// ---------------------------------------------------------------- pick information

void TfrLasGL3dControl::cbxPickInfoClick() {
  // Shows or hides the rows with the box. The near-point list goes as well when it is switched
  // off, but switching on does not bring it back: it appears when PosInfoPntAssignP delivers
  // points. An abort from the view's update is ignored.
  const bool f = cbxPickInfo->isChecked();
  pnlPickInfoMain->setVisible(f);
  pnlPickInfoLimit->setVisible(f);
  if (!f) PosInfoPntUnassignP();
  try {
    xView->PickInfoUpdateP();
  } catch (const EAbort&) {
  }
}

// Keeps at least two of the three axes checked: switching one off switches the others on. From X
// and Y checked, unchecking X turns Z on and leaves Y and Z. Checking a box changes no other, so
// all three can be on.
void TfrLasGL3dControl::cbxPickAxisClick(QCheckBox* xSender) {
  if (!xSender->isChecked())
    for (QCheckBox* c : {cbxPickX, cbxPickY, cbxPickZ})
      if (c != xSender && !c->isChecked()) c->setChecked(true);
  try {
    xView->PickInfoUpdateP();
  } catch (const EAbort&) {
  }
}

// Fills the list for layer x. Calls for a layer that is not selected, or that has no near points,
// are ignored and leave the list as it was. The guard is needed because clear() and
// setCurrentRow() emit currentRowChanged, which would set the active point again.
void TfrLasGL3dControl::PosInfoPntAssignP(TLasViewFileLas* x) {
  TLasViewFileLas* l = nullptr;
  if (!xView->xListLasViewFile->fLvfSelectedLasF(l) || l != x || l->LpaNear().iCountF() == 0) return;
  const QScopedValueRollback xGuard(fInUpd, true);
  const int n = int(l->LpaNear().iCountF());
  xclPickInfo->clear();
  // Empty items, one for each near point; the delegate looks up the texts when it paints.
  for (int i = 0; i < n; ++i) xclPickInfo->addItem(QString());
  xclPickInfo->setCurrentRow(l->iLpaNearActive);
  PickInfoLayoutP();
  // isHidden() is asked before show() and tells whether the list itself was hidden. isVisible()
  // would also be false when just a parent is not on screen.
  const bool fNew = xclPickInfo->isHidden();
  xclPickInfo->show();
  // a list that comes scrolls into sight, once the column grew by it
  if (fNew)
    QTimer::singleShot(0, this, [this] {
      QScrollArea* xScroll = xScrollOfF(pnlScroll);
      // The list may have been hidden again between the request and this call.
      if (!xScroll || !xclPickInfo->isVisible()) return;
      pnlScroll->layout()->activate();
      xScroll->setWidgetResizable(true);  // the column takes its new height now
      // the whole list, not only its current row (which is what ensureWidgetVisible shows of a list)
      const QRect r(xclPickInfo->mapTo(pnlScroll, QPoint(0, 0)), xclPickInfo->size());
      // The bottom edge is handled first and the top edge last, so a list taller than the viewport
      // shows its beginning. In a viewport of 300 at value 0, a list from 250 to 449 sets the bar
      // to 449 - 300 + 1 = 150.
      QScrollBar* b = xScroll->verticalScrollBar();
      const int iH = xScroll->viewport()->height();
      if (r.bottom() >= b->value() + iH) b->setValue(r.bottom() - iH + 1);
      if (r.top() < b->value()) b->setValue(r.top());
    });
  xView->PickHintShowP({});
  xView->MeasureUpdateP();
}

void TfrLasGL3dControl::PosInfoPntUnassignP() {
  // Clearing reports row -1 to the currentRowChanged handler, which ignores it, so no guard is
  // needed here.
  xclPickInfo->hide();
  xclPickInfo->clear();
}

// Returns the absolute x, y and z of near point i as texts in the header's format. Without a
// selected LAS layer, or with a row outside the near points, the list is empty; the painter
// accepts that, so a row drawn after the points have changed does no harm.
QStringList TfrLasGL3dControl::asPickInfoItemF(int i) const {
  TLasViewFileLas* l = nullptr;
  if (!xView->xListLasViewFile->fLvfSelectedLasF(l) || i < 0 || i >= l->LpaNear().iCountF()) return {};
  const Tvennik_header& h = l->xVkdF().xHeader;
  const TVector3d v = l->xVkdF().xPntToAbsF(l->LpaNear()[i]);
  return {sFormatXDF(h, v[0], 0), sFormatYDF(h, v[1], 0), sFormatZDF(h, v[2], 0)};
}

void TfrLasGL3dControl::PickInfoLayoutP() {
  TLasViewFileLas* l = nullptr;
  // Each column as wide as its axis' widest coordinate as the list writes it (the
  // file's bounds: no point lies outside them), and a digit more.
  const QFontMetrics xFm(xclPickInfo->font());
  const int iDigit = xFm.horizontalAdvance(u'0');
  // Six digits are the least width, also used when no LAS layer is selected. With digits 6 pixels
  // wide that is 36, and the additions below make it 46; a widest bound of 60 pixels becomes 70.
  aiPickInfoColWidth.fill(6 * iDigit);
  if (xView->xListLasViewFile->fLvfSelectedLasF(l)) {
    const Tvennik_header& h = l->xVkdF().xHeader;
    const QString axBounds[3][2] = {{sFormatXDF(h, h.min_x, 0), sFormatXDF(h, h.max_x, 0)},
                                    {sFormatYDF(h, h.min_y, 0), sFormatYDF(h, h.max_y, 0)},
                                    {sFormatZDF(h, h.min_z, 0), sFormatZDF(h, h.max_z, 0)}};
    for (size_t k = 0; k < 3; ++k)
      for (const QString& s : axBounds[k]) aiPickInfoColWidth[k] = std::max(aiPickInfoColWidth[k], xFm.horizontalAdvance(s));
  }
  for (int& w : aiPickInfoColWidth) w += iDigit + 4;
  // The row's size hint is the sum of these widths, so the items have to be laid out anew and not
  // just repainted.
  xclPickInfo->doItemsLayout();
  xclPickInfo->viewport()->update();
}

// Runs proc on the point of the list's current row. If the view aborts, nothing more happens: the
// clipboard and the layer's position stay as they were.
void TfrLasGL3dControl::PointDoP(const std::function<void(TLasViewFileLas*, const TLasPnt&)>& proc) {
  try {
    xView->PickInfoCurrentDoP(xclPickInfo->currentRow(), proc);
  } catch (const EAbort&) {
  }
}

// ---------------------------------------------------------------- state

TLasGL3dControlData TfrLasGL3dControl::LasGL3dData() const {
  // Reads the controls and not the view, so the record holds the values as the edits carry them.
  // The four camera values exist after InitP.
  TLasGL3dControlData x;
  x.fBoundingBox = cbxBoundingBox->isChecked();
  x.fViewCentered = cbxViewCentered->isChecked();
  x.fShowAxis = cbxShowAxis->isChecked();
  x.fRangeSel = cbxRangeSel->isChecked();
  x.fCutTestPlane = cbxCutTestPlane->isChecked();
  x.xCamPos = xVecOfF(frEditCamPos->ValueCoordinates());
  x.xVPos = xVecOfF(frEditVPos->ValueCoordinates());
  x.xSelDim = xVecOfF(frEditRangeSelDim->ValueCoordinates());
  x.dCutPitchAngle = frCutPitchAngle->ValueNum();
  x.dCutTurnAngle = frCutTurnAngle->ValueNum();
  x.dCutWidth = frCutWidth->ValueNum();
  x.dCamSceneScale = xFrCamSceneScale->ValueNum();
  x.dCamFocalLength = xFrCamFocalLength->ValueNum();
  x.dCamDephtOfView = xFrCamDephtOfView->ValueNum();
  x.dCamScaleZ = xFrCamScaleZ->ValueNum();
  x.eVpCutDirection = eCutDirectionF();
  return x;
}

// Restores a record by operating the controls, so that their handlers carry the values on to the
// view. The cut comes last, when its angles, width and plane box are already set.
void TfrLasGL3dControl::SetLasGL3dData(const TLasGL3dControlData& x) {
  // A check box runs its handler when its state changes.
  const auto xCheck = [](QCheckBox* c, bool f, const std::function<void()>& xClick = {}) {
    // Boxes connected through toggled() run their handler from setChecked() itself. The range box
    // is connected through clicked(), which setChecked() does not emit, so its handler is passed
    // as xClick.
    if (c->isChecked() == f) return;
    c->setChecked(f);
    if (xClick) xClick();
  };
  xCheck(cbxBoundingBox, x.fBoundingBox);
  xCheck(cbxViewCentered, x.fViewCentered);
  xCheck(cbxShowAxis, x.fShowAxis);
  xCheck(cbxRangeSel, x.fRangeSel, [this] {
    try {
      cbxRangeSelClick();
    } catch (const EAbort&) {
    }
  });
  {
    const QScopedValueRollback xGuard(fInUpd, true);
    CamPosRangeP(x.xCamPos);  // stored over other layers than those read now
  }
  // The guard has ended with the block above. From here on the edits' change handlers are not held
  // back by fInUpd and can pass the values to camera, layer and box.
  frEditCamPos->SetValueCoordinates(xAffineOfF(x.xCamPos));
  frEditVPos->SetValueCoordinates(xAffineOfF(x.xVPos));
  frEditRangeSelDim->SetValueCoordinates(xAffineOfF(x.xSelDim));
  frCutPitchAngle->SetValueNum(x.dCutPitchAngle);
  frCutTurnAngle->SetValueNum(x.dCutTurnAngle);
  frCutWidth->SetValueNum(x.dCutWidth);
  cbxCutTestPlane->setChecked(x.fCutTestPlane);
  xFrCamSceneScale->SetValueNum(x.dCamSceneScale);
  xFrCamFocalLength->SetValueNum(x.dCamFocalLength);
  // stored over other layers than those read now: the range widens to hold it
  if (x.dCamDephtOfView > xFrCamDephtOfView->Max()) xFrCamDephtOfView->MinMaxSetP(0, x.dCamDephtOfView, 0);
  xFrCamDephtOfView->SetValueNum(x.dCamDephtOfView);
  xFrCamScaleZ->SetValueNum(x.dCamScaleZ);
  // trigger() acts like a click, so the handler prepares the cut, or for vpW switches it off. An
  // action that is already checked is left alone.
  const std::pair<TVectorPart, QAction*> axCut[] = {{vpX, acCutX}, {vpY, acCutY}, {vpZ, acCutZ}, {vpW, acCutOff}};
  for (const auto& [e, a] : axCut)
    if (e == x.eVpCutDirection && !a->isChecked()) a->trigger();
}

// ---------------------------------------------------------------- frame

void TfrLasGL3dControl::UserModeChangeP(TLasUserMode eLum, bool fExpert) {
  // Set before anything below can resize the panel: resizeEvent stores the width under this mode,
  // and with the old value it would overwrite the width remembered for the mode being left.
  eLumNow = eLum;
  cbxRotate->setVisible(fExpert);
  pnlExpert->setVisible(fExpert);
  // the cut's buttons are the expert's: the simple mode shows no cut (the view holds it)
  if (!fExpert) xView->SimpleShowP();
  // Expert mode before the panel was ever resized in it: the simple width.
  const int w = aiWidth[eLum] > 0 ? aiWidth[eLum] : aiWidth[lumSimple];
  resize(w, height());
  if (fExpert) xView->ExpertShowP();
}

void TfrLasGL3dControl::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // Remembers the width for each user mode; UserModeChangeP returns to it when the mode comes
  // back.
  aiWidth[eLumNow] = width();
  RangeSelToolPlaceP();
  PickInfoLayoutP();
}

// ---------------------------------------------------------------- widths

std::vector<TfrKqEditNum*> TfrLasGL3dControl::axEditsF() const {
  // Seven single edits and three vectors of three, 16 in all. The four camera edits are created in
  // InitP, so the list is usable after that.
  std::vector<TfrKqEditNum*> a = {xFrCamSceneScale, xFrCamFocalLength, xFrCamDephtOfView, xFrCamScaleZ,
                                  frCutPitchAngle,  frCutTurnAngle,    frCutWidth};
  for (TfrKqEditVector* v : {frEditCamPos, frEditVPos, frEditRangeSelDim})
    for (TfrKqEditNum* x : {v->frX, v->frY, v->frZ}) a.push_back(x);
  return a;
}

// Gives the least row width at which neither caption nor value is cut. With a caption share of 45
// percent, a caption of 68 pixels needs 72 / 0.45 = 160 and a value of 38 pixels needs 77 / 0.55 =
// 140, so the result is 160. The clamp to 5 to 95 percent keeps both divisors above zero.
int TfrLasGL3dControl::iEditWidthNeedF(const TfrKqEditNum* x) {
  // The caption takes its share of the edit row, the box, its margins and the step buttons the rest.
  const double p = std::clamp(x->WidthCaptionPerCent(), 5, 95) / 100.0;
  const int iCaption = x->lbValue->text().isEmpty() ? 0 : x->lbValue->fontMetrics().horizontalAdvance(x->lbValue->text()) + 4;
  const int iValue = x->edValue->fontMetrics().horizontalAdvance(x->edValue->text()) + 10 + 25 + 4;
  return int(std::ceil(std::max(iCaption / p, iValue / (1 - p))));
}

// A number edit is never narrower than its caption and value need: a slider that would
// squeeze it moves below it, and a panel too narrow for the rest scrolls sideways.
void TfrLasGL3dControl::EditFitP(TfrKqEditNum* x) {
  // A value beyond any map (a damaged header's bound, or what the camera took
  // from one) is shown as nothing: it never claims the panel's width.
  if (!(std::abs(x->ValueNum()) <= dMapValueMax) && !x->edValue->text().isEmpty()) {
    // The negated comparison is also true for NaN, which a plain "greater than" would let through.
    // The nested call caused by the text change finds the text empty and goes on to the fitting,
    // so this does not repeat.
    x->edValue->setText(QString());  // fits the edit anew through its text change
    return;
  }
  const int n = iEditWidthNeedF(x);
  // Below one and a half times the needed width the slider goes under the edit: a need of 160
  // gives a limit of 241.
  if (auto* t = dynamic_cast<TfrKqEditNumTbr*>(x)) t->SetAlignBottomWidth(n * 3 / 2 + 1);
  // Most keystrokes leave the width as it is; returning here spares the layout of the whole
  // column.
  if (x->minimumWidth() == n) return;
  x->setMinimumWidth(n);
  ScrollWidthFitP(pnlScroll);
}

void TfrLasGL3dControl::FrameEnter() {
  xLasViewHostF().InfoP(sTr("Schrittweite für numerische Eingaben: Shift=/10 | Shift+Strg=/100 | Strg=*10"), ltInfo, 0);
}

// Serves the widgets on which BuildP and InitP installed it. The double click is consumed, so the
// edit box does not also select a word. The resize events are passed on, as the widgets still have
// to handle them.
bool TfrLasGL3dControl::eventFilter(QObject* xObj, QEvent* e) {
  if (e->type() == QEvent::MouseButtonDblClick &&
      (xObj == xFrCamScaleZ || xObj == xFrCamScaleZ->edValue || xObj == xFrCamScaleZ->lbValue)) {
    xFrCamScaleZ->SetValueNum(1);
    return true;
  }
  if (e->type() == QEvent::Resize && xObj == pnlRangeSelDetailTop) RangeSelToolPlaceP();
  if (e->type() == QEvent::Resize && xObj == pnlPickInfoMain) PickInfoLayoutP();
  return QWidget::eventFilter(xObj, e);
}
