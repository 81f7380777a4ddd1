/*
 * Draws a prepared frame with fixed-function OpenGL 2.1. RenderP has the frame worked out, sets
 * camera, lights and clip planes, draws the items in order and then frees the buffers of deleted
 * nodes. Buffers and textures are kept per node number in axRes and refilled only when the node's
 * version counters differ from the stored ones. fInitF must have succeeded first, and drawing and
 * releasing need the same context to be current.
 */
#include "KqSceneRenderer.h"

#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLVersionFunctionsFactory>
#include <algorithm>

#include "KqSceneLight.h"
#include "KqScenePoints.h"
#include "KqSceneShapes.h"

namespace {

void ColorF(const TKqColor4f& c, float out[4]) {
  out[0] = c.r;
  out[1] = c.g;
  out[2] = c.b;
  out[3] = c.a;
}

GLenum ePrimitiveF(TKqPrimitive e) {
  return e == kpLines ? GL_LINES : e == kpLineStrip ? GL_LINE_STRIP : GL_TRIANGLES;
}

}  // namespace

QSurfaceFormat TKqSceneRenderer::xFormatF() {
  QSurfaceFormat fmt;
  fmt.setRenderableType(QSurfaceFormat::OpenGL);
  fmt.setVersion(2, 1);
  // The matrix stack, lights and client arrays used below belong to the compatibility profile.
  fmt.setProfile(QSurfaceFormat::CompatibilityProfile);
  fmt.setDepthBufferSize(24);
  fmt.setAlphaBufferSize(8);
  return fmt;
}

bool TKqSceneRenderer::fInitF() {
  QOpenGLContext* c = QOpenGLContext::currentContext();
  // Without a current context f stays null, and RenderP then returns without drawing.
  f = c ? QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_2_1>(c) : nullptr;
  return f && f->initializeOpenGLFunctions();
}

void TKqSceneRenderer::BufferP(GLuint& iBuf, const void* p, size_t iBytes) {
  // The buffer name is made once and kept; glBufferData replaces its whole contents, so the size
  // may change from call to call.
  if (!iBuf) f->glGenBuffers(1, &iBuf);
  f->glBindBuffer(GL_ARRAY_BUFFER, iBuf);
  f->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(iBytes), p, GL_STATIC_DRAW);
}

void TKqSceneRenderer::ResFreeP(TRes& r) {
  for (GLuint& b : r.aiBuf)
    if (b) f->glDeleteBuffers(1, &b);
  if (r.iTex) f->glDeleteTextures(1, &r.iTex);
  // Clearing the names keeps them from being freed twice or drawn from again.
  r = TRes{};
}

void TKqSceneRenderer::ReleaseP() {
  // The names belong to the context, which must still be current here; without functions there is
  // only the list to empty.
  if (f)
    for (auto& [id, r] : axRes) ResFreeP(r);
  axRes.clear();
}

