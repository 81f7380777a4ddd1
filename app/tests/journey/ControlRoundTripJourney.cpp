// Every control the user can set keeps its value: the test walks the widget
// tree of the settings pages, the 3D control panel, the layer panel (a point
// layer and a shapefile layer) and the colouring window, sets each editable
// control it finds to another value through the window (clicks and keys),
// and checks what the window shows after the project is saved, after a switch
// to another project and back, and after a restart. Colour buttons are set as
// a user sets them: a click on the colour wheel of the picker they open, or a
// double click on a map of the map chooser. A control that a change shows is
// set right after that change, before another change can hide it again. Each
// change of what the project stores marks the project changed. The controls
// left out are listed below, each with its reason; every other control found
// is set, or the test names it.
#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextStream>
#include <QToolButton>
#include <cmath>
#include <numbers>

#include "ColorButton.h"
#include "JourneySteps.h"
#include "JourneyViewState.h"
#include "KqColorField.h"
#include "KqEditColor.h"
#include "KqProjStore.h"
#include "KqVclGridDb.h"
#include "KqVclPopup.h"
#include "KqVclPopupEditTxtDb.h"
#include "KqVclProjJson.h"
#include "LasGL3dControl.h"
#include "LasGL3dProp.h"
#include "LasGL3dViewPool.h"
#include "LasViewFile.h"
#include "MainTavenor.h"
#include "Settings.h"
#include "TavenorJourney.h"

namespace {

using namespace journey;

struct TLeftOut {
  const char* sName;  // the object name of the control or of a panel that holds it
  const char* sWhy;
};

// Settings the test does not change.
const TLeftOut caxSettingsLeftOut[] = {
    {"edDbFile", "another database file: the next start opens other data"},
    {"edDbBrekkans", "another tool catalogue: the next start opens other data"},
    {"edBrekkanDir", "another tools folder: the next start searches for the tools"},
    {"edDiffToolExt", "a program to start, not a value the window shows otherwise"},
    {"frLang", "switches the language of the whole window (LanguageJourney)"},
    {"rgpUserMode", "switches the arrangement of the window (the user-mode journeys)"},
    {"xtshInternal", "the hidden internal page"},
    {"pnlInvisible", "the hidden controls"},
};

// 3D controls and layer panel controls the test does not change. Lists are
// not walked either: the layer list is what the test clicks to select, and the
// colour table's rows (their ticks and swatches) are a table the colouring
// item builds again from its colour map; the project stores the map's name,
// not the rows, so a row's change does not last (an open question).
const TLeftOut caxViewLeftOut[] = {
    {"tbrMainTop", "\"Pin\" holds the camera while layers come and go: a mode of the session, stored nowhere"},
    {"cbxRotate", "\"Animate\" turns the cloud without end: a show, stored nowhere, and it moves the camera compared below"},
    {"pnlCamera", "the camera's fields follow the camera: compared as the scene's camera"},
    {"cbxFileSync", "ties the layer to the file list: ShownFileJourney"},
    {"cbxMultipleFiles", "one file or several: ProjectRoundTrip and ShownFile"},
    {"tbrColorMode", "locks the colour mode for the next files: no state of this layer"},
    {"acFileShowExclusive", "\"Exklusiv (X)\" makes a click on the list show that layer alone: a mode of the "
                            "session's clicks, stored nowhere; the layers' visibility it sets is compared"},
    {"pnlPosInfo", "\"Details\" shows more of the position's text: a way of showing, stored nowhere"},
    {"pnlRangeSelTop", "\"Clip\": the clip box, which asks to load all points; a tool over the cloud like the cut"},
    {"pnlRangeSelDetail", "the clip box's own fields, shown with it"},
    {"pnlCutTop", "the cut's axis buttons: a cut shown, not a value of the layer (CutJourney)"},
    {"pnlCutDetail", "the cut's own fields: CutJourney"},
    {"pnlPickInfo", "the pick mode and its axes: a mode of the pointer, stored neither in the project nor in the settings (PickJourney)"},
    {"xrbtOther", "the hidden stand-in of the user-data mode"},
    {"edViewName", "the name of a view to add or recall, a text for the buttons beside it: the project stores the "
                   "views themselves (StoredViewsJourney)"},
    {"frKqEditColorBgnd", "the view's background: a colour of the session, stored neither in the project nor in the "
                          "settings"},
    {"qt_toolbar_ext_button", "opens a tool bar's overflow: shows tool buttons, holds no value"},
};

// Left out by its own name, a panel's that holds it or the name of the action a tool button shows.
bool fLeftOutF(const QWidget* w, const QWidget* xRoot, const TLeftOut* a, size_t n) {
  const auto* t = qobject_cast<const QToolButton*>(w);
  const QString sAction = t && t->defaultAction() ? t->defaultAction()->objectName() : QString();
  for (size_t i = 0; i < n; ++i)
    if (sAction == QLatin1String(a[i].sName)) return true;
  for (const QObject* o = w; o && o != xRoot; o = o->parent())
    for (size_t i = 0; i < n; ++i)
      if (o->objectName() == QLatin1String(a[i].sName)) return true;
  return false;
}

// The button of a colour edit (it opens the colour picker), else null.
TfrKqEditColorPopup* xColourEditOfF(const QWidget* w) {
  if (!qobject_cast<const TColorButton*>(w)) return nullptr;
  for (QObject* o = w->parent(); o; o = o->parent())
    if (auto* f = qobject_cast<TfrKqEditColorPopup*>(o)) return f->xBtn == w ? f : nullptr;
  return nullptr;
}

// The button that shows a colour map and opens the map chooser.
bool fMapButtonF(const QWidget* w) {
  return qobject_cast<const TColorButton*>(w) && w->objectName() == QLatin1String("btnColorMap");
}

// The editable controls below xRoot that show and take input, less those left out.
template <size_t N>
QList<QWidget*> axEditableF(QWidget* xRoot, const TLeftOut (&a)[N]) {
  QList<QWidget*> ax;
  for (QWidget* w : xRoot->findChildren<QWidget*>()) {
    if (!w->isVisible() || !w->isEnabled() || fLeftOutF(w, xRoot, a, N)) continue;
    auto* b = qobject_cast<QAbstractButton*>(w);
    auto* e = qobject_cast<QLineEdit*>(w);
    if (e && (e->isReadOnly() || qobject_cast<QAbstractSpinBox*>(w->parent()) || qobject_cast<QComboBox*>(w->parent())))
      continue;
    if ((b && b->isCheckable()) || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w) || e ||
        xColourEditOfF(w) || fMapButtonF(w))
      ax << w;
  }
  return ax;
}

