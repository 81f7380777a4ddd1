// What the 3D view needs of the application shell: the point budget, the
// project-changed mark, the big-file warning, showing a file by name, the
// status line, the user mode and the settings the view reads. The shell
// installs its implementation; until then the defaults below answer.
#pragma once

#include <QString>
#include <cstdint>

#include "KqConsole.h"

class TVennikData;

class ILasViewHost {
 public:
  virtual ~ILasViewHost() = default;
  // Most points one LAS layer shows before thinning ("Max. Punkte" × 1000).
  virtual uint64_t iPntShowMaxF() const { return 5000000; }
  // The project changed; fAutoSaveNow saves it at once.
  virtual void ProjChangedP(bool /*fAutoSaveNow*/) {}
  // Once per run, for data of at least 5,000,000 points, a hint to test with small files.
  virtual void BigFileWarnP(const TVennikData& /*xVkd*/) {}
  // Asks the file list to show the file in the view.
  virtual void FileByNameToViewP(const QString& /*sFnFull*/) {}
  // Asks the file list to select the file (with Sync on, the view shows it so); false when the list has none.
  virtual bool fFileSelectF(const QString& /*sFnFull*/) { return false; }
  // A text in the status line for iDuration seconds (0: until replaced).
  virtual void InfoP(const QString& /*sText*/, TLogType /*eLt*/, int /*iDuration*/) {}
  // The expert user mode is on.
  virtual bool fUserExpertF() const { return true; }
  // Largest raster file in MB (1,000,000 bytes).
  virtual int iRasterMbMaxF() const { return 100; }
  // Shapefiles are thinned to about this many thousand elements.
  virtual int iShpLimitCntF() const { return 10; }
  // Confirmations: removing files from the view, leaving multiple-file mode;
  // a "don't ask again" answer clears them.
  virtual bool fAsk3dViewRemoveF() const { return fAsk3dViewRemove; }
  virtual bool fAskMultiFileOffF() const { return fAskMultiFileOff; }
  virtual void Ask3dViewRemoveSetP(bool f) { fAsk3dViewRemove = f; }
  virtual void AskMultiFileOffSetP(bool f) { fAskMultiFileOff = f; }

 protected:
  bool fAsk3dViewRemove = true;
  bool fAskMultiFileOff = true;
};

// The installed host, or one answering the defaults.
ILasViewHost& xLasViewHostF();
// Installs a host (not owned; nullptr restores the defaults).
void LasViewHostSetP(ILasViewHost* x);
