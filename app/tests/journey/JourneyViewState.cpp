#include "JourneyViewState.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <algorithm>

#include "KqSceneCamera.h"
#include "KqVclHist.h"
#include "KqSo.h"
#include "LasColorPropItem.h"
#include "LasColorPropList.h"
#include "LasColorizer.h"
#include "LasFileList.h"
#include "LasFiles.h"
#include "LasGL3dControl.h"
#include "LasGL3dProp.h"
#include "LasGL3dViewPool.h"
#include "LasViewFile.h"
#include "LasViewFileBmp.h"
#include "LasViewFileLas.h"
#include "LasViewFileShp.h"
#include "LasViewStore.h"
#include "MainTavenor.h"
#include "QuistalView.h"

namespace journey {

namespace {

QString sKindF(const TLasViewFile* x) {
  if (dynamic_cast<const TLasViewFileLas*>(x)) return QStringLiteral("points");
  if (dynamic_cast<const TLasViewFileBmp*>(x)) return QStringLiteral("raster");
  if (dynamic_cast<const TLasViewFileShp*>(x)) return QStringLiteral("shapefile");
  return QStringLiteral("?");
}

// A widget's place below xRoot: object names, or class and index among its
// siblings of that class where it has none.
QString sPathF(const QWidget* x, const QWidget* xRoot) {
  QStringList as;
  for (const QObject* o = x; o && o != xRoot; o = o->parent()) {
    QString s = o->objectName();
    if (s.isEmpty() || s.startsWith(QLatin1String("qt_"))) {
      int i = 0;
      if (o->parent())
        for (const QObject* c : o->parent()->children()) {
          if (c == o) break;
          i += c->metaObject() == o->metaObject();
        }
      s = QLatin1String(o->metaObject()->className()) + u'#' + QString::number(i);
    }
    as.prepend(s);
  }
  return as.join(u'/');
}

// Whether the user reaches x by a click although it is hidden: a page
// behind a tab of a tab widget whose tabs show.
bool fTabPageF(const QWidget* x) {
  const QWidget* xStack = x->parentWidget();
  const auto* xTabs = xStack ? qobject_cast<const QTabWidget*>(xStack->parentWidget()) : nullptr;
  if (!xTabs || xTabs->tabBar()->isHidden()) return false;
  const int i = xTabs->indexOf(const_cast<QWidget*>(x));
  return i >= 0 && xTabs->isTabVisible(i) && xTabs->isTabEnabled(i);
}

}  // namespace

QStringList asControlsShownF(const QWidget* xRoot, const QWidget* xLeftOut, const QList<const QWidget*>& axHiddenKept) {
  QStringList as;
  if (!xRoot) return as;
  // what is hidden counts where a click reaches it or the caller keeps it
  // (a tool bar's box that does not fit is reached through its overflow menu)
  const auto fReachedF = [&](const QWidget* w) {
    for (const QWidget* a = w; a && a != xRoot; a = a->parentWidget())
      if (a->isHidden() && !fTabPageF(a) && !axHiddenKept.contains(a) &&
          !qobject_cast<const QToolBar*>(a->parentWidget()))
        return false;
    return true;
  };
  for (const QWidget* w : xRoot->findChildren<QWidget*>()) {
    if (!fReachedF(w) || (xLeftOut && (xLeftOut == w || xLeftOut->isAncestorOf(w)))) continue;
    // the tool bar's overflow button holds no value; which boxes it takes depends on the width
    if (w->inherits("QToolBarExtension")) continue;
    QString sValue;
    if (const auto* b = qobject_cast<const QAbstractButton*>(w)) {
      if (!b->isCheckable()) continue;
      sValue = b->isChecked() ? QStringLiteral("checked") : QStringLiteral("unchecked");
    } else if (const auto* x = qobject_cast<const QAbstractSpinBox*>(w)) {
      sValue = x->text();
    } else if (const auto* x = qobject_cast<const QComboBox*>(w)) {
      sValue = x->currentText();
    } else if (const auto* x = qobject_cast<const QLineEdit*>(w)) {
      // a spin box's or combo box's own edit is read with its owner
      if (qobject_cast<const QAbstractSpinBox*>(w->parent()) || qobject_cast<const QComboBox*>(w->parent())) continue;
      sValue = x->text();
      if (x->isReadOnly()) sValue += QStringLiteral(" (read-only)");
    } else if (const auto* x = qobject_cast<const QSlider*>(w)) {
      sValue = QString::number(x->value());
    } else {
      continue;
    }
    as << sPathF(w, xRoot) + QStringLiteral(" = ") + sValue;
  }
  return as;
}

QStringList asViewControlsShownF(TfrLasGL3dViewPool* v) {
  TfrLasGL3dControl* c = v->frControl;
  TfrLasGL3dProp* p = v->frProp;
  // Hidden panels compared all the same: the project stores what they hold
  // while their switch is off, and turning it on shows it.
  //  - the cut's angles and width (cut off),
  //  - the range selection's size (range selection off),
  //  - the stored views' name (the "Views" switch off).
  // Left out as hidden by design: the other layer kinds' pages of the layer
  // panel (no tabs: the selected layer picks its page), the pick panel's
  // list and limits while picking is off (they show a pick, which no project
  // stores), and the expert panels in the simple mode (the mode hides them).
  // Left out though shown: the pointer's position above the pick panel (it
  // follows the mouse) and the picked point's distance (no project stores a
  // pick).
  const QList<const QWidget*> axKept = {c->pnlCutDetail, c->pnlRangeSelDetail, p->pnlViewStore};
  QStringList as = asControlsShownF(c, nullptr, axKept) + asControlsShownF(p, p->xFmColorEx, axKept);
  // Nor does a project store the pointer's mode: the pick switch and its
  // X/Y/Z limits keep their state across a project switch.
  QStringList asNotStored = {sPathF(c->edInfoTop, c) + QStringLiteral(" = "),
                             sPathF(c->edInfoDist, c) + QStringLiteral(" = ")};
  for (const QWidget* x : {c->cbxPickInfo, c->cbxPickX, c->cbxPickY, c->cbxPickZ})
    asNotStored << sPathF(x, c) + QStringLiteral(" = ");
  as.removeIf([&](const QString& s) {
    return std::any_of(asNotStored.begin(), asNotStored.end(), [&](const QString& t) { return s.startsWith(t); });
  });
  // the stored views' list as its popup shows it
  if (p->xFrViewStore) as << QStringLiteral("stored views = ") + p->xFrViewStore->xLinesF().join(u',');
  // the colouring window, while it is open (a compare leaves these out when
  // the window was open at one end only: whether it is open is not stored)
  if (p->frLasColorPropList && p->xFmColorEx && p->xFmColorEx->isVisible())
    for (const QString& s : asControlsShownF(p->frLasColorPropList)) as << sColouringPrefix + s;
  return as;
}

void ColouringBothOrNoneP(QStringList& asA, QStringList& asB) {
  const auto fHasF = [](const QStringList& as) {
    return std::any_of(as.begin(), as.end(), [](const QString& s) { return s.startsWith(sColouringPrefix); });
  };
  if (fHasF(asA) == fHasF(asB)) return;
  for (QStringList* as : {&asA, &asB}) as->removeIf([](const QString& s) { return s.startsWith(sColouringPrefix); });
}

QString sCameraShownF(TfrLasGL3dViewPool* v) {
  const TKqCamera* c = v->cam;
  if (!c) return {};
  const auto sVecF = [](const TKqVec3d& p) {
    return QStringLiteral("(%1 %2 %3)").arg(p[0], 0, 'g', 17).arg(p[1], 0, 'g', 17).arg(p[2], 0, 'g', 17);
  };
  return QStringLiteral("eye ") + sVecF(c->xEyeF()) + QStringLiteral(" looking ") + sVecF(c->xViewDirectionF()) +
         QStringLiteral(" up ") + sVecF(c->xScreenUpF()) +
         QStringLiteral(" focal %1 depth %2 scale %3")
             .arg(c->dFocalLength, 0, 'g', 17)
             .arg(c->dDepthOfView, 0, 'g', 17)
             .arg(c->dSceneScale, 0, 'g', 17);
}

QString sColouringShownF(TfrLasGL3dViewPool* v) {
  TfrLasColorPropList* xList = v->frProp->frLasColorPropList;
  if (!xList) return {};
  if (!xList->xLc) return xList->Count() == 0 ? QString() : QStringLiteral("<frames without a colourizer>");
  QString sLayer = QStringLiteral("<a colourizer of no layer>");
  v->xListLasViewFile->IterateAllLasP([&](TLasViewFileLas* l) {
    if (l->xLcF() == xList->xLc) sLayer = l->xFileData.sFnFull;
  });
  if (xList->Count() != xList->xLc->iCountF()) return QStringLiteral("<frames and items differ in number>");
  for (int i = 0; i < xList->Count(); ++i)
    if (static_cast<TfrLasColorPropItem*>(xList->Item(i))->xLci() != &(*xList->xLc)[i])
      return QStringLiteral("<frame off its item>");
  return sLayer;
}

QString sColouringNameF(TfrLasGL3dViewPool* v) { return QFileInfo(sColouringShownF(v)).fileName(); }

TShownFiles xShownFilesF(TfmMainTavenor& xMain) {
  TShownFiles x;
  if (xMain.frLasFiles && xMain.frLasFiles->LasFileSel()) x.sFileList = xMain.frLasFiles->LasFileSel()->xFileData.sFnFull;
  if (xMain.frQuistalView) x.sFileInfo = xMain.frQuistalView->frEditFilename->text();
  if (TfrLasGL3dViewPool* v = xMain.frLasGL3dView) {
    if (TLasViewFile* l = v->xListLasViewFile->LvfSelected()) {
      x.sLayer = l->xFileData.sFnFull;
      x.fLasLayer = dynamic_cast<TLasViewFileLas*>(l) != nullptr;
    }
    x.fSync = v->frProp->cbxFileSync->isChecked();
    x.fColouringMade = v->frProp->frLasColorPropList != nullptr;
    x.sColouring = sColouringShownF(v);
  }
  return x;
}

QString sShownDisagreeF(const TShownFiles& x) {
  QStringList as;
  if (!x.sFileInfo.isEmpty() && x.sFileInfo != x.sFileList) as << QStringLiteral("file information");
  if (x.fSync && !x.sLayer.isEmpty() && x.sLayer != x.sFileList) as << QStringLiteral("selected layer");
  if (x.fColouringMade && x.sColouring != (x.fLasLayer ? x.sLayer : QString())) as << QStringLiteral("colouring window");
  if (as.isEmpty()) return {};
  return as.join(QStringLiteral(", ")) + QStringLiteral(" disagree: file list [") + x.sFileList +
         QStringLiteral("], file information [") + x.sFileInfo + QStringLiteral("], layer [") + x.sLayer +
         QStringLiteral("], colouring window [") + x.sColouring + QStringLiteral("], sync ") +
         (x.fSync ? QStringLiteral("on") : QStringLiteral("off"));
}

QString sPanelModeMismatchF(TfrLasGL3dViewPool* v) {
  TLasViewFileLas* l = nullptr;
  if (!v->xListLasViewFile->fLvfSelectedLasF(l) || !l->xLcF() || l->xLcF()->iCountF() == 0) return {};
  const TLasViewColorMode e = (*l->xLcF())[0].eLvcm;
  TfrLasGL3dProp* p = v->frProp;
  QStringList asChecked;
  for (QRadioButton* r : p->findChildren<QRadioButton*>())
    if (r->isChecked() && std::find(p->arbtMode.begin(), p->arbtMode.end(), r) != p->arbtMode.end()) asChecked << r->text();
  const QRadioButton* r = p->arbtMode[size_t(e)];
  if (r && r->isChecked() && asChecked.size() == 1) return {};
  return QStringLiteral("layer [") + l->xFileData.sFn + QStringLiteral("] draws by [") +
         QLatin1String(asLasViewColorModeNames[e]) + QStringLiteral("], the panel shows [") +
         asChecked.join(u',') + u']';
}

TViewState xViewStateF(TfrLasGL3dViewPool* v) {
  TViewState x;
  x.asShown = asViewControlsShownF(v);
  x.sCamera = sCameraShownF(v);
  TListLasViewFile& xList = *v->xListLasViewFile;
  for (int i = 0; i < xList.iCountF(); ++i) {
    TLasViewFile* l = xList[i];
    TKqJson o = TKqJson::object();
    v->xListViewStore->xViewStoreFileNewF(l)->SaveJsonP(o, nullptr);
    x.asLayers << sKindF(l) + u' ' + QString::fromStdString(o.dump());
  }
  if (TLasViewFile* l = xList.LvfSelected()) x.sSelected = l->xFileData.sFnFull;
  x.fMultiple = xList.Multiple();
  TKqJson c = TKqJson::object();
  v->frControl->LasGL3dData().JsonSaveP(c);
  x.sControl = QString::fromStdString(c.dump());
  x.asViews = v->xListViewStore->asNamesF();
  x.sViewAct = v->xListViewStore->sViewStore;
  return x;
}

QString sViewStateDiffF(const TViewState& a, const TViewState& b) {
  QStringList as;
  const auto xDiffP = [&](const QString& sWhat, const QString& sA, const QString& sB) {
    if (sA != sB) as << sWhat + QStringLiteral(":\n  was ") + sA + QStringLiteral("\n  now ") + sB;
  };
  // What the window shows first: a field the store never writes differs here.
  QStringList asA = a.asShown, asB = b.asShown;
  ColouringBothOrNoneP(asA, asB);
  for (const QString& s : asA)
    if (!asB.contains(s)) {
      const QString sPath = s.section(QStringLiteral(" = "), 0, 0) + QStringLiteral(" = ");
      const auto i = std::find_if(asB.begin(), asB.end(), [&](const QString& t) { return t.startsWith(sPath); });
      xDiffP(QStringLiteral("control"), s, i == asB.end() ? QStringLiteral("(gone)") : *i);
    }
  for (const QString& s : asB) {
    const QString sPath = s.section(QStringLiteral(" = "), 0, 0) + QStringLiteral(" = ");
    if (std::none_of(asA.begin(), asA.end(), [&](const QString& t) { return t.startsWith(sPath); }))
      xDiffP(QStringLiteral("control"), QStringLiteral("(none)"), s);
  }
  xDiffP(QStringLiteral("camera"), a.sCamera, b.sCamera);
  xDiffP(QStringLiteral("layer count"), QString::number(a.asLayers.size()), QString::number(b.asLayers.size()));
  for (qsizetype i = 0; i < std::min(a.asLayers.size(), b.asLayers.size()); ++i)
    xDiffP(QStringLiteral("layer %1").arg(i + 1), a.asLayers[i], b.asLayers[i]);
  xDiffP(QStringLiteral("selected layer"), a.sSelected, b.sSelected);
  xDiffP(QStringLiteral("multiple files"), QString::number(a.fMultiple), QString::number(b.fMultiple));
  xDiffP(QStringLiteral("camera and panel"), a.sControl, b.sControl);
  xDiffP(QStringLiteral("stored views"), a.asViews.join(u','), b.asViews.join(u','));
  xDiffP(QStringLiteral("active view"), a.sViewAct, b.sViewAct);
  return as.join(u'\n');
}

TKqJson xStoredViewsF(const QString& sFn) {
  QFile f(sFn);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const TKqJson x = TKqJson::parse(f.readAll().toStdString(), nullptr, false);
  if (!x.is_object()) return {};
  for (const auto& [sKey, xPart] : x.items()) {
    if (!xPart.is_object() || !xPart.contains("ViewList")) continue;
    TKqJson xViews = TKqJson::array();
    for (const TKqJson& xView : xPart["ViewList"])
      xViews.push_back({{"Name", xView.value("Name", "")},
                        {"Multiple", xView.value("Multiple", false)},
                        {"Files", xView.value("Files", TKqJson::array())},
                        {"Selected", xView.value("Selected", "")}});
    return {{"ViewAct", xPart.value("ViewAct", "")}, {"ViewList", xViews}};
  }
  return {};
}

}  // namespace journey