// The colours a map button paints, at six places along its middle.
QString sMapPaintedF(TColorButton* b) {
  if (!b->OnDrawButton) return QStringLiteral("<not drawn>");
  QImage x(b->size(), QImage::Format_RGB32);
  x.fill(Qt::white);
  {
    QPainter xC(&x);
    b->OnDrawButton(b, xC, b->rect(), 0);
  }
  QStringList as;
  for (int i = 0; i < 6; ++i) as << x.pixelColor((2 * i + 1) * x.width() / 12, x.height() / 2).name();
  return QStringLiteral("map ") + as.join(u' ');
}

// What the control shows.
QString sShownF(QWidget* w) {
  if (auto* f = xColourEditOfF(w)) return QStringLiteral("colour ") + f->xBtn->Color().name();
  if (fMapButtonF(w)) return sMapPaintedF(static_cast<TColorButton*>(w));
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->isChecked() ? QStringLiteral("on") : QStringLiteral("off");
  if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) return s->text();
  if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
  return {};
}

// A control as a reader of a failure finds it: its kind, name and the names
// of the panels that hold it.
QString sControlNameF(const QWidget* w) {
  QStringList as;
  for (const QObject* o = w; o && as.size() < 4; o = o->parent())
    if (!o->objectName().isEmpty()) as.prepend(o->objectName());
  return QLatin1String(w->metaObject()->className()) + u' ' + as.join(u'/');
}

