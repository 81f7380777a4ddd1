// The layer panel of the 3D view ("frProp"): the owner-drawn layer list with
// its two flags per layer (shown, takes part in property changes), the
// colour mode buttons with lock and the C-key cycle, point size, alpha,
// constant colour, raster size, shape style, background, multiple files and
// sync, the extended colouring window and the colour-map button; and the
// default colourizer of each colour mode.
#pragma once

#include <QPoint>
#include <QPointer>
#include <array>
#include <memory>
#include <vector>

#include "KqRes.h"
#include "KqVclFr.h"
#include "LasBase.h"
#include "LasColorPropList.h"
#include "LasColorizer.h"

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMainWindow;
class QMenu;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolBar;
class TColorButton;
class TfrKqEditColorPopup;
class TfrKqEditNum;
class TfrKqEditNumTbr;
class TfrKqEditNumTbrPntSize;
class TfrKqHist;
class TfrKqPopup;
class TfrLasGL3dView;
class TLasViewFile;

class TfrLasGL3dProp : public TfrKq, public ILasColorLayers, public ILasUserMode {
  Q_OBJECT
 public:
  // The owner is the view.
  explicit TfrLasGL3dProp(QObject* AOwner);
  ~TfrLasGL3dProp() override;

  void InitP() override;
  void InitTimerP();
  // Installs the colour-map frame as the provider of named maps (once): for
  // the default colourizers and the stored views' ones.
  void ColorMapSourceSetP();
  void UserModeChangeP(TLasUserMode eLum, bool fExpert) override;

  // Adds the layer to the list (appended and selected) or updates its text.
  void FileSetP(TLasViewFile* x);
  void FileListRemoveP(TLasViewFile* x);
  // The rows in the order of the layers given (rows of other layers after them).
  void FileOrderP(const std::vector<TLasViewFile*>& ax);
  void ColorToGuiP(TLasViewFile* x, bool fUpdatePropList);
  // A layer's colourizer goes: the colouring window, when it shows it, lets go
  // of it and shows nothing until a layer is shown again.
  void ColorizerFreeP(const TLasColorizer* x);
  void GuiToColorP(TLasViewFile* x);
  void DataLoadAllStateP(bool fPreview);
  // Sets the box without asking anything.
  void MultipleFilesSetP(bool f);
  // The layer above the selected item / below the given layer's item (multiple files only).
  TLasViewFile* xLvfRefF() const;
  TLasViewFile* xLvfNextF(const TLasViewFile* x) const;
  // Keys the view does not handle: C cycles the colour mode.
  void rbtColorModeKeyPress(int iKey);
  void ColorModeToggleP();
  TLasViewColorMode ColorModeCurrent() const { return eLvcm; }
  // The stored views' names in the popup list, in step with the view's stored views.
  void ViewStoreAddP(const QString& sName);
  void ViewStoreRemoveP(const QString& sName);
  // The stored-view popup: made (and, unless fPrepare, shown) at the name edit.
  TfrKqHist* xViewStoreHistF(bool fPrepare);

  // The layer list.
  TLasViewFile* xLvfOfRowF(int i) const;
  int iRowOfF(const TLasViewFile* x) const;
  // Flag 0: shown (MultiSel), 1: takes part in property changes (PropSel).
  bool fFlagF(int iRow, int iFlag) const;
  void FlagSetP(int iRow, int iFlag, bool f);
  void FlagToggleP(int iRow, int iFlag);
  // "Ansichten" as the project keeps it; the box shows it in the expert mode
  // and is off in the simple mode, which changes nothing the project keeps.
  void ViewStoreShowP(bool f);
  bool ViewStoreShown() const { return fViewStoreShown; }
  void ExclusiveP();
  void ListClickP();
  // The press and release of a mouse button over the list, and a double click (list coordinates).
  void ListMouseDownP(QPoint xPt);
  void ListMouseUpP(QPoint xPt);
  void ListDblClickP();
  void MoveP(int iDelta);
  // The flag column under a list x coordinate: 0, 1, or more for the name.
  int iColumnOfF(int x) const;

