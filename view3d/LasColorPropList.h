// The editor of a whole colourizer: a frame list of item editors, the
// colourizer-wide settings (alpha, comparison with the reference file),
// export and import of ".lcc" files and up to 49 favourites in the data
// folder. It reaches the layers only through ILasColorLayers.
#pragma once

#include <QList>
#include <functional>

#include "KqVclList.h"
#include "LasColorizer.h"

class QCheckBox;
class QComboBox;
class QMenu;
class QToolButton;
class TColorButton;

// What the layer panel does for the colourizer editor.
class ILasColorLayers {
 public:
  virtual ~ILasColorLayers() = default;
  // Each selected layer takes the editor's content (xGuiToData fills its
  // colourizer) and recolours.
  virtual void ColorChangeApplyP(const std::function<void(TLasColorizer&)>& xGuiToData) = 0;
  // The selected layers switch to a colour mode.
  virtual void ColorModeSetP(TLasViewColorMode eLvcm) = 0;
  // The panel's Alpha box (forwarded to the layers).
  virtual void AlphaBoxSetP(bool f) = 0;
};

// Lets the user pick a colour map for an item at the button; runs xDone
// after the item took a map. Installed by the colour-map frame.
using TColorMapChooser =
    std::function<void(TColorButton* xBtn, TLasViewColorMode eLvcm, TLasColorizerItem* xLci, const std::function<void()>& xDone)>;

class TfrLasColorPropList : public TfrKqVclList {
  Q_OBJECT
 public:
  explicit TfrLasColorPropList(QObject* AOwner);
  void InitP() override;
  void SetFrLitem(TfrKqVclLitem* x) override;
  void ListItemChangedP(TfrKqVclLitem* x) override;
  TfrKqVclLitem* xItemAddF() override;
  void ItemDeleteBeforeP(TfrKqVclLitem* x, int i) override;
  // The item moves with its frame (the base item stays first).
  bool fItemMoveF(TfrKqVclLitem* x, int iFrom, int iTo) override;

  // Shows the colourizer; none (its layer goes) shows nothing and lets go of
  // the one shown.
  void DataToGuiP(TLasColorizer* xLcIn);
  void GuiToDataP(TLasColorizer* xLcOut);
  // When it shows xLcIn: every item's input range anew (after a prepare).
  void RangeShowP(const TLasColorizer* xLcIn);
  // Lets the selected layers take the content, unless a change runs.
  void DoOnChangeP();
  void ColorModeSetP(TLasViewColorMode e);
  void ColorMapClickP(TColorButton* xBtn, TLasViewColorMode eLvcm, TLasColorizerItem* xLci, const std::function<void()>& xDone);
  static TColorMapChooser xColorMapChooser;

  // The action steps with a file name (the dialogs ask for it).
  void ColorExportToP(const QString& sFn);
  void ColorImportFromP(const QString& sFn);
  void FavoriteSaveP();
  void FavoriteLoadP(int n);
  void FavoriteDelP();
  void FavoritesLoadP();
  std::function<QString()> sDataDirF;  // the data folder; the program's by default

  ILasColorLayers* xFrLasGL3dProp = nullptr;
  // The colourizer shown; it belongs to a layer, which lets go of it here
  // (DataToGuiP with none) before it frees it.
  TLasColorizer* xLc = nullptr;
  int iFavoriteIdx = -1;
  QList<int> aiFavorite;  // favourite numbers with controls

  QCheckBox *cbxAlpha, *cbxColorRefCalc, *cbxColorRefPosFix, *cbxColorRefDropEqualXy, *cbxColorRefDropEqualColor,
      *cbxColorRefDropEqualXyz, *cbxColorRefDropUnequalXyz;
  QComboBox* cbxLasColorCombineRef;
  QWidget* pnlColorRef;
  QAction *acResetColor, *acColorExport, *acColorImport, *acFavoriteSave, *acFavoriteDel;
  QMenu* mniFavorite;

 private:
  void FavoriteControlsP(int n, bool fMake);
  void FavoriteMenuUpdateP();
  void OnAllClick();
  bool fChanging = false;
  bool fDataToGui = false;
  bool fDestroying = false;
};