void TKqSceneRenderer::RenderP(TKqScene& xScene, const TKqCamera& xCam, int iWidth, int iHeight, int iFbWidth,
                               int iFbHeight, const TKqColor4f& xBackground) {
  if (!f) return;
  // Comes first because the handlers may change the scene; the camera's matrices are read only
  // afterwards.
  const TKqFrame fr = xFramePrepareF(xScene);

  // The viewport takes the framebuffer's size, the projection iWidth and iHeight; the two can
  // differ on screens with scaled pixels.
  f->glViewport(0, 0, iFbWidth, iFbHeight);
  f->glClearColor(xBackground.r, xBackground.g, xBackground.b, xBackground.a);
  // glClear leaves the depth buffer alone while depth writing is off.
  f->glDepthMask(GL_TRUE);
  f->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  f->glMatrixMode(GL_PROJECTION);
  f->glLoadMatrixd(xCam.xProjectionMatrixF(iWidth, iHeight).m.data());
  f->glMatrixMode(GL_MODELVIEW);
  const TKqMat4d xView = xCam.xViewMatrixF();
  f->glLoadMatrixd(xView.m.data());

  // Lights and clip planes are given with the view matrix loaded, so they
  // are stored in eye coordinates.
  int iLights = 0;
  for (const auto& [l, m] : fr.axLights) {
    // OpenGL 2.1 promises at least eight lights. Those not shining take up no slot, and further
    // ones are left out.
    if (!l->fShining || iLights >= 8) continue;
    const GLenum e = GL_LIGHT0 + iLights++;
    // The light sits at its node's origin and points along the node's z axis; the scale is
    // normalised away.
    const TKqVec3d p = m.xPointF({}), d = m.xVectorF({0, 0, 1}).xNormalF();
    const float pos[4] = {float(p.x), float(p.y), float(p.z), 1};
    const float dir[3] = {float(d.x), float(d.y), float(d.z)};
    const float white[4] = {1, 1, 1, 1}, black[4] = {0, 0, 0, 1};
    f->glLightfv(e, GL_POSITION, pos);
    f->glLightfv(e, GL_SPOT_DIRECTION, dir);
    f->glLightfv(e, GL_DIFFUSE, white);
    f->glLightfv(e, GL_SPECULAR, white);
    f->glLightfv(e, GL_AMBIENT, black);
    f->glLightf(e, GL_CONSTANT_ATTENUATION, float(l->dConstantAttenuation));
    // OpenGL accepts 0 to 90 or exactly 180 here: 45 stays 45, 120 becomes 180 (no spot), -5
    // becomes 0.
    f->glLightf(e, GL_SPOT_CUTOFF, l->dSpotCutOff >= 90 ? 180.0f : float(std::max(0.0, l->dSpotCutOff)));
    f->glEnable(e);
  }
  // An earlier frame may have used more lights than this one.
  for (int i = iLights; i < 8; ++i) f->glDisable(GL_LIGHT0 + i);
  // Back faces are lit with the reversed normal and the xBack material.
  f->glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
  for (int i = 0; i < 2; ++i)
    if (fr.afClipOn[i]) {
      const double a[4] = {fr.axClip[i].x, fr.axClip[i].y, fr.axClip[i].z, fr.axClip[i].w};
      f->glClipPlane(GL_CLIP_PLANE0 + i, a);
    }
  // Node scales change the length of normals, which would falsify the lighting.
  f->glEnable(GL_NORMALIZE);

  // Without a light in use, surfaces are drawn unlit in their diffuse colour.
  for (const TKqDrawItem& it : fr.axItems) ItemDrawP(it, xView, fr, iLights > 0);

  // Leave the context as a plain one.
  f->glDisable(GL_CLIP_PLANE0);
  f->glDisable(GL_CLIP_PLANE1);
  f->glDisable(GL_LIGHTING);
  f->glDisable(GL_BLEND);
  f->glDisable(GL_ALPHA_TEST);
  f->glDisable(GL_TEXTURE_2D);
  f->glDisable(GL_CULL_FACE);
  f->glDisable(GL_POINT_SMOOTH);
  f->glDisable(GL_LINE_SMOOTH);
  f->glDepthMask(GL_TRUE);
  f->glLineWidth(1);
  f->glPointSize(1);
  f->glBindBuffer(GL_ARRAY_BUFFER, 0);
  f->glBindTexture(GL_TEXTURE_2D, 0);

  // Buffers of nodes that are gone.
  for (auto it = axRes.begin(); it != axRes.end();)
    if (xScene.fAliveF(it->first)) {
      ++it;
    } else {
      // Freeing needs the current context, so buffers of a deleted node wait for the next render.
      // Numbers are not reused, so a new node cannot take over an old entry.
      ResFreeP(it->second);
      it = axRes.erase(it);
    }
}

