// Every control the user can set keeps its value: the test walks the widget
// tree of the settings pages, the 3D control panel, the layer panel (a point
// layer and a shapefile layer) and the colouring window, sets each editable
// control it finds to another value through the window (clicks and keys),
// and checks what the window shows after the project is saved, after a switch
// to another project and back, and after a restart. Each change of what the
// project stores marks the project changed. The controls left out are listed
// below, each with its reason.
#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextStream>
#include <QToolButton>

#include "JourneySteps.h"
#include "JourneyViewState.h"
#include "KqProjStore.h"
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
    if ((b && b->isCheckable()) || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w) || e)
      ax << w;
  }
  return ax;
}

// What the control shows.
QString sShownF(QWidget* w) {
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

// A number another than the one shown, in the same form.
QString sOtherNumberF(const QString& s) {
  QString t = s;
  t.remove(u',');
  bool f = false;
  const double d = t.toDouble(&f);
  if (!f) return s + u'1';
  const int iDec = t.contains(u'.') ? int(t.size() - t.indexOf(u'.') - 1) : 0;
  return QString::number(d == 0 ? 1 : d * 1.5 + 1, 'f', iDec);
}

// Types the text into an edit (or a spin box's edit) and confirms it with Return.
void EditTypeP(QWidget* w, const QString& s) {
  ClickP(w);
  KeyP(QStringLiteral("Ctrl+a"));
  TypeP(s);
  KeyP(QStringLiteral("Return"));
}

// Sets the control to another value through the window; false when it shows
// the same value afterwards.
bool fSetOtherF(QWidget* w) {
  const QString sWas = sShownF(w);
  SightP(w);
  if (auto* r = qobject_cast<QRadioButton*>(w)) {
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
    EditTypeP(e, sOtherNumberF(e->text()));
  }
  return fWaitF([&] { return sShownF(w) != sWas; });
}

// Every control of the list set to another value; the controls whose value
// did not change are named in the failure; xAfter follows each change.
QStringList asSetAllF(const QList<QWidget*>& ax, const std::function<void(QWidget*)>& xAfter = {}) {
  QStringList asStuck;
  for (QWidget* w : ax) {
    if (!w->isVisible() || !w->isEnabled()) continue;  // an earlier change hid or disabled it
    // a radio button that is on is left as it is: its group changes by another of its buttons
    if (auto* r = qobject_cast<QRadioButton*>(w); r && r->isChecked()) continue;
    if (!fSetOtherF(w))
      asStuck << sControlNameF(w) + QStringLiteral(" = ") + sShownF(w);
    else if (xAfter)
      xAfter(w);
  }
  return asStuck;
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
  QStringList asStuck;
  int iSet = 0;
  for (QWidget* tsh : {frSettings->tshGeneral, frSettings->tsh3dView, frSettings->tshOperation}) {
    SettingsPageP(tsh);
    if (HasFatalFailure()) return;
    const QList<QWidget*> ax = axEditableF(tsh, caxSettingsLeftOut);
    iSet += int(ax.size());
    asStuck += asSetAllF(ax);
  }
  EXPECT_GE(iSet, 20) << "the pages' controls were found";
  EXPECT_TRUE(asStuck.isEmpty()) << "could not be set:\n" << asStuck.join(u'\n').toStdString();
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
  EXPECT_EQ(iRestartF("ControlRoundTrip.SettingsNextStart"), 0);
}

TEST(ControlRoundTrip, SettingsNextStart) {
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

// What the 3D panels show of the point layer and of the shapefile layer, each
// selected in turn (the point layer last, as the test leaves it), with the
// colouring window open and the scene's camera.
QStringList asViewShownF(TfrLasGL3dViewPool* v) {
  TfrLasGL3dProp* p = v->frProp;
  LayerClickP(p, QStringLiteral("contours.shp"));
  QStringList as = asControlsShownF(p->tshShp);
  for (QString& s : as) s.prepend(QStringLiteral("contours.shp: "));
  LayerClickP(p, QStringLiteral("terrain_f1.las"));
  ColouringOpenP(p);
  as += asViewControlsShownF(v);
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
  QStringList asStuck;
  int iSet = 0;
  const auto SetAllP = [&](QWidget* xRoot) {
    const QList<QWidget*> ax = axEditableF(xRoot, caxViewLeftOut);
    iSet += int(ax.size());
    asStuck += asSetAllF(ax, xMarkedP);
  };
  // The shapefile layer's page.
  LayerClickP(p, QStringLiteral("contours.shp"));
  if (HasFatalFailure()) return;
  ASSERT_TRUE(SaveP()) << "saved after the layer's selection";
  SetAllP(p->tshShp);
  // The point layer's page and the layer panel, the 3D controls, then the colouring window.
  LayerClickP(p, QStringLiteral("terrain_f1.las"));
  if (HasFatalFailure()) return;
  ASSERT_TRUE(SaveP()) << "saved after the layer's selection";
  SetAllP(p);
  SetAllP(v->frControl);
  ColouringOpenP(p);
  if (HasFatalFailure()) return;
  SetAllP(p->xFmColorEx);
  EXPECT_GE(iSet, 25) << "the panels' controls were found";
  EXPECT_TRUE(asStuck.isEmpty()) << "could not be set:\n" << asStuck.join(u'\n').toStdString();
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
  EXPECT_EQ(iRestartF("ControlRoundTrip.ViewNextStart"), 0);
}

TEST(ControlRoundTrip, ViewNextStart) {
  JOURNEY_RESTART_ONLY();
  OnModalP(AnswerAtStartP);
  TfmMainTavenor& xMain = xStartF({QStringLiteral("/user_private"), xDemoF().sDir + u'/' + csViewProject + QStringLiteral(".quelt")});
  TfrLasGL3dViewPool* v = xMain.frLasGL3dView;
  ASSERT_TRUE(fWaitF([&] { return fLayersSettledF(v, {"terrain_f1.las", "contours.shp"}); }, 120000))
      << asLayersF(v->frProp).join(u',').toStdString();
  ExpectShownP(QStringLiteral("after a restart"), asReadLinesF(csViewFile), [&] { return asViewShownF(v); });
}

}  // namespace