  void acFileRemoveThisExecute();
  void acFileRemoveSelExecute();
  void cbxMultipleFilesClick();
  void btnColorExtendedClick();
  void btnColorMapClick();

  // ILasColorLayers: what the colourizer list frame asks of the layers.
  void ColorChangeApplyP(const std::function<void(TLasColorizer&)>& xGuiToData) override;
  void ColorModeSetP(TLasViewColorMode e) override;
  void AlphaBoxSetP(bool f) override;

  std::array<std::unique_ptr<TLasColorizer>, iLasViewColorModeCount> axLasColorizerDefault;
  TLasViewColorMode eLvcm = lcRgb;
  QPoint xPtDown;

  QListWidget* xlbxFiles;
  QWidget* pnlViewStore;
  QLabel* lbViewStore;
  QToolBar* tbrView;
  QLineEdit* edViewName;
  QWidget* pnlLayer;
  QLabel* lbFilesT;
  QCheckBox *cbxFileSync, *cbxMultipleFiles, *cbxViewStore;
  bool fViewStoreShown = false;
  QWidget* pnlViewMulti;
  QToolBar* tbrFiles;
  QLabel* xlbListInfo;
  QWidget* pnlSync;
  TfrKqEditColorPopup* frKqEditColorBgnd;
  QTabWidget* pc;
  QWidget *tshLaz, *tshBmp, *tshShp;
  QWidget* pnlLazTop;
  QRadioButton *rbtColorByRgb, *rbtColorClassify, *rbtColorConstant, *rbtColorIntensity, *rbtColorPntSrc,
      *rbtColorReturn, *rbtColorScanAngle, *rbtColorUserData, *rbtColorZ, *xrbtOther;
  // The button of each mode (lcCoordX and lcCoordY share xrbtOther).
  std::array<QRadioButton*, iLasViewColorModeCount> arbtMode{};
  TColorButton* btnColorMap;
  TColorButton* btnDataLoadAll;
  TfrKqEditNumTbrPntSize* frKqEditNumTbrPntSize;
  QPushButton* btnColorExtended;
  QCheckBox *cbxAlpha, *cbxShine;
  QToolBar* tbrColorMode;
  TfrKqEditColorPopup* frKqEditColorPt;
  TfrKqEditNum* frRasterSize;
  QRadioButton *rbtShpLine, *rbtShpArea, *rbtShpWall;
  TfrKqEditColorPopup* frKqEditColorShp;
  TfrKqEditNumTbr* frKqEditNumShpSize;
  QCheckBox* cbxShpFlat;
  QAction *acDataLoadAll, *acFileSelAll, *acFileSelNone, *acFileRemoveThis, *acFileRemoveSel, *acFileCenterSet,
      *acFileLoadAll, *acFileShowExclusive, *acMoveUp, *acMoveDown, *acColorModeLock, *acViewSelect, *acViewAdd,
      *acViewDelete;
  QMenu* ppmFile;
  // The extended colouring window "fmColorEx" and its list frame, made on first use.
  QMainWindow* xFmColorEx = nullptr;
  TfrLasColorPropList* frLasColorPropList = nullptr;
  // The stored-view popup's list while the popup exists.
  QPointer<TfrKqHist> xFrViewStore;

 protected:
  bool eventFilter(QObject* xObj, QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  // A change of the panel's settings for every layer taking part.
  void ChangeForwardP(bool fMapReset = false);
  void ModeButtonClickP(TLasViewColorMode e);
  void ModeButtonCheckP(TLasViewColorMode e);
  void ColorMapButtonPlaceP();
  void CaptionSetP();
  void ColorExMakeP();
  void ResizeP();
  QString sItemTextF(const TLasViewFile* x) const;
  int iColumnWidthF() const;
  TfrLasGL3dView* xView;
  QPointer<TfrKqPopup> xPopupViewStore;
  bool fChanging = false;
  bool fColorMapSource = false;
};