// Sets depth, culling and blending either way, so nothing carries over from the item before.
// Callers that need other values must set them after this call.
void TKqSceneRenderer::MaterialApplyP(const TKqMaterial& m, bool fLit) {
  (m.fDepthTest ? f->glEnable(GL_DEPTH_TEST) : f->glDisable(GL_DEPTH_TEST));
  f->glDepthMask(m.fDepthWrite ? GL_TRUE : GL_FALSE);
  if (m.fFaceCulling) {
    f->glEnable(GL_CULL_FACE);
    f->glCullFace(GL_BACK);
  } else {
    f->glDisable(GL_CULL_FACE);
  }
  if (m.eBlending == kbOpaque) {
    f->glDisable(GL_BLEND);
  } else {
    f->glEnable(GL_BLEND);
    f->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
  // Material colours count only while lighting is on.
  if (!fLit) return;
  for (const auto& [side, s] : {std::pair{GLenum(GL_FRONT), &m.xFront}, std::pair{GLenum(GL_BACK), &m.xBack}}) {
    float c[4];
    ColorF(s->xAmbient, c);
    f->glMaterialfv(side, GL_AMBIENT, c);
    ColorF(s->xDiffuse, c);
    f->glMaterialfv(side, GL_DIFFUSE, c);
    ColorF(s->xEmission, c);
    f->glMaterialfv(side, GL_EMISSION, c);
    ColorF(s->xSpecular, c);
    f->glMaterialfv(side, GL_SPECULAR, c);
    // OpenGL accepts a shininess from 0 to 128 only.
    f->glMaterialf(side, GL_SHININESS, std::clamp(s->dShininess, 0.0f, 128.0f));
  }
}

void TKqSceneRenderer::ItemDrawP(const TKqDrawItem& it, const TKqMat4d& xView, const TKqFrame& fr, bool fLit) {
  // View and node matrices are joined in double precision: far scene
  // coordinates cancel against the eye before anything becomes a float.
  f->glLoadMatrixd((xView * it.xMatrix).m.data());
  for (int i = 0; i < 2; ++i)
    (it.fClipped && fr.afClipOn[i] ? f->glEnable(GL_CLIP_PLANE0 + i) : f->glDisable(GL_CLIP_PLANE0 + i));
  // The first draw of a node creates its empty entry here.
  TRes& r = axRes[it.xObj->iIdF()];
  if (const auto* p = dynamic_cast<const TKqPoints*>(it.xObj))
    PointsDrawP(p, r);
  else
    MeshDrawP(it.xObj, r, fLit && it.xObj->eDrawKindF() == kdkSurface);
}

void TKqSceneRenderer::MeshDrawP(const TKqSceneObject* x, TRes& r, bool fLit) {
  const auto* xPlane = dynamic_cast<const TKqPlane*>(x);
  // The mesh is built only when the geometry version has moved; afterwards the buffers and the
  // counts in r are enough to draw it.
  if (r.iGeom != x->iGeomVersionF()) {
    TKqMesh m;
    x->MeshBuildP(m);
    r.iGeom = x->iGeomVersionF();
    r.iCount = GLsizei(m.axPos.size());
    r.ePrimitive = m.ePrimitive;
    BufferP(r.aiBuf[0], m.axPos.data(), m.axPos.size() * sizeof(TKqVec3f));
    BufferP(r.aiBuf[1], m.axNormal.data(), m.axNormal.size() * sizeof(TKqVec3f));
    BufferP(r.aiBuf[2], m.axColor.data(), m.axColor.size() * sizeof(TKqRgba8));
    BufferP(r.aiBuf[3], m.adUv.data(), m.adUv.size() * sizeof(float));
    r.iColorCount = m.axColor.size();
  }
  // The version is already stored, so an empty mesh is not built again each frame.
  if (r.iCount == 0) return;
  const bool fSurface = x->eDrawKindF() == kdkSurface;
  MaterialApplyP(x->xMaterial, fLit);
  f->glDisable(GL_ALPHA_TEST);
  f->glDisable(GL_POINT_SMOOTH);

  const auto* xLines = dynamic_cast<const TKqLines*>(x);
  if (!fSurface) {
    f->glDisable(GL_LIGHTING);
    // Must follow MaterialApplyP, which may have switched culling on.
    f->glDisable(GL_CULL_FACE);
    f->glLineWidth(xLines ? float(std::max(1.0, xLines->dLineWidth)) : 1.0f);
    if (xLines && xLines->fAntialiased) {
      f->glEnable(GL_LINE_SMOOTH);
      // Line smoothing puts the edge coverage into alpha, so it needs blending even when the
      // material is opaque.
      f->glEnable(GL_BLEND);
      f->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
      f->glDisable(GL_LINE_SMOOTH);
    }
    // The colour for lines without a colour per vertex; an enabled colour array takes its place.
    if (xLines) f->glColor4f(xLines->xLineColor.r, xLines->xLineColor.g, xLines->xLineColor.b, xLines->xLineColor.a);
  } else if (fLit) {
    f->glEnable(GL_LIGHTING);
  } else {
    // Without a shining light a surface shows its diffuse colour.
    f->glDisable(GL_LIGHTING);
    const TKqColor4f& c = x->xMaterial.xFront.xDiffuse;
    f->glColor4f(c.r, c.g, c.b, c.a);
  }

  f->glBindBuffer(GL_ARRAY_BUFFER, r.aiBuf[0]);
  f->glVertexPointer(3, GL_FLOAT, 0, nullptr);
  f->glEnableClientState(GL_VERTEX_ARRAY);
  const bool fNormals = fSurface && fLit;
  if (fNormals) {
    f->glBindBuffer(GL_ARRAY_BUFFER, r.aiBuf[1]);
    f->glNormalPointer(GL_FLOAT, 0, nullptr);
    f->glEnableClientState(GL_NORMAL_ARRAY);
  }
  // The colour array is used only when it has one entry per vertex; a shorter one would be read
  // past its end.
  const bool fColors = r.iColorCount == size_t(r.iCount);
  if (fColors) {
    f->glBindBuffer(GL_ARRAY_BUFFER, r.aiBuf[2]);
    f->glColorPointer(4, GL_UNSIGNED_BYTE, 0, nullptr);
    f->glEnableClientState(GL_COLOR_ARRAY);
  }
  bool fTexture = false;
  if (xPlane && xPlane->fTextureEnabled && !xPlane->xImageF().isNull()) {
    // The image is uploaded again only when its version changes.
    if (!r.iTex || r.iImage != xPlane->iImageVersionF()) {
      GLint iMax = 2048;
      f->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &iMax);
      QImage img = xPlane->xImageF();
      // Example: with a limit of 4096 an image of 8192 x 2048 shrinks to 4096 x 1024.
      if (img.width() > iMax || img.height() > iMax) img = img.scaled(iMax, iMax, Qt::KeepAspectRatio);
      // This format's byte order is what GL_RGBA with GL_UNSIGNED_BYTE reads, and its four-byte
      // pixels fit the row alignment of 4.
      img = img.convertToFormat(QImage::Format_RGBA8888);
      if (!r.iTex) f->glGenTextures(1, &r.iTex);
      f->glBindTexture(GL_TEXTURE_2D, r.iTex);
      f->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
      // The default filter wants mipmaps; none are made here, and the texture would count as
      // incomplete.
      f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      f->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      f->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, img.width(), img.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                      img.constBits());
      r.iImage = xPlane->iImageVersionF();
    }
    f->glBindTexture(GL_TEXTURE_2D, r.iTex);
    f->glEnable(GL_TEXTURE_2D);
    // The image's colours replace the lit or plain colour, so light does not change a textured
    // plane.
    f->glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    f->glBindBuffer(GL_ARRAY_BUFFER, r.aiBuf[3]);
    f->glTexCoordPointer(2, GL_FLOAT, 0, nullptr);
    f->glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    fTexture = true;
  }

  f->glDrawArrays(ePrimitiveF(TKqPrimitive(r.ePrimitive)), 0, r.iCount);

  // An array left enabled would be read for the next node too, with the wrong data or too few
  // entries.
  f->glDisableClientState(GL_VERTEX_ARRAY);
  if (fNormals) f->glDisableClientState(GL_NORMAL_ARRAY);
  if (fColors) f->glDisableClientState(GL_COLOR_ARRAY);
  if (fTexture) {
    f->glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    f->glDisable(GL_TEXTURE_2D);
  }
}

