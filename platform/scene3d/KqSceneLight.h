// An omni light at the node's place: white, attenuated by the constant
// factor; a spot cut-off below 180 degrees makes it a spot along the
// node's direction.
#pragma once

#include "KqSceneObject.h"

class TKqLight : public TKqSceneObject {
 public:
  using TKqSceneObject::TKqSceneObject;

  bool fShining = true;
  double dConstantAttenuation = 1;
  double dSpotCutOff = 180;  // degrees
};
