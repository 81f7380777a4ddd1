/*
 * Prepares the parts shared by the frames, a popup menu and an action list, and completes them
 * after construction: name, height, InitP, icons, then grids.
 */
#include "KqVclFr.h"

#include <QContextMenuEvent>
#include <QMenu>

#include "KqComponent.h"
#include "KqInstance.h"
#include "KqMainUi.h"
#include "KqVclGridDb.h"
#include "KqVclGui.h"

IKqMainUi* xKqMainUiF() {
  return dynamic_cast<IKqMainUi*>(xKqMainForm);
}

TfrKq::TfrKq(QObject* AOwner) : QFrame(qobject_cast<QWidget*>(AOwner)) {
  if (AOwner && !AOwner->isWidgetType()) ComponentOwnerSetP(this, AOwner);
  resize(320, 240);
  ppm = new QMenu(this);
  ppm->setObjectName(QStringLiteral("ppm"));
  al = new QObject(this);
  al->setObjectName(QStringLiteral("al"));
}

void TfrKq::AfterConstruction() {
  if (objectName().isEmpty()) setObjectName(QString::fromLatin1(metaObject()->className()).mid(1));
  iHeightOnCreate = height();
  InitP();
  // After InitP, which may still set an action's ImageIndex, as TfrKqAll does for acFrClose.
  ActionImagesApplyP(al);
  // The design is complete: its grids are loaded.
  for (TKqVclGridDb* x : findChildren<TKqVclGridDb*>())
    if (!x->fLoadedF()) x->Loaded();
}

void TfrKq::contextMenuEvent(QContextMenuEvent* e) {
  // An empty menu leaves the event to the default handling.
  if (ppm->actions().isEmpty()) {
    QFrame::contextMenuEvent(e);
    return;
  }
  ppm->popup(e->globalPos());
}
