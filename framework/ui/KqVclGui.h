// Helpers on controls: DPI scaling, the form or panel that holds a control,
// the union of child bounds, placing a control aligned to another, keeping a
// rectangle on its monitor, drawing aligned or highlighted text and colour
// dots, the look of a disabled edit, and small menu and page builders.
// GUI thread only.
#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <functional>

#include "KqGui.h"

class QAction;
class QFontMetrics;
class QLineEdit;
class QMenu;
class QPainter;
class QScreen;
class QScrollArea;
class QTabWidget;
class QTimer;
class QWidget;

enum TAlignXPos : quint8 { axLeft, axCenter, axRight };
enum TAlignYPos : quint8 { ayTop, ayCenter, ayBottom };
enum TTextAlign : quint8 { taLeftJustify, taRightJustify, taCenter };

// Scales a value designed at 96 pixels per inch to the control's resolution, and back.
int iPpiScaleF(const QWidget* x, int iValue);
int iPpiUnscaleF(const QWidget* x, int iValue);
// The average width of the letters A..Z and a..z in the font.
int iAvgCharWidthF(const QFontMetrics& xFm);

// The control itself or its nearest parent of the class; true when found.
bool fParentOfClassF(QWidget* x, const char* sClassName, QWidget*& xFound);
// The main window (xKqMainForm) as a widget; nil before it exists.
QWidget* xMainWindowF();
// The window that holds the control; without one (a frame without parent)
// the main window. xParentFormF raises EOwnUnexpected instead.
QWidget* xFormOfControlF(QWidget* x);
QWidget* xParentFormF(QWidget* x);
bool fVisibleInParentsF(const QWidget* x);
// Shows the control and every parent up to the window (or a floating dock panel).
void ShowToFrontP(QWidget* x);
void FocusSafeP(QWidget* x);
// The control, then its child widgets from the last to the first, depth
// first, until the callback returns true.
bool ControlsIterateP(QWidget* x, const std::function<bool(QWidget*)>& xFunc);
// The union of the geometries of all child widgets (every depth, each in its
// own parent's coordinates); the control's own geometry without any.
QRect xControlBoundsAutoF(const QWidget* x, bool fVisibleOnly);

QScreen* xMonitorOfF(const QWidget* x);
// The top-left point that keeps the rectangle inside the screen's work area
// (or full bounds); unchanged without a screen.
QPoint xRectInMonitorF(const QRect& r, const QScreen* xScreen, bool fWorkArea);
// Moves a window into the screen of xRel (or its own); true when it moved.
bool fControlPlaceF(QWidget* x, const QWidget* xRel, bool fWorkArea);
// The top-left point of a w x h box placed at the control.
QPoint xAlignedPosF(int w, int h, const QWidget* x, TAlignXPos eX, TAlignYPos eY, bool fXInside,
                    bool fYInside, bool fToScreen, int iXOffs, int iYOffs, bool fKeepInMonitor);
// Places the control at the target; iRelation 0 decides: 1 the target is the
// parent, 2 both share the parent, 3 screen coordinates.
void AlignToControlP(QWidget* x, const QWidget* xTarget, TAlignXPos eX, TAlignYPos eY, bool fXInside,
                     bool fYInside, int iRelation, int iXOffs, int iYOffs, bool fKeepVisible, bool fWorkArea);
// A stored window rectangle pulled back onto the work area of its nearest screen.
QRect xRectKeepVisibleF(const QRect& r);
QRect xRectKeepVisibleF(const QRect& r, const QRect& xWorkArea);
// A window rectangle no larger than the work area of its nearest screen: a
// side that is longer becomes the work area's and is moved onto it (a window
// saved on a larger screen opens whole on a smaller one).
QRect xRectFitScreenF(const QRect& r);
QRect xRectFitScreenF(const QRect& r, const QRect& xWorkArea);

void ActionEnableShowP(QAction* x, bool f);
// An action of a form's or frame's action list: triggering it logs
// "Exec[name]" (unless its Tag is negative) and runs the handler; an
// exception of the handler goes to the application's exception handler.
QAction* xActionCreateF(QObject* xAl, const QString& sName, const QString& sCaption, int iImage,
                        const std::function<void()>& xOnExecute);
// A one-shot timer of the owner; an exception of the handler goes to the
// application's exception handler.
QTimer* xOneShotTimerF(QObject* xOwner, const QString& sName, int iMs, const std::function<void()>& xOnTimer);
// Gives every action of the list the picture of its "ImageIndex" from the
// resource form's 16-pixel list.
void ActionImagesApplyP(QObject* xAl);

// Canvas helpers.
void ColorSwatchDrawP(QPainter& xCanvas, const QRect& xClip, TColor xColor, int iPercent);
void TextOutAlignedP(QPainter& xCanvas, const QRect& r, const QString& s, TTextAlign eAlign);
// Characters iStart + 1 .. iEnd on the highlight background; a negative start
// draws the text plainly.
void TextOutHighlightP(QPainter& xCanvas, int x, int y, const QString& s, int iStart, int iEnd, TColor xBack,
                       TColor xBackHigh, TColor xFont);

// Disabled: the edit leaves the style and shows salmon with black text.
void EditLookEnabledP(QLineEdit* x, bool fEnabled);

void MenuItemActionAddP(QMenu* xMenu, QAction* xAction);
QAction* xMenuItemAddF(QMenu* xMenu, const QString& sCaption, const std::function<void()>& xOnClick,
                       int iImage);
// The item itself when no menu holds it yet, else a copy of it.
void MenuItemCopyP(QMenu* xMenu, QAction* xItem);
void TabsHideAllP(QTabWidget* x);
// A frameless scroll box named sName on xParent holding xContent: the content
// takes the box's size but never less than its own minimum size, so a panel
// narrower or lower than the content scrolls instead of cutting it, and the
// panel's own width stays free.
QScrollArea* xScrollBoxF(QWidget* xParent, QWidget* xContent, const QString& sName);
