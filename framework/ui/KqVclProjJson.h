// What a component implements to take part in the project file, and the
// project frame that reads and writes the project document.
#pragma once

#include <QString>

#include "KqSo.h"
#include "KqVclProj.h"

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

// The project frame of the application: the document is the store's xProj.
class TfrKqProjJson : public TfrKqProj {
  Q_OBJECT
 public:
  using TfrKqProj::TfrKqProj;
  TKqJson& xProj() { return xStore->xProj; }
};
