// The 3D control panel, as far as the view and its layers use it: view lock,
// centring, pick info, range selection switches, the camera read-out and its
// ranges, and the view actions of the popup menu.
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QWidget>

class QAction;
class QCheckBox;
class QLabel;
class TfrLasGL3dView;
class TLasViewFileLas;

class TfrLasGL3dControl : public QWidget {
  Q_OBJECT
 public:
  explicit TfrLasGL3dControl(TfrLasGL3dView* xViewIn);

  // The camera position edit's range (-d .. d in iSteps steps).
  void RangeEqualSetP(double dMin, double dMax, int iSteps);
  // Shows the camera's values.
  void ControlUpdateCamP();
  // The near points of a layer in the pick hint.
  void PosInfoPntAssignP(TLasViewFileLas* x);
  // Grows (+1) or shrinks (-1) the pick radius.
  void PickRadiusStepP(int iDir);

  QAction* acViewLock;
  QAction* acRangeSelSizeLock;
  QAction* acScreenShot;
  QAction* acViewReset;
  QAction* acViewTop;
  QAction* acViewFront;
  QCheckBox* cbxViewCentered;
  QCheckBox* cbxPickInfo;
  QCheckBox* cbxRangeSelViewOnly;
  QLabel* lbPickInfoHint;
  QLabel* lbCam;
  double dPosRangeMin = 0, dPosRangeMax = 0, dDepthOfViewMax = 0;
  int iPosRangeSteps = 0;
  double dPickInfoRadius = 1;

 private:
  TfrLasGL3dView* xView;
};
