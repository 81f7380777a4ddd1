/*
 * Moves control values between the program's controls and its settings writers as plain text. A
 * TKqConfList gets or sets the text through TComponentValue, and TKqConfManager picks the writer
 * by storage kind and builds the key. Writers and live lists sit in two function-local statics
 * shared by the whole program. A writer must be registered before the first control is added,
 * because adding one loads it at once and finding no writer throws.
 */
#include "KqConfList.h"

#include "KqComponent.h"
#include "KqConfIni.h"
#include "KqComponentValue.h"
#include "KqConsole.h"
#include "KqExceptions.h"

namespace {

// Indexed directly by TConfType, so a kind used here must have a value from 0 to 3.
std::array<std::shared_ptr<IKqConfReadWrite>, 4>& axWritersF() {
  static std::array<std::shared_ptr<IKqConfReadWrite>, 4> x;
  return x;
}

QList<TKqConfList*>& axListsF() {
  static QList<TKqConfList*> x;
  return x;
}

}  // namespace

// Built on each call from the current objectName: "edName" with addon "w" gives "edName_w".
// Renaming a control therefore changes the key it is stored under.
QString TKqConfComp::sConfKeyF() const {
  const QString sName = xComponent ? xComponent->objectName() : QString();
  return sAddon.isEmpty() ? sName : sName + u'_' + sAddon;
}

void TKqConfManager::ConfWriterSetP(TConfType eCt, std::shared_ptr<IKqConfReadWrite> xWriter) {
  axWritersF()[eCt] = std::move(xWriter);
}

IKqConfReadWrite& TKqConfManager::xConfWriterF(TConfType eCt) {
  auto& a = axWritersF();
  if (a[eCt]) return *a[eCt];
  for (const auto& x : a)
    if (x) return *x;
  throw EOwnUnexpected(QStringLiteral("no conf writer found"));
}

QString TKqConfManager::sConfFileF(TConfType eCt) {
  try {
    // The fallback in xConfWriterF applies here too, so the file may belong to another kind's
    // writer.
    if (auto* x = dynamic_cast<TKqConfReadWriteIni*>(&xConfWriterF(eCt))) return x->FileName();
  } catch (const Exception&) {
    // no writer at all
  }
  return {};
}

void TKqConfManager::SaveCompP(const QString& sOwner, const TKqConfComp& xCc, const QString& sValue) {
  IKqConfReadWrite& x = xConfWriterF(xCc.eCt);
  if (xCc.sOpt == QStringLiteral("sect"))
    x.ConfSetSlP(sOwner, xCc.sConfKeyF(), sValue.split(u'\n'));
  else
    x.ConfSetSP(sOwner, xCc.sConfKeyF(), sValue);
}

QString TKqConfManager::sLoadCompF(const QString& sOwner, const TKqConfComp& xCc, const QString& sDefault) {
  IKqConfReadWrite& x = xConfWriterF(xCc.eCt);
  if (xCc.sOpt != QStringLiteral("sect")) return x.sConfGetF(sOwner, xCc.sConfKeyF(), sDefault);
  QStringList xSl;
  x.ConfGetSlP(sOwner, xCc.sConfKeyF(), xSl);
  return xSl.join(u'\n');
}

TKqConfList::TKqConfList(QObject* xOwner)
    : QObject(xOwner), sOwner(xOwner ? xOwner->objectName() : QString()) {
  setObjectName(QStringLiteral("xConf"));
  axListsF().append(this);
}

TKqConfList::~TKqConfList() {
  axListsF().removeOne(this);
}

void TKqConfList::SaveEveryP() {
  // Walks a copy and checks each list against the live ones, so a list destroyed by an earlier
  // save is skipped, not dereferenced.
  for (TKqConfList* x : QList<TKqConfList*>(axListsF()))
    if (axListsF().contains(x)) x->SaveP();
}

void TKqConfList::LoadOneP(const TKqConfComp& x) {
  if (!x.xComponent) return;
  TComponentValue* xCv = TComponentValue::xInstF();
  // The control's present value serves as the default handed to the writer.
  const QString sDefault = xCv->sGetF(x.xComponent, x.sOpt);
  xCv->SetP(x.xComponent, TKqConfManager::sLoadCompF(sOwner, x, sDefault), x.sOpt);
}

void TKqConfList::AddP(QObject* xComp, const QString& sAddon, const QString& sOpt, TConfType eCt) {
  if (!xComp) return;
  xList.append({xComp, sAddon, sOpt, eCt});
  LoadOneP(xList.last());
}

void TKqConfList::LoadP() {
  // A copy, because setting a value can run handlers that register more controls.
  for (const TKqConfComp& x : QList<TKqConfComp>(xList)) LoadOneP(x);
}

void TKqConfList::SaveP() {
  TComponentValue* xCv = TComponentValue::xInstF();
  for (const TKqConfComp& x : QList<TKqConfComp>(xList))
    if (x.xComponent) TKqConfManager::SaveCompP(sOwner, x, xCv->sGetF(x.xComponent, x.sOpt));
}
