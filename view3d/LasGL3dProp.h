// The layer panel, as far as the view and its layers use it: the default
// colourizer of each colour mode, the layer list with its order, the colour
// mode buttons with the C-key cycle, point size, alpha and shine, and the
// multiple-files and sync switches.
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QWidget>
#include <array>
#include <memory>

#include "LasBase.h"
#include "LasColorizer.h"

class QAction;
class QCheckBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TfrLasGL3dView;
class TLasViewFile;

class TfrLasGL3dProp : public QWidget {
  Q_OBJECT
 public:
  explicit TfrLasGL3dProp(TfrLasGL3dView* xViewIn);
  ~TfrLasGL3dProp() override;

  void InitTimerP() {}
  // Adds the layer to the list (selecting its item) or updates its text.
  void FileSetP(TLasViewFile* x);
  void FileListRemoveP(TLasViewFile* x);
  void ColorToGuiP(TLasViewFile* x, bool fUpdatePropList);
  void GuiToColorP(TLasViewFile* x);
  // The layer above the selected item / below the given layer's item (multiple files only).
  TLasViewFile* xLvfRefF() const;
  TLasViewFile* xLvfNextF(const TLasViewFile* x) const;
  // Keys the view does not handle: C cycles the colour mode.
  void rbtColorModeKeyPress(int iKey);
  void ColorModeToggleP();
  void MultipleFilesSetP(bool f);
  void DataLoadAllStateP(bool fPreview);
  TLasViewFile* xLvfOfRowF(int i) const;

  std::array<std::unique_ptr<TLasColorizer>, iLasViewColorModeCount> axLasColorizerDefault;
  TLasViewColorMode eLvcm = lcConstant;
  QAction* acColorModeLock;
  QCheckBox* cbxFileSync;
  QCheckBox* cbxMultipleFiles;
  QCheckBox* cbxViewStore;
  QCheckBox* cbxAlpha;
  QCheckBox* cbxShine;
  QSpinBox* edPntSize;
  QWidget* pnlSync;
  QWidget* pnlViewMulti;
  QLabel* lbFilesT;
  QListWidget* lstFiles;
  QPushButton* btnDataLoadAll;
  std::array<QRadioButton*, iLasViewColorModeCount> arbtMode{};  // lcCoordX and lcCoordY share xrbtOther

 private:
  QString sItemTextF(const TLasViewFile* x) const;
  int iRowOfF(const TLasViewFile* x) const;
  void CaptionSetP();
  void ModeButtonCheckP(TLasViewColorMode e);
  TfrLasGL3dView* xView;
  bool fChanging = false;
};