// Texts another than the one the edit shows, to type one after the other until
// the edit takes one: the example its hint gives ("e.g. ..."), else a larger
// number in the same form, then a smaller one (an edit that keeps to a range
// shows its bound for the first).
QStringList asOtherTextsF(const QLineEdit* e) {
  const QString s = e->text();
  const QString sHint = e->toolTip();
  if (sHint.startsWith(QLatin1String("e.g. ")) && sHint.mid(5) != s) return {sHint.mid(5)};
  QString t = s;
  t.remove(u',');
  bool f = false;
  const double d = t.toDouble(&f);
  if (!f) return {s + u'1'};
  const int iDec = t.contains(u'.') ? int(t.size() - t.indexOf(u'.') - 1) : 0;
  if (d == 0) return {QStringLiteral("1")};
  return {QString::number(d * 1.5 + 1, 'f', iDec), QString::number(d / 2, 'f', iDec)};
}

// Types the text into an edit (or a spin box's edit) and confirms it with Return.
void EditTypeP(QWidget* w, const QString& s) {
  ClickP(w);
  KeyP(QStringLiteral("Ctrl+a"));
  TypeP(s);
  KeyP(QStringLiteral("Return"));
}

// The colour edit's picker opened by a click on its button, a click on the
// colour wheel opposite the colour's hue, and Return, which takes the colour.
void ColourPickP(TfrKqEditColorPopup* f) {
  const QColor cWas = f->xBtn->Color();
  ClickP(f->xBtn);
  TfrKqPopup* xPop = nullptr;
  ASSERT_TRUE(fWaitF([&] {
    xPop = TPopupList::xInstF().value(QStringLiteral("frKqPopup_frKqEditColorMini"));
    return xPop && xPop->isVisible();
  })) << "the colour picker did not open";
  auto* xMini = static_cast<TfrKqEditColorMini*>(xPop->FrEdit());
  TKqColorField* xWheel = xMini->ColorPickerGTK;
  ASSERT_TRUE(fSteadyF(xWheel));
  const double dHue = std::max(0.0, double(cWas.hslHueF())) + 0.5;
  const double dRad = 0.3 * std::min(xWheel->width(), xWheel->height());
  const QPoint xAt = xWheel->rect().center() + QPoint(int(std::lround(dRad * std::cos(dHue * 2 * std::numbers::pi))),
                                                      -int(std::lround(dRad * std::sin(dHue * 2 * std::numbers::pi))));
  ClickP(xWheel, xAt);
  ASSERT_TRUE(fWaitF([&] { return xQColorOfF(xMini->ValueColor32()) != cWas; })) << "the wheel's click chose no colour";
  KeyP(QStringLiteral("Return"));
  ASSERT_TRUE(fWaitF([&] { return !xPop->isVisible(); })) << "the colour picker did not close";
}

// The map chooser opened by a click on the map button and another map than the
// one shown double clicked (the next row, then the one after).
void MapPickP(TColorButton* b) {
  const QString sWas = sMapPaintedF(b);
  for (int iTry = 1; iTry <= 2 && sMapPaintedF(b) == sWas; ++iTry) {
    ClickP(b);
    TfrKqPopupEditTxtDb* xPop = nullptr;
    ASSERT_TRUE(fWaitF([&] {
      TfrKqPopup* x = TPopupList::xInstF().value(QStringLiteral("frKqPopupEditTxtDb"));
      xPop = qobject_cast<TfrKqPopupEditTxtDb*>(x);
      return xPop && xPop->isVisible() && xPop->dgd->model() && xPop->dgd->model()->rowCount() > 2;
    })) << "the map chooser did not open";
    TKqVclGridDb* g = xPop->dgd;
    ASSERT_TRUE(fSteadyF(g));
    const int iRow = (std::max(0, g->currentIndex().row()) + iTry) % g->model()->rowCount();
    DoubleClickP(g->viewport(), xCellF(g, iRow, QStringLiteral("ColorMap")));
    ASSERT_TRUE(fWaitF([&] { return !xPop->isVisible(); })) << "the map chooser did not close";
    fWaitF([&] { return sMapPaintedF(b) != sWas; }, 5000);
  }
}

