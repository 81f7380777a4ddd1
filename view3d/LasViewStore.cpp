#include "LasViewStore.h"

#include <QCheckBox>
#include <QScopedValueRollback>
#include <QTimer>
#include <algorithm>
#include <string>
#include <utility>

#include "KqConsole.h"
#include "KqExceptions.h"
#include "KqFieldBound.h"
#include "KqFormat.h"
#include "KqNumbers.h"
#include "KqProjStore.h"
#include "KqStrings.h"
#include "KqTermRequest.h"
#include "LasGL3dControl.h"
#include "LasGL3dProp.h"
#include "LasGL3dView.h"
#include "LasViewFileLas.h"
#include "LasViewFileShp.h"
#include "LasViewHost.h"

namespace {

QString sRelF(const TKqProjStore* xPs, const QString& s) {
  return xPs ? xPs->sDirFnRelToProjF(s) : s;
}

QString sAbsF(const TKqProjStore* xPs, const QString& s) {
  return xPs ? xPs->sFnAbsToProjF(s) : s;
}

std::string sStdF(const QString& s) {
  return s.toStdString();
}

const char* const asShpDrawNames[] = {"Line", "Area", "Wall"};

// A shapefile layer's look as stored; a part missing or of another kind keeps its default.
TViewStoreFile::TShpLook xShpLookF(const TKqJson& o) {
  TViewStoreFile::TShpLook x;
  if (const auto it = o.find("Draw"); it != o.end() && it->is_string())
    for (int i = 0; i < 3; ++i)
      if (QString::fromStdString(it->get<std::string>()).compare(QLatin1String(asShpDrawNames[i]), Qt::CaseInsensitive) == 0)
        x.iDraw = i;
  if (const auto it = o.find("Color"); it != o.end() && it->is_number_integer() && it->get<int64_t>() >= 0 &&
                                       it->get<int64_t>() <= 0xFFFFFFFFLL)
    x.xColor = TColor32(it->get<int64_t>());
  if (const auto it = o.find("Size"); it != o.end() && it->is_number())
    x.iSize = int(std::clamp(it->get<double>(), 1.0, 160.0));
  if (const auto it = o.find("Flat"); it != o.end() && it->is_boolean()) x.fFlat = it->get<bool>();
  return x;
}

// The views of a project not read say so, with the bounds (no semicolon in a
// text: the language file separates its columns by them).
void ViewsKeptLogP(size_t nKept, size_t nAll, bool fEnding) {
  const auto sCountF = [](size_t n) { return sFloatThousandsF(double(n), 0); };
  const QString s =
      fEnding ? sFormatSafeF(sTranslateF(QStringLiteral("Gespeicherte 3D-Ansichten (3dView.ViewList): %s von %s nicht "
                                                        "gelesen, das Programm wird beendet. Sie bleiben unverändert im "
                                                        "Projekt.")),
                             {sCountF(nKept), sCountF(nAll)})
              : sFormatSafeF(sTranslateF(QStringLiteral("Gespeicherte 3D-Ansichten (3dView.ViewList): %s von %s nicht "
                                                        "gelesen, gelesen werden höchstens %s Ansichten von je höchstens "
                                                        "%s Dateien. Sie bleiben unverändert im Projekt.")),
                             {sCountF(nKept), sCountF(nAll), sCountF(TListViewStore::ciViewsMax),
                              sCountF(TListViewStore::ciFilesMax)});
  LogP(s, ltWarning);
}

// The oldest looks aside of a stored view not read: what the log says.
void AsideDroppedLogP(size_t nDropped, size_t nAll) {
  const auto sCountF = [](size_t n) { return sFloatThousandsF(double(n), 0); };
  LogP(sFormatSafeF(sTranslateF(QStringLiteral("Beiseitegelegte Ansichten (3dView.ViewList.Aside): die ältesten %s von %s "
                                               "nicht gelesen, gelesen werden die neuesten %s.")),
                    {sCountF(nDropped), sCountF(nAll), sCountF(TViewStore::ciAsideMax)}),
       ltWarning);
}

// A name longer than any the program lays out (a line of a history, a path,
// in bytes) is not taken: laid out in a list or a field, a name of many MB
// held the window for minutes.
bool fNameLongF(const TKqJson& o, const char* sKey) {
  const auto it = o.is_object() ? o.find(sKey) : o.end();
  return it != o.end() && it->is_string() && it->get_ref<const std::string&>().size() > size_t(fieldbound::ciPathMax);
}

// A stored view whose name, or the name of one of its files, is that long.
bool fNamesLongF(const TKqJson& v) {
  if (fNameLongF(v, "Name")) return true;
  for (const char* sKey : {"Files", "Aside"})
    if (const auto it = v.is_object() ? v.find(sKey) : v.end(); it != v.end() && it->is_array())
      for (const TKqJson& e : *it)
        if (fNameLongF(e, "Filename")) return true;
  return false;
}

void NamesLongLogP(size_t n) {
  LogP(sFormatSafeF(sTranslateF(QStringLiteral("Gespeicherte 3D-Ansichten (3dView): %s Namen über %s Bytes nicht "
                                               "genommen, ihre Ansichten bleiben unverändert im Projekt.")),
                    {sFloatThousandsF(double(n), 0), sFloatThousandsF(double(fieldbound::ciPathMax), 0)}),
       ltWarning);
}

// Sets a flag and clears it again on leaving, also by an exception.
class TFlagScope {
 public:
  explicit TFlagScope(bool& f) : xFlag(f) { xFlag = true; }
  ~TFlagScope() { xFlag = false; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

 private:
  bool& xFlag;
};

}  // namespace

// ---------------------------------------------------------------- one file

TViewStoreFile::TViewStoreFile(const TOnColorMapByName& xOnMap) : xLc(std::make_unique<TLasColorizer>()) {
  xLc->OnColorMapByName = xOnMap;
}

std::unique_ptr<TViewStoreFile> TViewStoreFile::CreateFromJson(const TKqJson& xSo, const TKqProjStore* xPs,
                                                               const TOnColorMapByName& xOnMap) {
  auto x = std::make_unique<TViewStoreFile>(xOnMap);
  const TKqJson* xOld = TKqSo::xCurrentF();
  TKqSo::CurrentSetP(&xSo);
  try {
    fStrToVectorF(TKqSo::sFldF(QStringLiteral("Filecenter")), x->xVFileCenter);
    x->fSelected = TKqSo::fFldF(QStringLiteral("Selected"));
    x->fMultiSel = TKqSo::fFldF(QStringLiteral("MultiSel"));
    x->fPropSel = TKqSo::fFldF(QStringLiteral("PropSel"));
    x->sFnFull = sAbsF(xPs, TKqSo::sFldF(QStringLiteral("Filename")));
    if (const auto it = xSo.find("Shape"); it != xSo.end() && it->is_object()) x->xShpLook = xShpLookF(*it);
    // A raster or shapefile layer has no colourizer: no "Color", or (as
    // written before) one with no items.
    const auto it = xSo.find("Color");
    if (it != xSo.end() && it->is_object()) {
      const auto n = it->find("ItemCount");
      if (n == it->end() || !n->is_number() || n->get<double>() != 0) x->xLc->JsonLoadP(&*it);
    }
  } catch (...) {
    TKqSo::CurrentSetP(xOld);
    throw;
  }
  TKqSo::CurrentSetP(xOld);
  return x;
}

void TViewStoreFile::SaveJsonP(TKqJson& xSo, const TKqProjStore* xPs) const {
  xSo["Filecenter"] = sStdF(sVectorToStrF(xVFileCenter));
  xSo["Selected"] = fSelected;
  xSo["MultiSel"] = fMultiSel;
  xSo["PropSel"] = fPropSel;
  xSo["Filename"] = sStdF(sRelF(xPs, sFnFull));
  if (xLc->iCountF() > 0) xSo["Color"] = xLc->xJsonSaveF();
  if (xShpLook)
    xSo["Shape"] = {{"Draw", asShpDrawNames[std::clamp(xShpLook->iDraw, 0, 2)]},
                    {"Color", xShpLook->xColor},
                    {"Size", xShpLook->iSize},
                    {"Flat", xShpLook->fFlat}};
}

// ---------------------------------------------------------------- one view

std::unique_ptr<TViewStore> TViewStore::CreateFromJson(const TKqJson& xSo, const TKqProjStore* xPs,
                                                       const TOnColorMapByName& xOnMap) {
  auto x = std::make_unique<TViewStore>();
  const TKqJson* xOld = TKqSo::xCurrentF();
  TKqSo::CurrentSetP(&xSo);
  try {
    x->sName = TKqSo::sFldF(QStringLiteral("Name"));
    x->fMultiple = TKqSo::fFldF(QStringLiteral("Multiple"));
    if (const auto it = xSo.find("Sync"); it != xSo.end() && it->is_boolean()) x->xSync = it->get<bool>();
    for (const auto& [sKey, xList] : {std::pair("Files", x->xListFile.get()), std::pair("Aside", &x->xListAside)}) {
      const auto it = xSo.find(sKey);
      if (it == xSo.end() || it->is_null()) continue;
      if (!it->is_array()) throw ExceptionSoJson(QString::fromLatin1(sKey));
      // of the looks aside the newest (the last ones); the older ones not read say so
      const size_t iFrom = xList == &x->xListAside && it->size() > ciAsideMax ? it->size() - ciAsideMax : 0;
      if (iFrom > 0) AsideDroppedLogP(iFrom, it->size());
      for (size_t i = iFrom; i < it->size(); ++i) xList->push_back(TViewStoreFile::CreateFromJson((*it)[i], xPs, xOnMap));
    }
  } catch (...) {
    LogExceptionP(QStringLiteral("json viewstore load"), ltError);
  }
  TKqSo::CurrentSetP(xOld);
  const auto it = xSo.find("Control");
  if (it != xSo.end()) x->xControl.JsonLoadP(&*it);
  return x;
}

void TViewStore::SaveJsonP(TKqJson& xSo, const TKqProjStore* xPs) const {
  xSo["Name"] = sStdF(sName);
  xSo["Multiple"] = fMultiple;
  xSo["Selected"] = sStdF(sRelF(xPs, xListFile->sFnSelected));
  const auto xArrayF = [xPs](const TViewStoreFileList& xList) {
    TKqJson a = TKqJson::array();
    for (const auto& f : xList) {
      TKqJson o = TKqJson::object();
      f->SaveJsonP(o, xPs);
      a.push_back(std::move(o));
    }
    return a;
  };
  xSo["Files"] = xArrayF(*xListFile);
  if (!xListAside.empty()) xSo["Aside"] = xArrayF(xListAside);
  TKqJson c = TKqJson::object();
  xControl.JsonSaveP(c);
  xSo["Control"] = std::move(c);
  if (xSync) xSo["Sync"] = *xSync;
}

void TViewStore::AsideKeepP(std::unique_ptr<TViewStoreFile> x) {
  std::erase_if(xListAside, [&](const auto& f) { return f->sFnFull == x->sFnFull; });
  xListAside.push_back(std::move(x));
  if (xListAside.size() > ciAsideMax) xListAside.erase(xListAside.begin(), xListAside.end() - ciAsideMax);
}

TViewStoreFile* TViewStore::xViewStoreFileGetF(const QString& sFnFull) const {
  for (const auto& f : *xListFile)
    if (f->sFnFull == sFnFull) return f.get();
  return nullptr;
}

// ---------------------------------------------------------------- the list

TListViewStore::TListViewStore(TfrLasGL3dView* xViewIn) : xView(xViewIn) {
  QObject::connect(xView->tmViewStoreAssignAfterLoad, &QTimer::timeout, xView, [this] { AssignAfterLoadTickP(); });
}

TListViewStore::~TListViewStore() {
  xViewStoreAct = nullptr;
  axItems.clear();  // no notices while the view goes
}

TViewStore* TListViewStore::xGetF(const QString& sName) const {
  for (const auto& x : axItems)
    if (x->sName == sName) return x.get();
  return nullptr;
}

QStringList TListViewStore::asNamesF() const {
  QStringList as;
  for (const auto& x : axItems) as << x->sName;
  return as;
}

void TListViewStore::AppendP(std::unique_ptr<TViewStore> x) {
  const QString s = x->sName;
  axItems.push_back(std::move(x));
  if (OnAdded) OnAdded(s);
}

std::unique_ptr<TViewStore> TListViewStore::TakeP(int i) {
  std::unique_ptr<TViewStore> x = std::move(axItems[size_t(i)]);
  axItems.erase(axItems.begin() + i);
  if (x.get() == xViewStoreAct) xViewStoreAct = nullptr;
  if (OnRemoved) OnRemoved(x->sName);
  return x;
}

void TListViewStore::SetP(const QString& sVsIn, bool fProjChange) {
  const QString sVs = sVsIn.isEmpty() ? QStringLiteral("default") : sVsIn;
  if (sVs == sViewStore) return;
  {
    const TFlagScope xLoading(xView->fViewStoreLoading);
    UpdateP();
    // another view shown: what was held goes
    fHeld = fHeldChanged = false;
    sViewStore = sVs;
    xViewStoreAct = xGetF(sVs);
    if (xViewStoreAct) {
      LogP(sFormatSafeF(QStringLiteral("3d view load [%s]"), {sVs}), ltInfo);
      // several files, or one shown with "Mehrere" on, as it was stored
      const bool fMultiple = xViewStoreAct->fMultiple || xViewStoreAct->xListFile->size() > 1;
      // Sync as stored; applied once more, the view keeps the Sync it has
      QCheckBox* cbxSync = xView->frProp->cbxFileSync;
      const bool fSync =
          fReapplying ? cbxSync->isChecked() : xViewStoreAct->xSync.value_or(fSyncOfOlderF(fProjChange));
      // "Mehrere" coming turns Sync off (and says so): it is off before, and set as stored after
      if (fMultiple) cbxSync->setChecked(false);
      xView->xListLasViewFile->SetMultiple(fMultiple);
      if (!fReapplying || xViewStoreAct->xSync || !fMultiple) cbxSync->setChecked(fSync);
      xView->SyncLookP();
      const QString sListFile = xView->xListLasViewFile->FnWanted();
      SetViewStoreFileList(*xViewStoreAct->xListFile, fProjChange);
      // the simple mode shows the file list's file: its layer, coming again, comes as stored
      if (xView->fSimpleShown && !sListFile.isEmpty() && !xView->xListLasViewFile->xLvfByNameF(sListFile) &&
          !asWaiting.contains(sListFile))
        asWaiting << sListFile;
      if (xViewStoreAct) xView->frControl->SetLasGL3dData(xViewStoreAct->xControl);
    } else {
      LogP(sFormatSafeF(QStringLiteral("3d view add [%s]"), {sVs}), ltInfo);
      AppendP(std::make_unique<TViewStore>(sVs));
      xViewStoreAct = axItems.back().get();
      UpdateP();
    }
    if (OnNameShow) OnNameShow(sViewStore);
    // the simple mode shows one layer of it, and holds it as stored
    if (xView->fSimpleShown) xView->SimpleShowP();
    xView->RefreshViewP();
  }
  if (fProjChange) xView->ProjChangedNotifyP();
}

// A view stored without its Sync (older projects): off with several files or "Mehrere"; off too
// for a project's view of one file other than the file the list selects (told before the view, as
// the project opens), which was stored with Sync off; else on.
bool TListViewStore::fSyncOfOlderF(bool fProjChange) const {
  const TViewStore& x = *xViewStoreAct;
  if (x.fMultiple || x.xListFile->size() > 1) return false;
  const QString& sListWanted = xView->xListLasViewFile->FnWanted();
  return fProjChange || x.xListFile->size() != 1 || sListWanted.isEmpty() ||
         sListWanted == x.xListFile->front()->sFnFull;
}

void TListViewStore::UpdateP() {
  if (!xViewStoreAct) return;
  if (fHeld) {
    HeldUpdateP();
    return;
  }
  xViewStoreAct->fMultiple = xView->xListLasViewFile->Multiple();
  xViewStoreAct->xSync = xView->frProp->cbxFileSync->isChecked();
  std::unique_ptr<TViewStoreFileList> xNew = xViewStoreFileListF();
  WaitingKeepP(*xViewStoreAct->xListFile, *xNew);
  xViewStoreAct->xListFile = std::move(xNew);
  std::erase_if(xViewStoreAct->xListAside,
                [&](const auto& f) { return xViewStoreAct->xViewStoreFileGetF(f->sFnFull) != nullptr; });
  xViewStoreAct->xControl = xView->frControl->LasGL3dData();
}

void TListViewStore::WaitingKeepP(TViewStoreFileList& xOld, TViewStoreFileList& xNew) const {
  const TListLasViewFile& xLvfl = *xView->xListLasViewFile;
  size_t iAt = 0;
  QString sSelectedWaits;
  for (std::unique_ptr<TViewStoreFile>& f : xOld) {
    const auto it =
        std::find_if(xNew.begin(), xNew.end(), [&](const auto& n) { return n->sFnFull == f->sFnFull; });
    if (it != xNew.end()) {
      iAt = size_t(it - xNew.begin()) + 1;
      continue;
    }
    // without "Mehrere" only the file asked for last still comes
    if (!asWaiting.contains(f->sFnFull) || (!xLvfl.Multiple() && xLvfl.FnWanted() != f->sFnFull)) continue;
    if (f->fSelected) sSelectedWaits = f->sFnFull;
    xNew.insert(xNew.begin() + qsizetype(iAt++), std::move(f));
  }
  // the layer selected when it comes is the one stored as selected
  if (!sSelectedWaits.isEmpty()) {
    xNew.sFnSelected = sSelectedWaits;
    for (const auto& n : xNew) n->fSelected = n->sFnFull == sSelectedWaits;
  }
}

void TListViewStore::StepP(bool fPrev) {
  const int n = iCountF();
  if (n < 2) return;
  int i = -1;
  for (int k = 0; k < n; ++k)
    if (axItems[size_t(k)].get() == xViewStoreAct) i = k;
  i = ((i + (fPrev ? -1 : 1)) % n + n) % n;
  SetP(axItems[size_t(i)]->sName, true);
}

void TListViewStore::DeleteP(const QString& sVs) {
  if (axItems.empty()) return;
  LogP(sFormatSafeF(QStringLiteral("3d view delete [%s]"), {sVs}), ltDebug);
  for (int i = 0; i < iCountF(); ++i)
    if (axItems[size_t(i)]->sName == sVs) {
      TakeP(i);
      break;
    }
  xViewStoreAct = nullptr;
  sViewStore.clear();
  if (!axItems.empty()) SetP(axItems.front()->sName, true);
}

void TListViewStore::ResetP() {
  fHeld = fHeldChanged = false;
  asWaiting.clear();
  xViewStoreAct = nullptr;
  axItems.clear();
  xViewsKept = TKqJson::array();
  NamesTellP();
  if (OnNameShow) OnNameShow(QString());
}

void TListViewStore::NamesTellP() const {
  if (OnNamesSet) OnNamesSet(asNamesF());
}

void TListViewStore::ProjLoadP(const TKqJson& xSo) {
  fHeld = fHeldChanged = false;
  asWaiting.clear();
  sViewStore.clear();
  xViewStoreAct = nullptr;
  axItems.clear();
  xViewsKept = TKqJson::array();
  const auto a = xSo.find("ViewAct");
  // the active view's name too long to be a view's: the first view read is shown
  const bool fActLong = fNameLongF(xSo, "ViewAct");
  QString sAct = a != xSo.end() && a->is_string() && !fActLong ? QString::fromStdString(a->get<std::string>()) : QString();
  size_t nLong = 0;  // views not read for a name that long
  const auto it = xSo.find("ViewList");
  if (it != xSo.end() && it->is_array()) {
    // the active view is read wherever it stands: one made anew in its place would hide it
    const TKqJson xActName = (sAct.isEmpty() ? QStringLiteral("default") : sAct).toStdString();
    bool fEnding = false, fActRead = false, fActKept = fActLong;
    for (const TKqJson& v : *it) {
      const auto f = v.is_object() ? v.find("Files") : v.end();
      const bool fLarge = f != v.end() && f->is_array() && f->size() > ciFilesMax;
      const bool fAct = !fActRead && v.is_object() && v.value("Name", TKqJson()) == xActName;
      if (!fEnding && !fAct) fEnding = termrequest::fRequestedF();
      const bool fLong = !fLarge && fNamesLongF(v);
      if (fLarge || fLong || (!fAct && (fEnding || axItems.size() >= ciViewsMax))) {
        fActKept = fActKept || fAct;
        nLong += fLong ? 1 : 0;
        xViewsKept.push_back(v);
        continue;
      }
      fActRead = fActRead || fAct;
      axItems.push_back(TViewStore::CreateFromJson(v, xProjStore, OnColorMapByName));
    }
    if (xViewsKept.size() > nLong) ViewsKeptLogP(xViewsKept.size() - nLong, it->size(), fEnding);
    // the active view itself not read: the first view read is shown instead
    if (fActKept && !axItems.empty()) sAct = axItems.front()->sName;
  }
  if (nLong > 0 || fActLong) NamesLongLogP(nLong + (fActLong ? 1 : 0));
  NamesTellP();
  SetP(sAct, false);
}

void TListViewStore::ActEnsureP() {
  if (xViewStoreAct) return;
  const QString sVs = sViewStore.isEmpty() ? QStringLiteral("default") : sViewStore;
  xViewStoreAct = xGetF(sVs);
  if (!xViewStoreAct) {
    AppendP(std::make_unique<TViewStore>(sVs));
    xViewStoreAct = axItems.back().get();
  }
  sViewStore = sVs;
  if (OnNameShow) OnNameShow(sViewStore);
}

void TListViewStore::HoldP() {
  if (fHeld) return;
  const TListLasViewFile& xLvfl = *xView->xListLasViewFile;
  if (!xLvfl.Multiple() && xLvfl.iCountF() < 2 && xView->frProp->cbxFileSync->isChecked() &&
      xView->frControl->acCutOff->isChecked())
    return;
  LogP(sFormatSafeF(QStringLiteral("3d view hold [%s]"), {sViewStore}), ltDebug);
  ActEnsureP();
  UpdateP();
  fHeld = true;
  fHeldChanged = false;
  // files of the view still to come are asked for again when it comes back
  iAssignTag = 0;
  iAssignTicks = 0;
  xView->tmViewStoreAssignAfterLoad->stop();
}

void TListViewStore::HeldUpdateP() {
  TViewStore& x = *xViewStoreAct;
  // A view of one file with Sync on shows the file list's file in either mode:
  // held for its cut only, it takes the layer shown as the expert mode would.
  const bool fFollowsList = !x.fMultiple && x.xListFile->size() <= 1 && x.xSync.value_or(true);
  if (fFollowsList) {
    std::unique_ptr<TViewStoreFileList> xNew = xViewStoreFileListF();
    WaitingKeepP(*x.xListFile, *xNew);
    x.xListFile = std::move(xNew);
  }
  if (fHeldChanged || fFollowsList)
    for (const std::unique_ptr<TViewStoreFile>& f : *x.xListFile)
      if (const TLasViewFile* l = xView->xListLasViewFile->xLvfByNameF(f->sFnFull)) {
        std::unique_ptr<TViewStoreFile> n = xViewStoreFileNewF(l);
        f->xVFileCenter = n->xVFileCenter;
        f->xLc = std::move(n->xLc);
        f->xShpLook = n->xShpLook;
      }
  // a layer shown of a file the view does not hold keeps its look aside, as shown
  xView->xListLasViewFile->IterateAllP([&](TLasViewFile* l) {
    const QString& sFn = l->xFileData.sFnFull;
    if (x.xViewStoreFileGetF(sFn)) return;
    std::unique_ptr<TViewStoreFile> n = xViewStoreFileNewF(l);
    n->fSelected = n->fMultiSel = n->fPropSel = false;
    x.AsideKeepP(std::move(n));
  });
  // the camera as shown, as the expert mode stores it; the cut as held (the
  // simple mode has none), and the position of the view's selected layer,
  // which a layer of another file shown does not have
  TLasGL3dControlData c = xView->frControl->LasGL3dData();
  c.xVPos = x.xControl.xVPos;
  c.eVpCutDirection = x.xControl.eVpCutDirection;
  c.dCutPitchAngle = x.xControl.dCutPitchAngle;
  c.dCutTurnAngle = x.xControl.dCutTurnAngle;
  c.dCutWidth = x.xControl.dCutWidth;
  c.fCutTestPlane = x.xControl.fCutTestPlane;
  x.xControl = c;
}

void TListViewStore::HoldEndP() {
  if (!fHeld) return;
  if (xViewStoreAct) HeldUpdateP();
  fHeld = fHeldChanged = false;
  if (!xViewStoreAct) return;
  LogP(sFormatSafeF(QStringLiteral("3d view hold end [%s]"), {sViewStore}), ltDebug);
  // applied anew: the active view is let go first, so that the state shown does not overwrite it
  const QString sName = sViewStore;
  xViewStoreAct = nullptr;
  sViewStore = QStringLiteral("-");
  SetP(sName, false);
  // Sync ticked: the file list shows the view's selected layer, as when the
  // view is recalled (the simple mode may have chosen another file)
  if (!xViewStoreAct || !xView->frProp->cbxFileSync->isChecked()) return;
  const TViewStoreFileList& xList = *xViewStoreAct->xListFile;
  QString sSel = xList.sFnSelected;
  if (sSel.isEmpty() && !xList.empty()) sSel = xList.front()->sFnFull;
  if (!sSel.isEmpty()) xLasViewHostF().fFileSelectF(sSel);
}

void TListViewStore::ProjSaveP(TKqJson& xSo) {
  // Without an active view the layers and the camera go into the view that
  // opening the project activates ("default" unless named), so that they
  // come back.
  ActEnsureP();
  UpdateP();
  TKqJson a = TKqJson::array();
  for (const auto& x : axItems) {
    TKqJson o = TKqJson::object();
    x->SaveJsonP(o, xProjStore);
    a.push_back(std::move(o));
  }
  for (const TKqJson& v : xViewsKept) a.push_back(v);
  xSo["ViewList"] = std::move(a);
  xSo["ViewAct"] = sStdF(sViewStore);
}

// ---------------------------------------------------------------- layers

std::unique_ptr<TViewStoreFile> TListViewStore::xViewStoreFileNewF(const TLasViewFile* x) const {
  x->LvfLogP(sFormatSafeF(QStringLiteral("get view store props [%s]"), {x->xFileData.sFnFull}), ltDebug);
  auto f = std::make_unique<TViewStoreFile>(OnColorMapByName);
  f->xVFileCenter = x->FileCenter()->xPositionF();
  f->fSelected = x->Selected();
  f->fMultiSel = x->MultiSel();
  f->fPropSel = x->PropSel();
  f->sFnFull = x->xFileData.sFnFull;
  if (const auto* l = dynamic_cast<const TLasViewFileLas*>(x); l && l->xLcF()) f->xLc->AssignP(l->xLcF());
  if (const auto* s = dynamic_cast<const TLasViewFileShp*>(x))
    f->xShpLook = TViewStoreFile::TShpLook{s->eLasShpDraw, s->xColor32, s->iShpSize, s->fFlat};
  return f;
}

void TListViewStore::ViewStoreFileApplyP(TLasViewFile* x, const TViewStoreFile* xVsf) const {
  if (!xVsf) return;
  x->LvfLogP(sFormatSafeF(QStringLiteral("set view store props [%s]"), {xVsf->sFnFull}), ltDebug);
  x->FileCenterPositionSetP(xVsf->xVFileCenter);
  // the selected entry is the list's selected layer again; the others leave
  // the selection as it is (a layer stays selected until another is)
  if (xVsf->fSelected) xView->xListLasViewFile->SetLvfSelected(x);
  x->SetMultiSel(xVsf->fMultiSel);
  x->SetPropSel(xVsf->fPropSel);
  // the panel's position follows the selected layer moved
  if (xView->xListLasViewFile->LvfSelected() == x) xView->frControl->PosInfoUpdateP();
  LookApplyP(x, xVsf);
}

void TListViewStore::LookApplyP(TLasViewFile* x, const TViewStoreFile* xVsf) const {
  if (auto* s = dynamic_cast<TLasViewFileShp*>(x); s && xVsf->xShpLook) {
    const TViewStoreFile::TShpLook& k = *xVsf->xShpLook;
    if (s->eLasShpDraw != k.iDraw || s->xColor32 != k.xColor || s->iShpSize != k.iSize || s->fFlat != k.fFlat) {
      s->eLasShpDraw = TLasShpDraw(k.iDraw);
      s->xColor32 = k.xColor;
      s->iShpSize = k.iSize;
      s->fFlat = k.fFlat;
      s->DrawShpP();
    }
    // the panel shows the selected layer's look
    if (xView->xListLasViewFile->LvfSelected() == s) xView->frProp->ColorToGuiP(s, false);
  }
  if (auto* l = dynamic_cast<TLasViewFileLas*>(x); l && l->xLcF()) {
    // the stored settings go to the colourizer of their own mode, which colours the layer then
    // (and stay with it when its points come later: the mode it had before in this session does not)
    if (xVsf->xLc->iCountF() > 0) {
      const TLasViewColorMode e = xVsf->xLc->xLciBaseF().eLvcm;
      l->ColorModeSetP(e, true);
      l->xLcF()->AssignP(xVsf->xLc.get());
      xView->xSlLvfColorModeLast.insert(l->xFileData.sFn, e);
    }
    l->PropChangeP(l, false);
    xView->frProp->FileSetP(l);
  }
}

void TListViewStore::LayerAddedP(TLasViewFile* x) {
  // a file the active view asked for takes its stored place at once, whichever
  // came first: what is saved before the view is applied once more keeps its order
  const bool fAwaited = asWaiting.removeAll(x->xFileData.sFnFull) > 0;
  if (fAwaited && xViewStoreAct) {
    QStringList asOrder;
    for (const auto& f : *xViewStoreAct->xListFile) asOrder << f->sFnFull;
    xView->xListLasViewFile->OrderByP(asOrder);
  }
  if (!xViewStoreAct) return;
  // a held view is not applied once more when its files have come (see HoldP):
  // a layer of its files takes its stored entry as it comes, asked for or not
  if (const TViewStoreFile* f = xViewStoreAct->xViewStoreFileGetF(x->xFileData.sFnFull)) {
    if (fHeld || (fApplyOnAddF && fApplyOnAddF())) ViewStoreFileApplyP(x, f);
    return;
  }
  for (const auto& f : xViewStoreAct->xListAside)
    if (f->sFnFull == x->xFileData.sFnFull) {
      // the project holds it already: nothing changes
      const QScopedValueRollback<bool> xQuiet(xView->fViewStoreLoading, true);
      LookApplyP(x, f.get());
      return;
    }
}

bool TListViewStore::fComesAsStoredF(const QString& sFnFull) const {
  return xViewStoreAct && (asWaiting.contains(sFnFull) || (fHeld && xViewStoreAct->xViewStoreFileGetF(sFnFull)));
}

std::unique_ptr<TViewStoreFileList> TListViewStore::xViewStoreFileListF() const {
  auto a = std::make_unique<TViewStoreFileList>();
  xView->xListLasViewFile->IterateAllP([&](TLasViewFile* x) { a->push_back(xViewStoreFileNewF(x)); });
  if (TLasViewFile* s = xView->xListLasViewFile->LvfSelected()) a->sFnSelected = s->xFileData.sFnFull;
  return a;
}

void TListViewStore::SetViewStoreFileList(const TViewStoreFileList& xList, bool fByUser) {
  TListLasViewFile& xLvfl = *xView->xListLasViewFile;
  // a view of one file recalled with Sync on: the file list selects that file, which brings its layer
  const bool fListFollows = fByUser && xList.size() == 1 && xView->frProp->cbxFileSync->isChecked();
  QString sMissing;
  // a view of one file shows that file, whatever else was asked for before it
  if (xList.size() == 1) xLvfl.SetFnWanted(xList.front()->sFnFull);
  xLvfl.IterateAllP([](TLasViewFile* x) { x->fMark = false; });
  asWaiting.clear();
  for (const auto& f : xList) {
    if (TLasViewFile* x = xLvfl.xLvfByNameF(f->sFnFull)) {
      ViewStoreFileApplyP(x, f.get());
      x->fMark = true;
    } else {
      asWaiting << f->sFnFull;
      if (fListFollows)
        sMissing = f->sFnFull;
      else
        xLasViewHostF().FileByNameToViewP(f->sFnFull);
      iAssignTag = int(xList.size());
      iAssignTicks = 0;
      xView->tmViewStoreAssignAfterLoad->start();
    }
  }
  for (int i = 0; i < xLvfl.iCountF();)
    if (!xLvfl[i]->fMark)
      delete xLvfl[i];  // the layer leaves the list itself
    else
      ++i;
  // in the stored order, whichever came first (the file list's file may have)
  QStringList asOrder;
  for (const auto& f : xList) asOrder << f->sFnFull;
  xLvfl.OrderByP(asOrder);
  // stored without a selected layer (as older projects may be): the first of the view's
  // layers, not the one whose read happened to end first
  if (std::none_of(xList.begin(), xList.end(), [](const auto& f) { return f->fSelected; }))
    for (const auto& f : xList)
      if (TLasViewFile* x = xLvfl.xLvfByNameF(f->sFnFull)) {
        xLvfl.SetLvfSelected(x);
        break;
      }
  if (fListFollows && !xLasViewHostF().fFileSelectF(xList.front()->sFnFull) && !sMissing.isEmpty())
    xLasViewHostF().FileByNameToViewP(sMissing);
}

void TListViewStore::AssignAfterLoadTickP() {
  TListLasViewFile& xLvfl = *xView->xListLasViewFile;
  const bool fAll = xLvfl.iCountF() >= iAssignTag;
  if (!fAll && ++iAssignTicks < iAssignTicksMax) return;
  iAssignTag = 0;
  iAssignTicks = 0;
  xView->tmViewStoreAssignAfterLoad->stop();
  if (!xViewStoreAct) return;
  if (!fAll) {
    // The shell could not show every file: name the missing ones, stop
    // waiting and apply the stored entries to the layers that came (as stored:
    // no change of the project, and the missing ones keep their entries).
    const TFlagScope xLoading(xView->fViewStoreLoading);
    QStringList asMissing;
    for (const auto& f : *xViewStoreAct->xListFile)
      if (TLasViewFile* x = xLvfl.xLvfByNameF(f->sFnFull))
        ViewStoreFileApplyP(x, f.get());
      else
        asMissing << f->sFnFull;
    LogP(sFormatSafeF(QStringLiteral("3d view [%s]: files not loaded [%s]"), {sViewStore, asMissing.join(u", ")}),
         ltWarning);
    xView->RefreshViewP();
    return;
  }
  // Applied once more with every file present; the active view is let go
  // first so that the state of the fresh layers does not overwrite it.
  const QString sName = sViewStore;
  xViewStoreAct = nullptr;
  sViewStore = QStringLiteral("-");
  const TFlagScope xReapply(fReapplying);
  SetP(sName, false);
}

// ---------------------------------------------------------------- the view's project part

void TfrLasGL3dView::ProjResetP() {
  xListViewStore->ResetP();
  // Nothing of the project before stays in the view: its layers (and with
  // them their colourizers, which the colouring window lets go of), the
  // multiple-files mode, the measure, the cut. Sync comes back on as a view of one
  // file has it; the file list's selection of the next project brings its
  // layer (told then, not now: now the list still holds the last project's).
  xMeas1 = {};
  xMeas2 = {};
  xMeasDir = {0, 0, 0, 0};
  MeasureHideP();
  if (!frControl->acCutOff->isChecked()) frControl->acCutOff->trigger();
  if (xListLasViewFile->Multiple()) xListLasViewFile->SetMultiple(false);
  xListLasViewFile->LayersTrimP(0);
  // the file the last project's list asked for is no wish of the next one's
  xListLasViewFile->SetFnWanted(QString());
  if (!frProp->cbxFileSync->isChecked()) {
    frProp->cbxFileSync->setChecked(true);
    SyncLookP();
  }
  RefreshViewP();
}

bool TfrLasGL3dView::fProjLoadF(const TKqJson& xJson) {
  // A project opened at the start may come before the view's deferred start:
  // the stored colourizers find their maps by name all the same.
  frProp->ColorMapSourceSetP();
  // whether the views are shown, first: a layer added takes its stored entry only then (older projects
  // without it leave it as it is; the simple mode keeps the box off and the project's value as it is)
  const auto it = xJson.find("ViewsShown");
  if (it != xJson.end() && it->is_boolean()) frProp->ViewStoreShowP(it->get<bool>());
  xListViewStore->ProjLoadP(xJson);
  return true;
}

void TfrLasGL3dView::ProjSaveP(TKqJson& xJson) {
  xJson["ViewsShown"] = frProp->ViewStoreShown();
  xListViewStore->ProjSaveP(xJson);
}

QString TfrLasGL3dView::sProjInfoF(const TKqJson&) { return QString(); }
