#include "KqScene.h"

TKqScene::TKqScene() : xRoot(new TKqSceneObject(this)) {}

// The root goes first, while the book it writes itself out of still exists.
TKqScene::~TKqScene() { xRoot.reset(); }

TKqSceneObject* TKqScene::xObjectByIdF(std::uint64_t iId) const {
  const auto it = axLive.find(iId);
  return it == axLive.end() ? nullptr : it->second;
}