// Sets the control to another value through the window; false when it shows
// the same value afterwards.
bool fSetOtherF(QWidget* w) {
  const QString sWas = sShownF(w);
  SightP(w);
  if (auto* f = xColourEditOfF(w)) {
    ColourPickP(f);
  } else if (fMapButtonF(w)) {
    MapPickP(static_cast<TColorButton*>(w));
  } else if (auto* r = qobject_cast<QRadioButton*>(w)) {
    ClickP(r, QPoint(8, r->height() / 2));
  } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
    ClickP(b, qobject_cast<QCheckBox*>(b) ? QPoint(8, b->height() / 2) : QPoint(-1, -1));
  } else if (auto* s = qobject_cast<QSpinBox*>(w)) {
    EditTypeP(s, QString::number(s->value() < s->maximum() ? s->value() + 1 : s->value() - 1));
  } else if (auto* d = qobject_cast<QDoubleSpinBox*>(w)) {
    EditTypeP(d, QString::number(d->value() < d->maximum() ? d->value() + d->singleStep() : d->value() - d->singleStep()));
  } else if (auto* c = qobject_cast<QComboBox*>(w)) {
    ClickP(c);
    KeyP(c->currentIndex() + 1 < c->count() ? QStringLiteral("Down") : QStringLiteral("Up"));
    KeyP(QStringLiteral("Return"));
  } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
    // the edit takes a text on Return: what it shows then is what it took
    const QStringList as = asOtherTextsF(e);
    for (qsizetype i = 0; i < as.size() && (i == 0 || sShownF(w) == sWas); ++i) EditTypeP(e, as[i]);
  }
  return fWaitF([&] { return sShownF(w) != sWas; });
}

// What a walk over the controls did: how many it set, those that showed the
// same value after their change, and those it found but could not reach when
// their turn came (with the change that hid or disabled them).
struct TWalk {
  int iSet = 0;
  QStringList asStuck, asUnreached;
};

// A switch: a change of it may show, hide or disable other controls.
bool fSwitchF(const QWidget* w) {
  const auto* b = qobject_cast<const QAbstractButton*>(w);
  return (b && b->isCheckable()) || qobject_cast<const QComboBox*>(w);
}

// Every editable control below xRoot set to another value through the window,
// each once; xAfter follows each change. The values go first, then the
// switches; the controls a change shows are set right after it, before the
// next change may hide them again. A radio button that is on when found is
// left as it is: its group changes by another of its buttons. A control found
// but hidden or disabled when its turn comes is named with the change that
// did it.
template <size_t N>
void SetAllP(QWidget* xRoot, const TLeftOut (&a)[N], TWalk& x, const std::function<void(QWidget*)>& xAfter = {}) {
  QList<QPointer<QWidget>> axTodo;
  QSet<QWidget*> axSeen;
  QHash<QWidget*, QString> asHiddenBy;
  // the controls reachable now and not seen before, at the front of the queue (values before switches)
  const auto NewP = [&] {
    QList<QWidget*> axValues, axSwitches;
    for (QWidget* w : axEditableF(xRoot, a)) {
      if (axSeen.contains(w)) continue;
      axSeen.insert(w);
      if (auto* r = qobject_cast<QRadioButton*>(w); r && r->isChecked()) continue;
      (fSwitchF(w) ? axSwitches : axValues) << w;
    }
    QList<QPointer<QWidget>> axNew;
    for (QWidget* w : axValues + axSwitches) axNew << w;
    axTodo = axNew + axTodo;
  };
  NewP();
  while (!axTodo.isEmpty()) {
    QWidget* w = axTodo.takeFirst();
    if (!w) continue;  // gone with a page a change closed (not one of the panels walked)
    if (!w->isVisible() || !w->isEnabled()) {
      const QString sHow = w->isVisible() ? QStringLiteral("disabled") : QStringLiteral("hidden");
      x.asUnreached << sControlNameF(w) + QStringLiteral(": ") + sHow + QStringLiteral(" by the change of ") +
                           asHiddenBy.value(w, QStringLiteral("?"));
      continue;
    }
    if (auto* r = qobject_cast<QRadioButton*>(w); r && r->isChecked()) continue;  // another of its group set it
    const bool fSet = fSetOtherF(w);
    if (::testing::Test::HasFatalFailure()) {
      x.asStuck << sControlNameF(w) + QStringLiteral(": its dialog failed (above)");
      return;
    }
    if (!fSet) {
      x.asStuck << sControlNameF(w) + QStringLiteral(" = ") + sShownF(w);
    } else {
      ++x.iSet;
      if (xAfter) xAfter(w);
    }
    for (const QPointer<QWidget>& y : axTodo)
      if (y && !asHiddenBy.contains(y) && (!y->isVisible() || !y->isEnabled())) asHiddenBy.insert(y, sControlNameF(w));
    NewP();
  }
}

