#include "KqComponent.h"

#include <QCoreApplication>
#include <QPointer>
#include <QVariant>

namespace {

const char* const cOwnerProp = "kqOwner";

// Holds the components an owner owns explicitly; a hidden child of the owner,
// so the owned components go with it.
class TKqOwnedList : public QObject {
 public:
  explicit TKqOwnedList(QObject* xOwner) : QObject(xOwner) {}
  ~TKqOwnedList() override {
    const QList<TEntry> xList = xOwned;
    xOwned.clear();
    // components still below the owner go with it anyway
    for (const TEntry& x : xList)
      if (x.xComp && x.xComp->parent() != parent()) delete x.xComp.data();
  }
  // A component and the one created before it, so that it keeps its place
  // among the owner's components.
  struct TEntry {
    QPointer<QObject> xComp, xPrev;
    bool fHasPrev;
  };
  QList<TEntry> xOwned;
  qsizetype iIndexOfF(const QObject* x) const {
    for (qsizetype i = 0; i < xOwned.size(); ++i)
      if (xOwned.at(i).xComp == x) return i;
    return -1;
  }
};

TKqOwnedList* xOwnedListF(const QObject* xOwner, bool fCreate);

// The application's own components (windows it owns) end at the start of its
// end, while it is whole: the owned list, a child, would go only after the
// application has torn down its widgets, and a widget deleted then crashes.
void ApplicationComponentsEndP() {
  if (const QCoreApplication* x = QCoreApplication::instance()) delete xOwnedListF(x, false);
}

TKqOwnedList* xOwnedListF(const QObject* xOwner, bool fCreate) {
  for (QObject* x : xOwner->children())
    if (auto* xList = dynamic_cast<TKqOwnedList*>(x)) return xList;
  if (!fCreate) return nullptr;
  if (xOwner == QCoreApplication::instance()) qAddPostRoutine(ApplicationComponentsEndP);
  return new TKqOwnedList(const_cast<QObject*>(xOwner));
}

}  // namespace

void ComponentOwnerSetP(QObject* xComp, QObject* xOwner) {
  if (!xComp || !xOwner) return;
  if (QObject* xOld = xComponentOwnerF(xComp); xOld && xOld != xOwner)
    if (TKqOwnedList* xList = xOwnedListF(xOld, false))
      if (const qsizetype i = xList->iIndexOfF(xComp); i >= 0) xList->xOwned.removeAt(i);
  const QList<QObject*> xNow = xComponentsF(xOwner);
  TKqOwnedList* xList = xOwnedListF(xOwner, true);
  if (xList->iIndexOfF(xComp) < 0) {
    const qsizetype i = xNow.indexOf(xComp);
    if (i >= 0)
      xList->xOwned.append({xComp, i > 0 ? xNow.at(i - 1) : nullptr, i > 0});
    else
      xList->xOwned.append({xComp, xNow.isEmpty() ? nullptr : xNow.last(), !xNow.isEmpty()});
  }
  xComp->setProperty(cOwnerProp, QVariant::fromValue(QPointer<QObject>(xOwner)));
}

QObject* xComponentOwnerF(const QObject* xComp) {
  if (!xComp) return nullptr;
  const QVariant v = xComp->property(cOwnerProp);
  if (v.isValid()) return v.value<QPointer<QObject>>().data();
  return xComp->parent();
}

QList<QObject*> xComponentsF(const QObject* xOwner) {
  QList<QObject*> xOut;
  if (!xOwner) return xOut;
  for (QObject* x : xOwner->children()) {
    if (dynamic_cast<TKqOwnedList*>(x)) continue;
    if (xComponentOwnerF(x) == xOwner) xOut.append(x);
  }
  TKqOwnedList* xList = xOwnedListF(xOwner, false);
  if (!xList) return xOut;
  // each explicitly owned component goes back to its place: after the one
  // created before it (and after others placed there before it)
  QList<QObject*> xPlaced;
  for (const TKqOwnedList::TEntry& e : xList->xOwned) {
    if (!e.xComp || xOut.contains(e.xComp.data())) continue;
    qsizetype i;
    if (!e.fHasPrev)
      i = 0;
    else if (!e.xPrev || (i = xOut.indexOf(e.xPrev.data())) < 0)
      i = xOut.size();
    else
      ++i;
    while (i < xOut.size() && xPlaced.contains(xOut.at(i))) ++i;
    xOut.insert(i, e.xComp.data());
    xPlaced.append(e.xComp.data());
  }
  return xOut;
}

int iTagF(const QObject* x) {
  return x ? x->property("Tag").toInt() : 0;
}

void TagSetP(QObject* x, int iTag) {
  if (x) x->setProperty("Tag", iTag);
}

QString sClassNameShortF(const QObject* x) {
  if (!x) return QString();
  const QString s = QString::fromLatin1(x->metaObject()->className());
  if (!s.startsWith(u'T')) return s;
  qsizetype i = 1;
  while (i < s.size() && s.at(i).isLower()) ++i;
  return s.mid(i);
}

QString sClassInfoF(const QObject* x) {
  if (!x) return QString();
  const QString s = QString::fromLatin1(x->metaObject()->className());
  if (s.startsWith(QStringLiteral("Tfr")) || s.startsWith(QStringLiteral("Tfm"))) return s.mid(3);
  return s.startsWith(u'T') ? s.mid(1) : s;
}

QString sCompInfoF(const QObject* x) {
  if (!x) return QString();
  const QString s = x->objectName();
  qsizetype i = 0;
  while (i < s.size() && s.at(i) > u'Z' && s.size() - i > 4) ++i;
  return s.mid(i);
}

QString sNameFullF(const QObject* x) {
  QStringList xParts;
  for (const QObject* c = x; c && c != QCoreApplication::instance(); c = xComponentOwnerF(c))
    xParts.prepend(sCompInfoF(c));
  return xParts.join(u'.');
}

bool fIterateComponentOkF(QObject* x, const std::function<bool(QObject*)>& xFuncStopOnTrue) {
  if (!x) return true;
  if (xFuncStopOnTrue(x)) return false;
  const QList<QObject*> xOwned = xComponentsF(x);
  for (qsizetype i = xOwned.size() - 1; i >= 0; --i)
    if (!fIterateComponentOkF(xOwned.at(i), xFuncStopOnTrue)) return false;
  return true;
}

QString sComponentNameUniqueF(const QString& sBase, const QObject* xOwner) {
  const QList<QObject*> xOwned = xComponentsF(xOwner);
  for (int n = 0;; ++n) {
    const QString sName = sBase + QString::number(n);
    const bool fTaken = std::any_of(xOwned.begin(), xOwned.end(), [&](QObject* c) {
      return c->objectName().compare(sName, Qt::CaseInsensitive) == 0;
    });
    if (!fTaken) return sName;
  }
}
