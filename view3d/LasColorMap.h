// Colour maps of the user database: the editor of one map (entries with
// value, colour, description and a preview of the run to the next entry,
// the colour mode, name, description and a save button) and the one frame
// that shows the maps in a grid beside the editor, fetches maps by name
// for the colourizers and announces a map saved anew.
#pragma once

#include <QHash>
#include <QList>
#include <functional>
#include <memory>

#include "KqNotify.h"
#include "KqVclGr32.h"
#include "KqVclFrAllPnlGrid.h"
#include "KqVclList.h"
#include "LasColorPropList.h"

class QPushButton;
class QRadioButton;
class TdmUser;
class TfrKqEditColorPopup;
class TfrKqEditNum;
class TfrKqEditTxt;
class QFontMetrics;
class QLineEdit;

class TfrKqVclColorMapLitem : public TfrKqVclLitem {
  Q_OBJECT
 public:
  explicit TfrKqVclColorMapLitem(QObject* AOwner);
  // Recomputes and repaints the preview.
  void ColorUpdateP();
  void PreviewStepsP();

  QWidget* pnlCli;
  TfrKqEditNum* frNum;
  QLineEdit* edDesc;
  TfrKqEditColorPopup* frColor;
  QWidget* pbx;
  TColorMapMode eCmmPreview = cmmFloor;
  uint8_t iSteps = 0;
  TColorMap32 xMap;
  QList<TColor32> axBlend;
  TColorMap32List* xCml = nullptr;
  // The widths of the line's parts; the preview's narrowest holds a few cells.
  static constexpr int iNumWidth = 60, iColorWidth = 32, iPreviewMinWidth = 48;
  static int iDescWidthF(const QFontMetrics& xFm);
  // The narrowest width of a whole entry line.
  static int iLineWidthMinF(const QFontMetrics& xFm);

 protected:
  bool eventFilter(QObject* xObj, QEvent* e) override;

 private:
  void pbxPaint();
};

class TfrKqVclColorMapList : public TfrKqVclList {
  Q_OBJECT
 public:
  explicit TfrKqVclColorMapList(QObject* AOwner);
  void InitP() override;
  void ListItemChangedP(TfrKqVclLitem* x) override;
  // Fills the editor from a map; leaves it unchanged (fChanged False).
  void InitItemsP(TColorMap32List* xCml);
  // Writes name, description, mode and the entries in list order into a map.
  void CmlAssignP(TColorMap32List* xCml);
  void UpdateAllP();
  // Asks "Änderungen speichern?" when there are changes; True for Yes.
  bool fCheckSaveF();
  void btnSaveClick();
  void ModeSetP(TColorMapMode e);

  QRadioButton *rbtLinear, *rbtFloor, *rbtCeil, *rbtBlend;
  TfrKqEditTxt *frEditName, *frEditDescription;
  QPushButton* btnSave;
  std::function<void(QObject*)> OnSave;
  bool fChanged = false;
  TColorMapMode eCmm = cmmLinear;

 private:
  bool fInCreate = false;
};

class TfrLasColorMap : public TfrKqAllPnlGrid {
  Q_OBJECT
 public:
  explicit TfrLasColorMap(QObject* AOwner);
  ~TfrLasColorMap() override;
  void InitP() override;
  // Hides and saves pending changes after asking.
  void HideP() override;
  // The one frame, made on first use with the user database of xDmF.
  static TfrLasColorMap* xInstF();
  static std::function<TdmUser*()> xDmF;
  static void InstFreeP();

  // A map by name: cached, else read from the database and cached, else
  // "Rainbow", else the built-in default (never cached).
  TColorMap32List* xCmlByNameF(const QString& sName);
  // The current row's map into the editor (after the save check).
  void LoadCurrentP();
  // Stores the editor's map; a cached map of that name is reloaded in place
  // and announced. A failed store reports the error and keeps everything.
  void SaveP();
  // The chooser of the colourizer editor: the maps of the database in a
  // lookup popup at the button; the item keeps following saves of its map
  // until it goes, chooses again or the button (its frame) goes: xDone
  // belongs to the button's frame and never runs after it.
  void ColorMapChooseP(QWidget* xBtn, TLasViewColorMode eLvcm, TLasColorizerItem* xLci, const std::function<void()>& xDone);
  void MapPickedP(TLasColorizerItem* xLci, TLasViewColorMode eLvcm, const QString& sName, const std::function<void()>& xDone,
                  QObject* xCtx = nullptr);

  TKqNotifier<TColorMap32List*>* xNotiCm;
  TColorMap32List xCmlWork;
  TfrKqVclColorMapList* xFrCm;
  TdmUser* xDm = nullptr;

 private:
  void ItemGoneP(TLasColorizerItem* x);
  QHash<QString, std::shared_ptr<TColorMap32List>> xListLoaded;  // by lower-case name
  struct TSubscription {
    TKqNotifier<TColorMap32List*>::TProcRef xProc;
    QMetaObject::Connection xCtxGone;  // ends the subscription with its button
  };
  void UnsubscribeP(TLasColorizerItem* x);
  QHash<TLasColorizerItem*, TSubscription> xSubscribed;
  TLasColorizerItem* xLciPending = nullptr;  // the item an open chooser picks for
  bool fInSave = false;
  bool fLoading = false;
};
