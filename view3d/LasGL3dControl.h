// The control panel of the 3D view: view switches, the camera and its four
// number edits, the selected layer's position and the position text, the
// cut tool bar and its plane settings, the range-selection box, the pick
// panel with its near-point list, and the clipboard actions. Its whole
// adjustable state is one record (LasGL3dData) that stored views keep.
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QWidget>
#include <array>
#include <functional>
#include <utility>
#include <vector>

#include "KqRes.h"
#include "LasGL3dControlData.h"

class QAction;
class QActionGroup;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QTimer;
class QToolBar;
class QToolButton;
class TfrKqEditNum;
class TfrKqEditNumTbr;
class TfrKqEditVector;
class TfrLasGL3dView;
class TLasViewFileLas;
struct TLasPnt;

class TfrLasGL3dControl : public QWidget, public ILasUserMode {
  Q_OBJECT
 public:
  explicit TfrLasGL3dControl(TfrLasGL3dView* xViewIn);
  ~TfrLasGL3dControl() override;
  // Binds the controls to the view; runs once the view holds the panel.
  void InitP();

  void UserModeChangeP(TLasUserMode eLum, bool fExpert) override;
  // The camera position edit's range (-d .. d in iSteps steps).
  void RangeEqualSetP(double dMin, double dMax, int iSteps);
  void CamPosRangeP(const TKqVec3d& xCamPos);
  // Shows the camera's values.
  void ControlUpdateCamP();
  // The selected layer's position edit, its range and the position text.
  void PosInfoUpdateP();
  // The near points of the selected layer in the list, or the list hidden.
  void PosInfoPntAssignP(TLasViewFileLas* x);
  void PosInfoPntUnassignP();
  TLasGL3dControlData LasGL3dData() const;
  void SetLasGL3dData(const TLasGL3dControlData& x);
  // The cut axis vpX .. vpZ, or vpW when the cut is off.
  TVectorPart eCutDirectionF() const;
  // The left of the range tool bar in its panel: right-aligned, kept within 20 .. 99.
  static int iRangeSelToolLeftF(int iPanelWidth, int iToolWidth);
  // The column width of the near-point list for iDigits digits in a panel that wide.
  // The near-point list's three texts of item i (empty without that point).
  QStringList asPickInfoItemF(int i) const;

  QAction *acViewLock, *acViewReset, *acViewTop, *acViewFront, *acViewSide, *acScreenShot;
  QAction *acLayoutToClipboard, *acPosInfoDetail;
  QAction *acCutOff, *acCutX, *acCutY, *acCutZ;
  QAction *acRangeSelViewRefesh, *acRangeSelViewFrontal, *acRangeSelSizeLock, *acRangeSelVisible;
  QAction *acPointCopyCoord, *acPointCopyFull, *acPointCenter, *mniPosToClip;
  QActionGroup* xCutGroup;
  QToolBar *tbrMainTop, *tbrCut, *tbrRangeSel;
  QCheckBox *cbxBoundingBox, *cbxDataGrid, *cbxShowAxis, *cbxRotate, *cbxViewCentered;
  QWidget *pnlExpert, *pnlCamera, *pnlPosInfo;
  QWidget* pnlScroll = nullptr;  // the scrolled column above the pick panel, the pick list at its foot
  TfrKqEditVector *frEditCamPos, *frEditVPos, *frEditRangeSelDim;
  TfrKqEditNumTbr *xFrCamSceneScale = nullptr, *xFrCamFocalLength = nullptr, *xFrCamDephtOfView = nullptr,
                  *xFrCamScaleZ = nullptr;
  QPlainTextEdit* mmoPosInfo;
  QToolButton* btnPosInfoDetail;
  QWidget *pnlCutOuter, *pnlCutTop, *pnlCutDetail;
  QCheckBox* cbxCutTestPlane;
  TfrKqEditNumTbr *frCutPitchAngle, *frCutTurnAngle, *frCutWidth;
  QCheckBox *cbxRangeSel, *cbxRangeSelViewOnly;
  QWidget *pnlRangeSelTop, *pnlRangeSelDetail, *pnlRangeSelDetailTop;
  QWidget *pnlPickInfo, *pnlPickInfoTop, *pnlPickInfoLimit, *pnlPickInfoMain;
  QCheckBox *cbxPickInfo, *cbxPickX, *cbxPickY, *cbxPickZ;
  QLineEdit *edInfoTop, *edInfoDist;
  QLabel *lbPickInfoHint, *lbInfoRadiusT, *lbInfoRadius, *lbInfoDist;
  QListWidget* xclPickInfo;
  QMenu *ppm, *ppmRangeSel, *ppmPos, *ppmPickInfo;
  QTimer* tmInit;

  bool fInUpd = false;
  bool fCutInitDone = false;
  std::array<int, 2> aiWidth{{300, 0}};  // lumSimple, lumExpert (0: not yet known)
  std::array<int, 3> aiPickInfoColWidth{{60, 60, 60}};  // the pick list's x, y and z columns
  double dPosRangeMin = 0, dPosRangeMax = 0, dDepthOfViewMax = 0;
  int iPosRangeSteps = 0;
  std::pair<double, double> xCamPosRange{0, 0};  // what the camera field's range was last set to

  // Handlers, public for the view and the tests.
  void CutAxisSetP(TVectorPart e);
  void CutDetailHideP();
  void RangeSelSizeLockImageP();
  void cbxRangeSelClick();
  void cbxPickInfoClick();
  void cbxPickAxisClick(QCheckBox* xSender);
  void RangeSelVisibleSetP(bool f);
  void acRangeSelViewFrontalExecute();
  void acPosInfoDetailExecute();
  void PickInfoLayoutP();
  void RangeSelToolPlaceP();
  // The status text of entering the panel: how the number edits step.
  void FrameEnter();
  // The number edits of the panel, and the width one needs for its caption and value.
  std::vector<TfrKqEditNum*> axEditsF() const;
  static int iEditWidthNeedF(const TfrKqEditNum* x);
  void EditFitP(TfrKqEditNum* x);

 protected:
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* xObj, QEvent* e) override;

 private:
  void BuildP();
  void CamChangeP(QObject* xSender);
  // A change by the user of what the project stores: xDo runs, the project is
  // marked changed; nothing while the panel shows the view's values.
  void StoredChangedP(const std::function<void()>& xDo);
  // The active near point of the selected LAS layer with its layer.
  void PointDoP(const std::function<void(TLasViewFileLas*, const TLasPnt&)>& proc);
  TfrLasGL3dView* xView;
  TLasUserMode eLumNow = lumSimple;
};
