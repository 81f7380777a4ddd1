// The viewer widget: draws a scene through a camera, and converts viewer
// pixels to scene coordinates and picked nodes.
//
// The drawing surface exists only where an OpenGL context can be made (not
// on the offscreen platform, where the OpenGL widget of this Qt version
// fails); elsewhere the viewer is a plain area of the background colour and
// everything but the drawing works. Mouse, wheel and key events arrive at
// the viewer itself in both cases; it takes the focus by click and tab.
#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include "KqSceneCamera.h"

class TKqScene;
class TKqGLSurface;

class TKqSceneViewer : public QWidget {
  Q_OBJECT
 public:
  explicit TKqSceneViewer(QWidget* xParent = nullptr);
  ~TKqSceneViewer() override;

  // An OpenGL context of the renderer's format can be made here (checked once).
  static bool fOpenGLAvailableF();
  bool fDrawsF() const { return xSurface != nullptr; }

  // Scene and camera are not owned: unset them before they go.
  TKqScene* xSceneF() const { return xScene; }
  void SceneSetP(TKqScene* x);
  TKqCamera* xCameraF() const { return xCamera; }
  void CameraSetP(TKqCamera* x);
  const QColor& xBackgroundColorF() const { return xBackground; }
  void BackgroundColorSetP(const QColor& c);

  // Asks for a repaint.
  void Invalidate();
  // The viewer's picture, drawn now (the widget's look without OpenGL).
  QImage xSnapshotF();

  // Camera conversions for this viewer's size (see TKqCamera).
  TKqVec3d xScreenToWorldF(double x, double y) const;
  TKqSceneObject* xPickObjectF(double x, double y) const;
  TKqVec3d xScreenDeltaToVectorF(double dx, double dy, double dRatio) const;

 signals:
  // After every drawn frame.
  void AfterRender();

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  friend class TKqGLSurface;
  TKqScene* xScene = nullptr;
  TKqCamera* xCamera = nullptr;
  QColor xBackground = Qt::black;
  TKqGLSurface* xSurface = nullptr;
};