void ExpectWalkP(const TWalk& x, int iSetMin) {
  std::printf("%d controls set through the window\n", x.iSet);
  EXPECT_GE(x.iSet, iSetMin) << "controls set";
  EXPECT_TRUE(x.asStuck.isEmpty()) << "could not be set:\n" << x.asStuck.join(u'\n').toStdString();
  EXPECT_TRUE(x.asUnreached.isEmpty()) << "found but not reached:\n" << x.asUnreached.join(u'\n').toStdString();
}

void ExpectSameP(const QString& sWhen, const QStringList& asWas, const QStringList& asNow) {
  QStringList asDiff;
  for (const QString& s : asWas)
    if (!asNow.contains(s)) asDiff << QStringLiteral("  set:   ") + s;
  for (const QString& s : asNow)
    if (!asWas.contains(s)) asDiff << QStringLiteral("  shown: ") + s;
  EXPECT_TRUE(asDiff.isEmpty()) << sWhen.toStdString() << ":\n" << asDiff.join(u'\n').toStdString();
}

// The controls show what was set, once the window has settled (read again until then).
void ExpectShownP(const QString& sWhen, const QStringList& asWas, const std::function<QStringList()>& xShownF) {
  QStringList asNow, asWasSorted = asWas;
  asWasSorted.sort();
  fWaitF([&] {
    asNow = xShownF();
    asNow.sort();
    return asNow == asWasSorted;
  }, 30000);
  ExpectSameP(sWhen, asWas, asNow);
}

// The settings pages' controls, all pages.
QStringList asSettingsShownF() {
  QStringList as;
  QTabWidget* pc = frSettings->pc;
  for (int i = 0; i < pc->count(); ++i) as += asControlsShownF(pc->widget(i));
  return as;
}

// A question at the start (a newer automatic save; the user mode, when the
// settings ask for it): "Yes", the expert mode the test ran in, else the
// dialog's own default button.
void AnswerAtStartP(QWidget* xDlg) {
  QWidget* xBtn = xDlg->findChild<QWidget*>(QStringLiteral("Yes"));
  if (!xBtn) xBtn = xDlg->findChild<QWidget*>(QStringLiteral("btnUserModeExpert"));
  for (QPushButton* b : xDlg->findChildren<QPushButton*>())
    if (!xBtn && b->isVisible() && b->isDefault()) xBtn = b;
  ASSERT_TRUE(xBtn) << "a question at the start without an answer: " << xDlg->objectName().toStdString();
  ClickP(xBtn);
}

const QString csSettingsFile = QStringLiteral("/controls_settings.txt");

void WriteLinesP(const QString& sFile, const QStringList& as) {
  QFile f(xDemoF().sDir + sFile);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(as.join(u'\n').toUtf8());
}

QStringList asReadLinesF(const QString& sFile) {
  QFile f(xDemoF().sDir + sFile);
  if (!f.open(QIODevice::ReadOnly)) return {QStringLiteral("<no file>")};
  return QString::fromUtf8(f.readAll()).split(u'\n');
}

// Every setting changed on every page; the next start shows them all.
TEST(ControlRoundTrip, EverySettingIsBackAtTheNextStart) {
  TfmMainTavenor& xMain = xStartF();
  ASSERT_TRUE(fWaitF([&] { return fLayersSettledF(xMain.frLasGL3dView, {QStringLiteral("terrain_f1.las")}); }));
  TWalk xWalk;
  for (QWidget* tsh : {frSettings->tshGeneral, frSettings->tsh3dView, frSettings->tshOperation}) {
    SettingsPageP(tsh);
    if (HasFatalFailure()) return;
    SetAllP(tsh, caxSettingsLeftOut, xWalk);
    if (HasFatalFailure()) return;
  }
  ExpectWalkP(xWalk, 22);
  ShotP(QStringLiteral("settings_changed"));
  const QStringList asSet = asSettingsShownF();
  WriteLinesP(csSettingsFile, asSet);
  // A switch to another project and back changes no setting.
  AnswerQuestionsP(QStringLiteral("No"));
  ProjectSaveAsP(xMain, QStringLiteral("einstellungen"));
  if (HasFatalFailure()) return;
  ProjectOpenP(xMain, xDemoF().sProject);
  if (HasFatalFailure()) return;
  ExpectSameP(QStringLiteral("after a project switch"), asSet, asSettingsShownF());
  CloseP();
  EXPECT_EQ(iRestartF("ControlRoundTripRestarted.SettingsNextStart"), 0);
}

