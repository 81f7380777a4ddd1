// What the whole user interface shares: the resource form with its indexed
// icon lists, the colour tables of the tool console, and the shared
// enumerations of the console and the user modes.
#pragma once

#include <QIcon>
#include <QList>
#include <QObject>
#include <QUuid>
#include <array>

#include "KqGui.h"

class TTextEditor;

// Kind of a console line.
enum TLriType : quint8 { lriComment, lriCommand, lriBrekkan, lriInternal };
enum TLasRunItmState : quint8 { lrisNew, lrisRunNow, lrisRunning, lrisDone };
enum TLasRunItmRes : quint8 { lrirOk, lrirWarn, lrirErr };
enum TLasUserMode : quint8 { lumSimple, lumExpert };

// Frames that follow the user mode.
class ILasUserMode {
 public:
  static constexpr QUuid xIid{0x1429F8D5, 0x6B5A, 0x412D, 0xA5, 0xC7, 0x54, 0x19, 0xDD, 0x9A, 0xB3, 0xD8};
  virtual ~ILasUserMode() = default;
  virtual void UserModeChangeP(TLasUserMode eLum, bool fExpert) = 0;
};

// The project file's extension, with and without the dot.
extern const QString sProjExt, sProjExtNoDot;

// Console colours, filled when the resource form is created.
extern TColorArray xClRunRamp, xClRunRampDark;
extern std::array<TColor, 4> xClLriType, xClLriTypeAlt;
extern std::array<TColor, 4> xClLrisState;
extern std::array<TColor, 3> xClLrirRes, xClLrirResLight;
// The background of a search box whose text finds nothing.
extern TColor xClSearchNotFound;

// Icons of one size, addressed by index; an index without a picture gives an
// empty icon.
class TKqImageList : public QObject {
 public:
  TKqImageList(QObject* xOwner, const QString& sName, int iSize);
  int Width() const { return iSize; }
  int Count() const { return static_cast<int>(xIcons.size()); }
  QIcon xIconF(int i) const;
  // The picture at the index; a null pixmap where there is none.
  QPixmap xPixmapF(int i) const;

 private:
  int iSize;
  QList<QIcon> xIcons;
};

// Indices of the pictures the framework uses by name.
enum TKqImage : int {
  imgTool = 1,
  imgInsert = 2,
  imgCompare = 5,
  imgDown = 11,
  imgUp = 14,
  imgSample = 21,
  imgCancel = 23,
  imgSelAll = 35,
  imgShowExclusive = 36,
  imgSelNone = 37,
  imgLayerHidden = 38,
  imgProjSave = 40,
  imgArgumentMark = 41,
  imgHistPinned = 42,
  imgProjSaveAs = 43,
  imgClose = 57,
  imgHistory = 67,
  imgScript = 74,
  imgEdit = 76,
  imgCopy = 77,
  imgErase = 79,
  imgKill = 80,
  imgClear = 81,
  imgDuplicate = 82,
  imgCommand = 83,
  imgNew = 84,
  imgRefresh = 86,
  imgLayerShown = 89,
  imgView3d = imgLayerShown,
  imgOpen = 91,
  imgSave = 93,
  imgLangDe = 105,
  imgLangEn = 106,
  imgOk = 129,
  imgSettings = 133,
  imgDelete = 139,
  imgRun = 163,
  imgItemHide = 168,
  imgFrClose = 172,
  imgFocus = 174,
  imgPinned = 177,
  imgPin = 180,
  imgFolder = 191,
  imgLocked = 196,
  imgUnlocked = 197,
  imgLangEs = 200,
  imgSearch = 208,
  imgShape = 210,
  imgLangPt = 221
};

// Pictures of the 32-pixel list that differ from the 16-pixel ones of the
// same number.
enum TKqImage32 : int { img32UserSimple = 21, img32UserExpert = 132 };

class TfmRes : public QObject {
  Q_OBJECT
 public:
  // Fills the colour tables and the icon lists; the set-up routine keeps it in fmRes.
  explicit TfmRes(QObject* xOwner);
  ~TfmRes() override;
  TKqImageList* iml10;
  TKqImageList* iml16;
  TKqImageList* iml32;
  // The default colour theme of every text editor (JSON, see TextHighlighter.h).
  QByteArray xTextEditorColorsDefault;
  // Gives an editor the framework look: the dark default colours, a fixed
  // font of size 9, no margins, Tab keys left to the focus chain.
  void TextEditorSetDefaultP(TTextEditor* xTe) const;
};

// The resource form; nil until the set-up routine created it.
extern TfmRes* fmRes;
// The 16-pixel icon of the index; an empty icon without the resource form.
QIcon xImageF(int iIndex);
