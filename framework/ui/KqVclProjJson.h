// What a component implements to take part in the project file.
#pragma once

#include <QString>

#include "KqSo.h"

class IZidIvij {
 public:
  virtual ~IZidIvij() = default;
  // Forgets the project state (a new or closed project).
  virtual void ProjResetP() = 0;
  // Takes the state from the component's object; the result is not used.
  virtual bool fProjLoadF(const TKqJson& xJson) = 0;
  // Writes the state into the given empty object.
  virtual void ProjSaveP(TKqJson& xJson) = 0;
  // A short text about the component's part, for the information view.
  virtual QString sProjInfoF(const TKqJson& xJson) = 0;
  // The pass that loads the component: 0 first, 1 second, and so on.
  virtual int iProjOrderF() = 0;
};