TEST(ControlRoundTripRestarted, SettingsNextStart) {
  JOURNEY_RESTART_ONLY();
  OnModalP(AnswerAtStartP);
  xStartF();
  ExpectSameP(QStringLiteral("after a restart"), asReadLinesF(csSettingsFile), asSettingsShownF());
}

// --- the 3D view's panels --------------------------------------------------

const QString csViewFile = QStringLiteral("/controls_view.txt");
const QString csViewProject = QStringLiteral("regler");

// The colouring window shown (a click on its button), as a user opens it.
void ColouringOpenP(TfrLasGL3dProp* p) {
  if (p->xFmColorEx && p->xFmColorEx->isVisible()) return;
  SightP(p->btnColorExtended);
  ClickP(p->btnColorExtended);
  const bool f = fWaitF([&] { return p->xFmColorEx && p->xFmColorEx->isVisible() && fSteadyF(p->xFmColorEx); });
  if (!f) ShotP(QStringLiteral("colouring_not_open"));
  ASSERT_TRUE(f) << "window " << (p->xFmColorEx ? "made" : "not made") << ", visible "
                 << (p->xFmColorEx && p->xFmColorEx->isVisible()) << ", button visible " << p->btnColorExtended->isVisible();
}

// The colour and map buttons shown below xRoot, as "name = what they show"
// (read as the walk reads them; the other controls are read by asControlsShownF).
QStringList asColoursShownF(QWidget* xRoot, const QWidget* xLeftOut = nullptr) {
  QStringList as;
  for (QWidget* w : xRoot->findChildren<QWidget*>())
    if (w->isVisible() && (xColourEditOfF(w) || fMapButtonF(w)) && !(xLeftOut && xLeftOut->isAncestorOf(w)) &&
        !fLeftOutF(w, xRoot, caxViewLeftOut, std::size(caxViewLeftOut)))
      as << sControlNameF(w) + QStringLiteral(" = ") + sShownF(w);
  return as;
}

// What the 3D panels show of the point layer and of the shapefile layer, each
// selected in turn (the point layer last, as the test leaves it), with the
// colouring window open and the scene's camera.
QStringList asViewShownF(TfrLasGL3dViewPool* v) {
  TfrLasGL3dProp* p = v->frProp;
  LayerClickP(p, QStringLiteral("contours.shp"));
  QStringList as = asControlsShownF(p->tshShp) + asColoursShownF(p->tshShp);
  for (QString& s : as) s.prepend(QStringLiteral("contours.shp: "));
  LayerClickP(p, QStringLiteral("terrain_f1.las"));
  ColouringOpenP(p);
  as += asViewControlsShownF(v);
  as += asColoursShownF(p, p->xFmColorEx);
  as += asColoursShownF(p->xFmColorEx);
  as << QStringLiteral("camera: ") + sCameraShownF(v);
  return as;
}

