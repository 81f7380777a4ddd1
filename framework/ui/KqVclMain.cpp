#include "KqVclMain.h"

#include "KqComponent.h"
#include "KqConsole.h"
#include "KqVclMsg.h"

bool fNoDebugExceptions = false;

std::function<void(const QString& sMsg)> xExceptionMessageBoxP = [](const QString& sMsg) {
  iMessageDlgF(sMsg, mtError, {mbOK}, 0);
};

QString sIdOfF(const QObject* xObj) {
  if (!xObj) return {};
  const QString sName = xObj->objectName();
  if (xObj->inherits("TfrKqAll")) return sName.mid(2);
  if (xObj->inherits("TfmKqMain")) {
    QString s = sName.startsWith(QStringLiteral("fm")) ? sName.mid(2) : sName;
    return s.startsWith(QStringLiteral("Main")) ? s.mid(4) : s;
  }
  return QString::fromLatin1(xObj->metaObject()->className());
}

namespace {

QObject* xFindF(QObject* x, const QString& sId) {
  if (sIdOfF(x).compare(sId, Qt::CaseInsensitive) == 0) return x;
  for (QObject* xChild : xComponentsF(x))
    if (QObject* xFound = xFindF(xChild, sId)) return xFound;
  return nullptr;
}

}  // namespace

QObject* xCompByIdF(QObject* xRoot, const QString& sId) {
  if (!xRoot) return nullptr;
  if (QObject* x = xFindF(xRoot, sId)) return x;
  QString sBase = sId;
  while (!sBase.isEmpty() && sBase.back().isDigit() && sBase.back() < u'\x80') sBase.chop(1);
  return sBase == sId ? nullptr : xFindF(xRoot, sBase);
}

bool fExceptionShowF(TExceptionMode eMode, const std::exception_ptr& xEx, bool fDebug) {
  bool fAbort = false, fDialog = false;
  try {
    std::rethrow_exception(xEx);
  } catch (const EAbort&) {
    fAbort = true;
  } catch (const EOwnDialog&) {
    fDialog = true;
  } catch (...) {
  }
  if (fDebug && !fNoDebugExceptions) return !fAbort;
  switch (eMode) {
    case emNone:
      return false;
    case emDlgOnly:
      return fDialog;
    case emAllButAbort:
      return !fAbort;
    case emAll:
      return true;
  }
  return false;
}

void ApplicationExceptionP(TExceptionMode eMode) {
  const std::exception_ptr xEx = std::current_exception();
  if (!xEx) return;
  QString sMsg;
  try {
    std::rethrow_exception(xEx);
  } catch (const Exception& e) {
    sMsg = e.Message();
  } catch (const std::exception& e) {
    sMsg = QString::fromUtf8(e.what());
  } catch (...) {
  }
  LogExceptionP(QStringLiteral("App"), ltError);
  if (!fExceptionShowF(eMode, xEx, fDebugMode)) return;
  try {
    xExceptionMessageBoxP(sMsg);
  } catch (...) {
  }
}

bool TKqApplication::notify(QObject* xReceiver, QEvent* xEvent) {
  try {
    return QApplication::notify(xReceiver, xEvent);
  } catch (...) {
    try {
      ApplicationHandleExceptionP(xReceiver);
    } catch (...) {
    }
    return false;
  }
}
