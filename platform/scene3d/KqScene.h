// The scene: the root node and the book of the nodes that live in it.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "KqSceneObject.h"

class TKqScene {
 public:
  TKqScene();
  ~TKqScene();
  TKqScene(const TKqScene&) = delete;
  TKqScene& operator=(const TKqScene&) = delete;

  // The root; the scene's objects are its children. Its coordinates are the
  // scene coordinates.
  TKqSceneObject* xObjectsF() const { return xRoot.get(); }
  // The node with this number while it lives, else nullptr.
  TKqSceneObject* xObjectByIdF(std::uint64_t iId) const;
  bool fAliveF(std::uint64_t iId) const { return xObjectByIdF(iId) != nullptr; }

  // Nodes with a blending material are drawn after all others.
  bool fBlendedLast = false;

 private:
  friend class TKqSceneObject;
  std::unordered_map<std::uint64_t, TKqSceneObject*> axLive;
  std::unique_ptr<TKqSceneObject> xRoot;
};