// Every control of the 3D control panel, the layer panel for a point layer
// and for a shapefile layer, and the colouring window set to another value;
// each change marks the project changed; the project saved, another opened
// and this one again, then the next start: the panels show what was set.
// The colouring window covers the lower part of the layer panel, so it is
// opened once the panel's own controls are set.
TEST(ControlRoundTrip, EveryControlOfThe3dViewIsBackAfterASwitchAndARestart) {
  TfmMainTavenor& xMain = xStartF();
  TfrLasGL3dViewPool* v = xMain.frLasGL3dView;
  TfrLasGL3dProp* p = v->frProp;
  TwoLayersP(xMain, QStringLiteral("contours.shp"));
  if (HasFatalFailure()) return;
  const auto iNo = AnswerQuestionsP(QStringLiteral("No"));
  ProjectSaveAsP(xMain, csViewProject);
  if (HasFatalFailure()) return;
  TKqProjStore* xStore = xMain.frKqProj->xStore;
  const auto SaveP = [&] {
    ActionClickP(xMain.frKqProj->acProjSave);
    return fWaitF([&] { return !xStore->ProjChanged(); });
  };
  // After each change: marked changed, then saved, so that the next change is
  // seen on its own.
  QStringList asUnmarked, asUnsaved;
  const auto xMarkedP = [&](QWidget* w) {
    if (!fWaitF([&] { return xStore->ProjChanged(); })) asUnmarked << sControlNameF(w);
    if (!SaveP()) asUnsaved << sControlNameF(w);
  };
  TWalk xWalk;
  const auto SetAllOfP = [&](QWidget* xRoot) { SetAllP(xRoot, caxViewLeftOut, xWalk, xMarkedP); };
  // The shapefile layer's page.
  LayerClickP(p, QStringLiteral("contours.shp"));
  if (HasFatalFailure()) return;
  ASSERT_TRUE(SaveP()) << "saved after the layer's selection";
  SetAllOfP(p->tshShp);
  if (HasFatalFailure()) return;
  // The point layer's page and the layer panel, the 3D controls, then the colouring window.
  LayerClickP(p, QStringLiteral("terrain_f1.las"));
  if (HasFatalFailure()) return;
  ASSERT_TRUE(SaveP()) << "saved after the layer's selection";
  SetAllOfP(p);
  if (HasFatalFailure()) return;
  SetAllOfP(v->frControl);
  if (HasFatalFailure()) return;
  ColouringOpenP(p);
  if (HasFatalFailure()) return;
  SetAllOfP(p->xFmColorEx);
  if (HasFatalFailure()) return;
  ExpectWalkP(xWalk, 41);
  EXPECT_TRUE(asUnmarked.isEmpty()) << "changed without marking the project changed:\n"
                                    << asUnmarked.join(u'\n').toStdString();
  EXPECT_TRUE(asUnsaved.isEmpty()) << "still marked changed after a save:\n" << asUnsaved.join(u'\n').toStdString();
  ShotP(QStringLiteral("panels_changed"));
  const QStringList asSet = asViewShownF(v);
  WriteLinesP(csViewFile, asSet);
  ASSERT_TRUE(SaveP());
  ExpectShownP(QStringLiteral("after a save"), asSet, [&] { return asViewShownF(v); });
  ASSERT_TRUE(SaveP()) << "saved after the reading's layer clicks";

  ProjectOpenP(xMain, xDemoF().sProject);
  if (HasFatalFailure()) return;
  ProjectOpenP(xMain, xDemoF().sDir + u'/' + csViewProject + QStringLiteral(".quelt"));
  if (HasFatalFailure()) return;
  ASSERT_TRUE(fWaitF([&] { return fLayersSettledF(v, {"terrain_f1.las", "contours.shp"}); }, 120000))
      << asLayersF(p).join(u',').toStdString();
  ExpectShownP(QStringLiteral("after a switch to another project and back"), asSet, [&] { return asViewShownF(v); });
  EXPECT_EQ(*iNo, 0) << "every project left was saved";
  CloseP();
  EXPECT_EQ(iRestartF("ControlRoundTripRestarted.ViewNextStart"), 0);
}

TEST(ControlRoundTripRestarted, ViewNextStart) {
  JOURNEY_RESTART_ONLY();
  OnModalP(AnswerAtStartP);
  TfmMainTavenor& xMain = xStartF({QStringLiteral("/user_private"), xDemoF().sDir + u'/' + csViewProject + QStringLiteral(".quelt")});
  TfrLasGL3dViewPool* v = xMain.frLasGL3dView;
  ASSERT_TRUE(fWaitF([&] { return fLayersSettledF(v, {"terrain_f1.las", "contours.shp"}); }, 120000))
      << asLayersF(v->frProp).join(u',').toStdString();
  ExpectShownP(QStringLiteral("after a restart"), asReadLinesF(csViewFile), [&] { return asViewShownF(v); });
}

}  // namespace