// Tracks positions and colours by separate versions, so recolouring a cloud sends four bytes per
// point and leaves the twelve of its position alone.
void TKqSceneRenderer::PointsDrawP(const TKqPoints* x, TRes& r) {
  const auto& pos = x->xPositionsF();
  const auto& col = x->xColorsF();
  const bool fNewPositions = r.iGeom != x->iGeomVersionF();
  if (fNewPositions) {
    BufferP(r.aiBuf[0], pos.data(), pos.size() * sizeof(TKqVec3f));
    r.iGeom = x->iGeomVersionF();
  }
  // A list of one colour needs no buffer; it is set as the current colour further down.
  if (col.size() > 1 && (fNewPositions || r.iColor != x->iColorVersionF())) {
    // The same number of colours goes into the buffer in place.
    if (r.aiBuf[1] && r.iColorCount == col.size()) {
      f->glBindBuffer(GL_ARRAY_BUFFER, r.aiBuf[1]);
      f->glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(col.size() * sizeof(TKqRgba8)), col.data());
    } else {
      BufferP(r.aiBuf[1], col.data(), col.size() * sizeof(TKqRgba8));
    }
    r.iColorCount = col.size();
  }
  r.iColor = x->iColorVersionF();

  GLsizei n = GLsizei(pos.size());
  const bool fArray = col.size() > 1;
  // Points past the end of the colour list are left out: 1000 positions with 600 colours draw 600
  // points.
  if (fArray) n = std::min(n, GLsizei(col.size()));
  // A single colour with alpha 0 hides the whole cloud.
  if (!fArray && !col.empty() && col[0].a == 0) return;
  if (n == 0) return;

  MaterialApplyP(x->xMaterial, false);
  f->glDisable(GL_LIGHTING);
  f->glDisable(GL_CULL_FACE);
  f->glDisable(GL_TEXTURE_2D);
  // Alpha 0 marks a point that is not shown; the test costs fill time, so
  // only blocks that hold such points pay for it.
  if (fArray && x->fHasHiddenF()) {
    f->glEnable(GL_ALPHA_TEST);
    f->glAlphaFunc(GL_GREATER, 0);
  } else {
    f->glDisable(GL_ALPHA_TEST);
  }
  f->glPointSize(std::max(1.0f, x->dPointSize));
  if (x->eStyle == kpsRound) {
    // Smoothing turns the square into a disc through alpha, which shows only with blending on,
    // whatever the material says.
    f->glEnable(GL_POINT_SMOOTH);
    f->glEnable(GL_BLEND);
    f->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  } else {
    f->glDisable(GL_POINT_SMOOTH);
  }

  f->glBindBuffer(GL_ARRAY_BUFFER, r.aiBuf[0]);
  f->glVertexPointer(3, GL_FLOAT, 0, nullptr);
  f->glEnableClientState(GL_VERTEX_ARRAY);
  if (fArray) {
    f->glBindBuffer(GL_ARRAY_BUFFER, r.aiBuf[1]);
    f->glColorPointer(4, GL_UNSIGNED_BYTE, 0, nullptr);
    f->glEnableClientState(GL_COLOR_ARRAY);
  } else {
    // A default TKqRgba8 is black with alpha 255, so white is put in by hand when there are no
    // colours.
    const TKqRgba8 c = col.empty() ? TKqRgba8{} : col[0];
    f->glColor4ub(col.empty() ? 255 : c.r, col.empty() ? 255 : c.g, col.empty() ? 255 : c.b, c.a);
  }
  f->glDrawArrays(GL_POINTS, 0, n);
  f->glDisableClientState(GL_VERTEX_ARRAY);
  if (fArray) f->glDisableClientState(GL_COLOR_ARRAY);
  f->glDisable(GL_ALPHA_TEST);
}
