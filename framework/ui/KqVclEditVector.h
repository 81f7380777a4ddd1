// Three number edits for one 3D vector; a pasted "x y z" text fills all three.
#pragma once

#include <array>
#include <functional>

#include "KqVclFr.h"

class QLabel;
class QPushButton;
class TfrKqEditNum;

// Doubles: a coordinate of a projected system (millions of metres) keeps its
// centimetres, which a float does not.
using TAffineVector = std::array<double, 3>;
using TOnChangeCoordinates = std::function<void(QObject* Sender, TAffineVector& xCoord)>;
enum TEditVectorType : quint8 { evtNormal, evtUser };

class TfrKqEditVector : public TfrKq {
  Q_OBJECT
 public:
  explicit TfrKqEditVector(QObject* AOwner);
  using TfrKq::InitP;
  // evtNormal: a unit vector (5 decimals, range -1 .. 1, step 0.01).
  void InitP(TEditVectorType eEvt, int iDecimals, double dUserMin, double dUserMax, double dUserStep);
  const TAffineVector& ValueCoordinates() const { return FGLCoordinates3; }
  void SetValueCoordinates(const TAffineVector& x);
  QString Caption() const;
  void SetCaption(const QString& s);
  void RangeEqualSetP(double dMin, double dMax, int iBorderPerCent);
  void RangeSetP(const std::array<double, 3>& xVMin, const std::array<double, 3>& xVMax, int iBorderPerCent);
  TOnChangeCoordinates OnChangeCoordinates;

  QWidget* shTop;
  QWidget* pnlCaption;
  QLabel* lbCaption;
  QPushButton* xbtnCenter;
  TfrKqEditNum *frX, *frY, *frZ;

 private:
  void AxisChangeP();
  void PasteSplitP(QObject* xSender, QString& sText);
  bool fInChange = false;
  TAffineVector FGLCoordinates3{0, 0, 0};
};
