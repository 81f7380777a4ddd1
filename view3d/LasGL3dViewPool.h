// The 3D view bound to the file pool: it loads through the pool and builds
// its layers from the pool's header, block, data, statistics, total and
// removal notices. The shell creates it as "fr3dView".
#pragma once

#include <memory>

#include "LasGL3dView.h"

class TfrLasGL3dViewPool : public TfrLasGL3dView {
  Q_OBJECT
 public:
  explicit TfrLasGL3dViewPool(QObject* AOwner);
  ~TfrLasGL3dViewPool() override;

  void InitP() override;
  void LoadLazThisP(const TFileData& xFd) override;
  void LoadLazFullNowP() override;
  void LoadLazFullThisP(TLasViewFile* xLvf) override;
  // The block notice: True when a layer of the file took the block.
  bool FileLazBlockGotP(TLasFileLoad* xLfl, int32_t iBlock);
  void acFileCacheClearAllExecute();

  QAction* acFileCacheClearAll = nullptr;

 private:
  struct TObservers;
  std::unique_ptr<TObservers> xObservers;  // the six registrations, removed when the view goes
};
