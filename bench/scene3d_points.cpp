// One frame of 1M and 5M points in blocks of 100,000, each block a points
// node below a data cube, drawn by the scene renderer; against one bare
// vertex-buffer draw of the same points with the same matrices, alternating
// in the same run. Draws into an off-screen framebuffer of 1280 x 800 and
// waits for each frame to finish.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_2_1>
#include <QOpenGLVersionFunctionsFactory>
#include <chrono>
#include <memory>
#include <random>

#include "KqScene3d.h"
#include "KqSceneRenderer.h"

namespace {

constexpr int kW = 1280, kH = 800, kBlock = 100000;

struct TGl {
  QOffscreenSurface xSurface;
  QOpenGLContext xContext;
  std::unique_ptr<QOpenGLFramebufferObject> xFbo;
  QOpenGLFunctions_2_1* f = nullptr;

  TGl() {
    xContext.setFormat(TKqSceneRenderer::xFormatF());
    if (!xContext.create()) throw std::runtime_error("no OpenGL context");
    xSurface.setFormat(xContext.format());
    xSurface.create();
    if (!xContext.makeCurrent(&xSurface)) throw std::runtime_error("context not current");
    f = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_2_1>(&xContext);
    f->initializeOpenGLFunctions();
    xFbo = std::make_unique<QOpenGLFramebufferObject>(kW, kH, QOpenGLFramebufferObject::Depth);
    xFbo->bind();
  }
};

TGl& xGlF() {
  static int iArgc = 1;
  static char sArg0[] = "scene3d_bench";
  static char* asArgv[] = {sArg0, nullptr};
  static QGuiApplication xApp(iArgc, asArgv);
  static TGl xGl;
  return xGl;
}

// A cloud of n points in blocks, seen from above-front by an orthogonal camera.
struct TCloud {
  TKqScene xScene;
  TKqDummyCube* cubeData = new TKqDummyCube(xScene.xObjectsF());
  TKqDummyCube* cubeCam = new TKqDummyCube(xScene.xObjectsF());
  TKqCamera* cam = new TKqCamera(cubeCam);
  std::vector<TKqVec3f> axPos;
  std::vector<TKqRgba8> axColor;

  explicit TCloud(int n) {
    std::mt19937 rnd(7);
    std::uniform_real_distribution<float> xy(-50, 50), z(-5, 5);
    for (int i = 0; i < n; ++i) {
      axPos.push_back({xy(rnd), xy(rnd), z(rnd)});
      const auto c = std::uint32_t(rnd());
      axColor.push_back({std::uint8_t(c), std::uint8_t(c >> 8), std::uint8_t(c >> 16), 255});
    }
    for (int i = 0; i < n; i += kBlock) {
      auto* p = new TKqPoints(cubeData);
      const int e = std::min(n, i + kBlock);
      p->PositionsSetP({axPos.begin() + i, axPos.begin() + e});
      p->ColorsSetP({axColor.begin() + i, axColor.begin() + e});
    }
    cam->DirectionSetP({0, 1, 0});
    cam->UpSetP({0, 0, 1});
    cam->TargetSetP(cubeCam);
    cam->PositionSetP({-400, -800, 800});
    cam->dFocalLength = 5;
    cam->dSceneScale = kW / (5.0 * 100) * 0.02;
    cam->dDepthOfView = 10000;
  }
};

// A bare draw: one pair of vertex buffers with all the points, the same
// matrices, one draw call.
struct TBare {
  QOpenGLFunctions_2_1* f;
  const TCloud& c;
  GLuint b[2] = {0, 0};

  TBare(QOpenGLFunctions_2_1* f, const TCloud& c) : f(f), c(c) {
    f->glGenBuffers(2, b);
    f->glBindBuffer(GL_ARRAY_BUFFER, b[0]);
    f->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(c.axPos.size() * sizeof(TKqVec3f)), c.axPos.data(),
                    GL_STATIC_DRAW);
    f->glBindBuffer(GL_ARRAY_BUFFER, b[1]);
    f->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(c.axColor.size() * 4), c.axColor.data(), GL_STATIC_DRAW);
  }
  ~TBare() { f->glDeleteBuffers(2, b); }

  void DrawP() {
    f->glViewport(0, 0, kW, kH);
    f->glClearColor(0, 0, 0, 1);
    f->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    f->glEnable(GL_DEPTH_TEST);
    f->glMatrixMode(GL_PROJECTION);
    f->glLoadMatrixd(c.cam->xProjectionMatrixF(kW, kH).m.data());
    f->glMatrixMode(GL_MODELVIEW);
    f->glLoadMatrixd(c.cam->xViewMatrixF().m.data());
    f->glBindBuffer(GL_ARRAY_BUFFER, b[0]);
    f->glVertexPointer(3, GL_FLOAT, 0, nullptr);
    f->glEnableClientState(GL_VERTEX_ARRAY);
    f->glBindBuffer(GL_ARRAY_BUFFER, b[1]);
    f->glColorPointer(4, GL_UNSIGNED_BYTE, 0, nullptr);
    f->glEnableClientState(GL_COLOR_ARRAY);
    f->glDrawArrays(GL_POINTS, 0, GLsizei(c.axPos.size()));
    f->glDisableClientState(GL_VERTEX_ARRAY);
    f->glDisableClientState(GL_COLOR_ARRAY);
    f->glFinish();
  }
};

// Each iteration draws the frame through the scene and bare, one after the
// other, so that both see the same load of the machine; the counters give
// the mean time of each and their ratio.
void BM_SceneVsBare(benchmark::State& state) {
  TGl& gl = xGlF();
  TCloud c(int(state.range(0)));
  TKqSceneRenderer r;
  r.fInitF();
  TBare bare(gl.f, c);
  auto scene = [&] {
    r.RenderP(c.xScene, *c.cam, kW, kH, kW, kH, {0, 0, 0, 1});
    gl.f->glFinish();
  };
  scene();  // uploads
  bare.DrawP();
  double dScene = 0, dBare = 0;
  using TClock = std::chrono::steady_clock;
  for (auto _ : state) {
    const auto t0 = TClock::now();
    scene();
    const auto t1 = TClock::now();
    bare.DrawP();
    const auto t2 = TClock::now();
    dScene += std::chrono::duration<double>(t1 - t0).count();
    dBare += std::chrono::duration<double>(t2 - t1).count();
  }
  r.ReleaseP();
  const double n = double(state.iterations());
  state.counters["scene_ms"] = dScene / n * 1e3;
  state.counters["bare_ms"] = dBare / n * 1e3;
  state.counters["scene_per_bare"] = dScene / dBare;
}

}  // namespace

BENCHMARK(BM_SceneVsBare)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5)->Repetitions(5);
BENCHMARK(BM_SceneVsBare)->Arg(5000000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4)->Repetitions(5);
BENCHMARK_MAIN();
