// Components: ownership, names, ids and walks.
//
// The QObject tree carries ownership and a component's Name is its
// objectName(). Where a component must live under another visual parent than
// its owner (a frame moved into a dock panel), call ComponentOwnerSetP before
// moving it: the owner then keeps it in its owned list and frees it when the
// owner goes (the application: as its end begins, before it tears down its
// widgets). Every walk over components (xComponentsF) goes by owner.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

// Makes xOwner the owner of xComp, whatever xComp's QObject parent becomes.
void ComponentOwnerSetP(QObject* xComp, QObject* xOwner);
// The explicit owner when one was set, else the QObject parent.
QObject* xComponentOwnerF(const QObject* xComp);
// The components xOwner owns, in creation order: its QObject children that no
// other owner claims, with the ones it owns explicitly at the place they had
// when they were handed to it.
QList<QObject*> xComponentsF(const QObject* xOwner);

// The Tag of a component (dynamic property "Tag", 0 when unset).
int iTagF(const QObject* x);
void TagSetP(QObject* x, int iTag);

// The class name without "T" and the lower-case letters after it
// ("TfrKqAll" gives "KqAll"); a name not starting with "T" stays whole.
QString sClassNameShortF(const QObject* x);
// The class name without a leading "Tfr" or "Tfm", else without a leading "T".
QString sClassInfoF(const QObject* x);
// The Name without its lower-case prefix, keeping at least 4 characters
// ("btnOkay" gives "Okay", "btnOk" gives "tnOk").
QString sCompInfoF(const QObject* x);
// The short names from the topmost owner down to the component, joined by ".".
QString sNameFullF(const QObject* x);
// Calls the function on the component, then depth first on its owned
// components from the last to the first, until one returns true; returns
// true when none did.
bool fIterateComponentOkF(QObject* x, const std::function<bool(QObject*)>& xFuncStopOnTrue);
// sBase + the first n = 0, 1, ... that names no component of the owner.
QString sComponentNameUniqueF(const QString& sBase, const QObject* xOwner);
