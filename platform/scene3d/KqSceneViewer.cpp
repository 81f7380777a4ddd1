/*
 * Shows a scene through a camera in a widget, using an inner OpenGL surface where the platform
 * offers one and a plain background fill elsewhere. Setters store their value and schedule a
 * repaint, which the surface's paintGL hands to the renderer. The renderer's buffers belong to the
 * surface's context, so they are released whenever that context goes. Picking and coordinate
 * conversion use the viewer's size in widget units.
 */
#include "KqSceneViewer.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QPainter>
#include <QVBoxLayout>

#include "KqScene.h"
#include "KqSceneRenderer.h"

// The OpenGL surface inside the viewer; the viewer gets its input.
class TKqGLSurface : public QOpenGLWidget {
 public:
  explicit TKqGLSurface(TKqSceneViewer* xViewer) : QOpenGLWidget(xViewer), xViewer(xViewer) {
    setFormat(TKqSceneRenderer::xFormatF());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
  }
  ~TKqGLSurface() override {
    // The base class destroys the context after this object is gone.
    disconnect(xContextGoes);
    // Must run here, while xRenderer still exists.
    ContextGoesP();
  }

 protected:
  void initializeGL() override {
    // A widget moved to another window gets a new context: the old one's
    // buffers go with it, the nodes fill the new one at the next frame.
    disconnect(xContextGoes);
    xContextGoes = connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &TKqGLSurface::ContextGoesP);
    fReady = xRenderer.fInitF();
  }

  void paintGL() override {
    const QColor& b = xViewer->xBackground;
    const TKqColor4f bg{float(b.redF()), float(b.greenF()), float(b.blueF()), float(b.alphaF())};
    // Without a usable context, scene or camera only the background appears, and AfterRender isn't
    // emitted.
    if (!fReady || !xViewer->xScene || !xViewer->xCamera) {
      QOpenGLFunctions* g = context()->functions();
      g->glClearColor(bg.r, bg.g, bg.b, bg.a);
      g->glClear(GL_COLOR_BUFFER_BIT);
      return;
    }
    const qreal dpr = devicePixelRatioF();
    // The camera counts widget units and the framebuffer device pixels: a width of 400 at ratio
    // 1.5 passes 400 and 600.
    xRenderer.RenderP(*xViewer->xScene, *xViewer->xCamera, width(), height(), int(width() * dpr),
                      int(height() * dpr), bg);
    emit xViewer->AfterRender();
  }

 private:
  void ContextGoesP() {
    // There is no context if the surface was never initialised, and then nothing to free.
    if (!context()) return;
    makeCurrent();
    xRenderer.ReleaseP();
    doneCurrent();
  }

  TKqSceneViewer* xViewer;
  TKqSceneRenderer xRenderer;
  QMetaObject::Connection xContextGoes;
  bool fReady = false;
};

// Tested once by creating a real context, then remembered for the whole run, so the application
// object must exist before the first call.
bool TKqSceneViewer::fOpenGLAvailableF() {
  static const bool fAvailable = [] {
    const QString p = QGuiApplication::platformName();
    if (p == "offscreen" || p == "minimal") return false;
    QOpenGLContext c;
    c.setFormat(TKqSceneRenderer::xFormatF());
    if (!c.create()) return false;
    QOffscreenSurface s;
    s.setFormat(c.format());
    s.create();
    if (!s.isValid() || !c.makeCurrent(&s)) return false;
    const auto v = c.format().version();
    c.doneCurrent();
    // Pairs compare the major number first: 3.0 passes, 2.0 doesn't.
    return v >= qMakePair(2, 1);
  }();
  return fAvailable;
}

TKqSceneViewer::TKqSceneViewer(QWidget* xParent) : QWidget(xParent) {
  setFocusPolicy(Qt::StrongFocus);
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  if (fOpenGLAvailableF()) {
    xSurface = new TKqGLSurface(this);
    l->addWidget(xSurface);
  }
}

// The surface is a child widget, deleted by QWidget after this class's members are gone, so its
// destructor must not use xViewer.
TKqSceneViewer::~TKqSceneViewer() = default;

// Null is allowed; the next frame then shows the background alone.
void TKqSceneViewer::SceneSetP(TKqScene* x) {
  xScene = x;
  Invalidate();
}

void TKqSceneViewer::CameraSetP(TKqCamera* x) {
  xCamera = x;
  Invalidate();
}

void TKqSceneViewer::BackgroundColorSetP(const QColor& c) {
  xBackground = c;
  Invalidate();
}

void TKqSceneViewer::Invalidate() {
  if (xSurface)
    xSurface->update();
  else
    update();
}

QImage TKqSceneViewer::xSnapshotF() { return xSurface ? xSurface->grabFramebuffer() : grab().toImage(); }

void TKqSceneViewer::paintEvent(QPaintEvent*) {
  // The surface fills the whole viewer and paints the background itself.
  if (xSurface) return;
  QPainter(this).fillRect(rect(), xBackground);
}

TKqVec3d TKqSceneViewer::xScreenToWorldF(double x, double y) const {
  return xCamera ? xCamera->xScreenToWorldF(x, y, width(), height()) : TKqVec3d{};
}

TKqSceneObject* TKqSceneViewer::xPickObjectF(double x, double y) const {
  // The leading :: reaches the free function, which this method's own name hides. Without a scene
  // or camera nothing is picked.
  return xCamera && xScene ? ::xPickObjectF(*xScene, *xCamera, x, y, width(), height()) : nullptr;
}

TKqVec3d TKqSceneViewer::xScreenDeltaToVectorF(double dx, double dy, double dRatio) const {
  return xCamera ? xCamera->xScreenDeltaToVectorF(dx, dy, dRatio) : TKqVec3d{};
}
