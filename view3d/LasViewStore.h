// Stored views of the 3D view: named snapshots of which files are shown as
// layers, their placement, flags and colours, the multiple-files mode and
// the control panel's state; kept in the project file under "ViewList" and
// "ViewAct". Switching to a stored view asks the shell for missing files,
// frees layers that are not part of it and applies it again once the files
// have arrived.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Color32.h"
#include "KqSceneMath.h"
#include "KqSo.h"
#include "LasColorizer.h"
#include "LasGL3dControlData.h"

class QTimer;
class TKqProjStore;
class TfrLasGL3dView;
class TLasViewFile;

// One layer of a stored view.
class TViewStoreFile {
 public:
  explicit TViewStoreFile(const TOnColorMapByName& xOnMap = {});
  // Reads the current object's entry; file names relative to the project go through xPs.
  static std::unique_ptr<TViewStoreFile> CreateFromJson(const TKqJson& xSo, const TKqProjStore* xPs,
                                                        const TOnColorMapByName& xOnMap = {});
  void SaveJsonP(TKqJson& xSo, const TKqProjStore* xPs) const;

  TKqVec3d xVFileCenter;
  bool fSelected = false;
  bool fMultiSel = false;
  bool fPropSel = false;
  QString sFnFull;
  std::unique_ptr<TLasColorizer> xLc;
  // How a shapefile layer is drawn; none for other layers and in views stored
  // before it was kept (the layer then keeps its own).
  struct TShpLook {
    int iDraw = 0;  // line, area, wall
    TColor32 xColor = 0xFFFF0000;
    int iSize = 3;
    bool fFlat = false;
  };
  std::optional<TShpLook> xShpLook;
};

class TViewStoreFileList : public std::vector<std::unique_ptr<TViewStoreFile>> {
 public:
  QString sFnSelected;
};

class TViewStore {
 public:
  explicit TViewStore(const QString& sNameIn = {}) : sName(sNameIn), xListFile(std::make_unique<TViewStoreFileList>()) {}
  // A failing "Name", "Multiple", "Files" or "Aside" is logged under "json viewstore load"
  // and keeps what was read so far; "Control" is read in any case.
  static std::unique_ptr<TViewStore> CreateFromJson(const TKqJson& xSo, const TKqProjStore* xPs,
                                                    const TOnColorMapByName& xOnMap = {});
  void SaveJsonP(TKqJson& xSo, const TKqProjStore* xPs) const;
  // The first entry of exactly that full name, else nullptr.
  TViewStoreFile* xViewStoreFileGetF(const QString& sFnFull) const;

  QString sName;
  bool fMultiple = false;
  // The layer panel's Sync as the view had it; none in views stored before it was kept
  // (their Sync follows from their files and "Mehrere").
  std::optional<bool> xSync;
  std::unique_ptr<TViewStoreFileList> xListFile;
  // The looks of files the simple mode showed while it held the view, files
  // the view does not hold ("Aside", none in views stored before): such a
  // file's layer takes its look when it comes while the view is active, in
  // either mode; an entry goes once the view holds the file. Only the look
  // counts (colourizer, shapefile look): the layer is placed and selected as
  // any layer shown beside the view's.
  // At most ciAsideMax entries: the look given last goes in last, the oldest
  // goes first (also of a list stored longer).
  TViewStoreFileList xListAside;
  static constexpr size_t ciAsideMax = 50;
  TLasGL3dControlData xControl;
  // The look of a file shown beside the view, kept as the newest aside.
  void AsideKeepP(std::unique_ptr<TViewStoreFile> x);
};

// The stored views of one 3D view and the operations on them.
class TListViewStore {
 public:
  explicit TListViewStore(TfrLasGL3dView* xViewIn);
  ~TListViewStore();
  TListViewStore(const TListViewStore&) = delete;
  TListViewStore& operator=(const TListViewStore&) = delete;

  int iCountF() const { return int(axItems.size()); }
  TViewStore* operator[](int i) const { return axItems[size_t(i)].get(); }
  // The first view of exactly that name, else nullptr.
  TViewStore* xGetF(const QString& sName) const;
  QStringList asNamesF() const;

