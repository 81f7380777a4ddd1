// Draws a scene through a camera with OpenGL 2.1 (compatibility profile,
// fixed-function pipeline, vertex buffer objects; no immediate mode).
//
// Every node's geometry goes into vertex buffers of its own, rebuilt only
// when the node's geometry changes; a points node keeps a position buffer
// and a colour buffer, so a new colour list uploads the colours alone. The
// renderer owns these buffers for the context it was set up in: ReleaseP
// before that context goes, InitP in a new one; the nodes keep their data,
// so the next frame fills the new context again.
#pragma once

#include <QOpenGLFunctions_2_1>
#include <cstdint>
#include <unordered_map>

#include "KqSceneCamera.h"
#include "KqSceneFrame.h"

class TKqSceneRenderer {
 public:
  // The surface format the renderer needs: 2.1 compatibility, 24-bit depth.
  static QSurfaceFormat xFormatF();

  // With the context current: resolves the OpenGL functions.
  bool fInitF();
  // Draws one frame into the current framebuffer. The viewer is iWidth x
  // iHeight pixels as the camera's extent counts them; the framebuffer may
  // have more device pixels.
  void RenderP(TKqScene& xScene, const TKqCamera& xCam, int iWidth, int iHeight, int iFbWidth, int iFbHeight,
               const TKqColor4f& xBackground);
  // With the context current: frees every buffer and texture.
  void ReleaseP();
  // Buffers and textures held, for tests.
  size_t iResourceCountF() const { return axRes.size(); }

 private:
  struct TRes {
    GLuint aiBuf[4] = {0, 0, 0, 0};  // positions, normals or colours, colours, texture coordinates
    GLuint iTex = 0;
    std::uint64_t iGeom = 0, iColor = 0, iImage = 0;
    GLsizei iCount = 0;      // vertices
    size_t iColorCount = 0;  // colours in the colour buffer
    int ePrimitive = 0;
  };

  void ItemDrawP(const TKqDrawItem& it, const TKqMat4d& xView, const TKqFrame& f, bool fLit);
  void MeshDrawP(const TKqSceneObject* x, TRes& r, bool fLit);
  void PointsDrawP(const class TKqPoints* x, TRes& r);
  void MaterialApplyP(const TKqMaterial& m, bool fLit);
  void BufferP(GLuint& iBuf, const void* p, size_t iBytes);
  void ResFreeP(TRes& r);

  QOpenGLFunctions_2_1* f = nullptr;
  std::unordered_map<std::uint64_t, TRes> axRes;
};
