// The component helper operations (class and component texts, the full
// name, the exception log and the owner walk) as members of a component class.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

#include "KqComponent.h"
#include "KqConsole.h"

template <typename T>
class TKqComponentOps {
 public:
  QString sClassInfoF() const { return ::sClassInfoF(self()); }
  QString sCompInfoF() const { return ::sCompInfoF(self()); }
  QString sNameFullF() const { return ::sNameFullF(self()); }
  void LogECP(const QString& sPre) const { ::LogECP(self(), sPre); }
  bool fIterateComponentOkF(const std::function<bool(QObject*)>& xFunc) {
    return ::fIterateComponentOkF(static_cast<T*>(this), xFunc);
  }

 private:
  const QObject* self() const { return static_cast<const T*>(this); }
};