  // Switches to (or creates) the view sVs ("" means "default"); nothing when it is the active one.
  void SetP(const QString& sVs, bool fProjChange);
  // Writes the current state into the active view. Files the view asked for
  // whose layers have not come yet keep their entries: what is saved at any
  // moment is the view as the user has it.
  void UpdateP();
  // The previous or next view in list order, wrapping (needs two views).
  void StepP(bool fPrev);
  void DeleteP(const QString& sVs);
  // Removes every view; the active name stays.
  void ResetP();
  // The simple mode shows one layer with Sync on and no cut; what the project
  // stores is the view as the expert mode has it (its layers, "Mehrere", Sync
  // and cut), and what the simple mode shows of it: a layer of the view's
  // files comes as the view stores it (placed, coloured, the camera left as
  // it is), the camera shown goes into the view, and so do the looks the user
  // gives the view's layers; the look of a layer of another file is kept aside
  // (see TViewStore::xListAside). Which layers are shown changes nothing else.
  // Nothing is held when the simple mode changes nothing of the view.
  void HoldP();
  // The expert mode back: the held view is shown whole; with Sync ticked the
  // file list follows its selected layer.
  void HoldEndP();
  bool Held() const { return fHeld; }
  // A change the user made while the view is held (see HoldP).
  void HeldChangedP() { fHeldChanged = fHeld; }
  // The file's layer comes as the active view stores it: the view asked for
  // the file and waits for its layer, or holds the file while it is held.
  // Its arrival changes nothing the project stores, nor the camera, which is
  // the view's already.
  bool fComesAsStoredF(const QString& sFnFull) const;
  // A project's views: at most ciViewsMax of them are read, and only views of
  // at most ciFilesMax files whose names and file names are no longer than a
  // path may be (fieldbound::ciPathMax bytes; an active view's name longer
  // than that is not taken either); the others stay in the project as they are
  // (written back after the views read, not shown), and the log says so. Asked
  // to end meanwhile, the read stops there the same way.
  void ProjLoadP(const TKqJson& xSo);
  void ProjSaveP(TKqJson& xSo);
  static constexpr size_t ciViewsMax = 2000, ciFilesMax = 1000;

  // Layer snapshot and restore.
  std::unique_ptr<TViewStoreFile> xViewStoreFileNewF(const TLasViewFile* x) const;
  void ViewStoreFileApplyP(TLasViewFile* x, const TViewStoreFile* xVsf) const;
  // Of an entry, the look alone: the colourizer of its mode, a shapefile's look.
  void LookApplyP(TLasViewFile* x, const TViewStoreFile* xVsf) const;
  // A layer just added: its entry of the active view is applied when the layer panel asks for it.
  void LayerAddedP(TLasViewFile* x);
  std::unique_ptr<TViewStoreFileList> xViewStoreFileListF() const;
  // The layers of a view: those it names, with their stored settings. Recalled by the user,
  // a view of one file with Sync on has the file list select that file.
  void SetViewStoreFileList(const TViewStoreFileList& xList, bool fByUser = false);
  // One tick of the re-apply timer.
  void AssignAfterLoadTickP();

  TViewStore* xViewStoreAct = nullptr;
  QString sViewStore;
  // Relative file names; nullptr keeps the names as they are.
  const TKqProjStore* xProjStore = nullptr;
  // The layer panel's side: a view added or removed, the active name shown,
  // "apply stored entries to new layers" (its "Ansichten" box), the
  // colour-map lookup for stored colourizers.
  std::function<void(const QString&)> OnAdded, OnRemoved, OnNameShow;
  // every view's name at once: a project's views came or went
  std::function<void(const QStringList&)> OnNamesSet;
  std::function<bool()> fApplyOnAddF;
  TOnColorMapByName OnColorMapByName;
  // Ticks of the re-apply timer before it gives up with a warning.
  static constexpr int iAssignTicksMax = 20;
  int iAssignTag = 0, iAssignTicks = 0;

 private:
  bool fReapplying = false;  // the active view applied once more, its files all read
  // see HoldP; whether the user changed the view shown meanwhile
  bool fHeld = false, fHeldChanged = false;
  // The active view, made as opening the project would make it when there is none.
  void ActEnsureP();
  // What the user changed while the view is held goes into it: the looks of
  // its layers shown and the camera (the cut stays as held).
  void HeldUpdateP();
  // The Sync of the active view stored without one.
  bool fSyncOfOlderF(bool fProjChange) const;
  // The files the active view asked the shell for whose layers have not come.
  QStringList asWaiting;
  // Moves the entries of xOld whose layers are still to come into xNew, each
  // after the entry it followed.
  void WaitingKeepP(TViewStoreFileList& xOld, TViewStoreFileList& xNew) const;
  void AppendP(std::unique_ptr<TViewStore> x);
  std::unique_ptr<TViewStore> TakeP(int i);
  // The views' names told at once (OnNamesSet).
  void NamesTellP() const;
  TfrLasGL3dView* xView;
  std::vector<std::unique_ptr<TViewStore>> axItems;
  // The project's views not read (see ProjLoadP), as they came.
  TKqJson xViewsKept = TKqJson::array();
};
