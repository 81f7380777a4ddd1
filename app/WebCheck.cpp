/*
 * Asks a server over HTTPS for a small JSON document with a release and a minimum version,
 * compares both with the running version and reports through callbacks. CheckP queues its
 * callbacks. The first check starts one request, and checks made while it runs wait for the same
 * answer. However the request ends, the whole queue is evaluated from one process-wide state. An
 * answer that parses is kept there, so later checks are served at once, while after a failure the
 * next check asks again.
 */
#include "WebCheck.h"

#include <algorithm>
#include <memory>

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QUrl>

#include "KqConfList.h"
#include "KqConsole.h"
#include "KqFormat.h"
#include "KqStrings.h"

namespace {

// Largest answer accepted, in bytes (65536); a longer one is aborted while it loads.
constexpr qint64 ciAnswerMax = 64 * 1024;
const QString csNoVersion = QStringLiteral("NO VERSION");
const QString csContext = QStringLiteral("web check");

struct TPending {
  TWebCheck::TCallback pOld, pTooOld, pErr, pDone;
};

// Lives for the whole process. The QPointers turn null by themselves when Qt deletes their
// objects, so a null xReply means that no request runs.
struct TState {
  bool fFetched = false;
  bool fLogged = false;
  bool fNoAddressLogged = false;
  QString sCurrent, sRelease, sMin;
  QPointer<QNetworkAccessManager> xNam;
  QPointer<QNetworkReply> xReply;
  QList<QSslCertificate> xCa;
  QList<TPending> xPending;
  int iTimeoutMs = 10000;
};

TState& xStateF() {
  static TState x;
  return x;
}

void LogErrorP(const QString& s) {
  LogP(csContext + QStringLiteral(": ") + s, ltError);
}

// An exception from the configuration counts as no address set, which FetchP treats as a quiet
// case and not as an error.
QString sAddressF() {
  try {
    return TKqConfManager::xConfWriterF(ctIni).sConfGetF(QStringLiteral("WebCheck"), QStringLiteral("Url"), QString())
        .trimmed();
  } catch (...) {
    return QString();
  }
}

// A failed fetch needs no flag of its own: the versions stay empty, the comparison fails and pErr
// is called. With release 2.0, current 1.4 and minimum 1.5 both pOld and pTooOld run, in that
// order. pTooOld depends on a newer release being there.
void EvaluateP(const TPending& x) {
  TState& s = xStateF();
  bool fCalled = false;
  int iRelCur = 0, iCurMin = 0;
  if (!TWebCheck::fVersionCmpF(s.sRelease, s.sCurrent, iRelCur) ||
      !TWebCheck::fVersionCmpF(s.sCurrent, s.sMin, iCurMin)) {
    if (x.pErr) {
      x.pErr();
      fCalled = true;
    }
  } else if (iRelCur > 0) {
    if (x.pOld) {
      x.pOld();
      fCalled = true;
    }
    if (iCurMin < 0 && x.pTooOld) {
      x.pTooOld();
      fCalled = true;
    }
  }
  // The text is logged only when no callback took the result, and once until FreeP resets the
  // state.
  if (!fCalled && !s.fLogged) {
    LogP(TWebCheck::sVersionTxtF(), ltInfo);
    s.fLogged = true;
  }
  if (x.pDone) x.pDone();
}

void EvaluatePendingP() {
  // The queue is emptied before the callbacks run, so one that calls CheckP again adds to a fresh
  // list and not to the one being walked.
  const QList<TPending> x = std::exchange(xStateF().xPending, {});
  for (const TPending& p : x) EvaluateP(p);
}

void FinishedP(QNetworkReply* xReply, bool fTooLarge) {
  TState& s = xStateF();
  xReply->deleteLater();
  // Cleared before the callbacks run, so that a CheckP made from one of them can start a new
  // request.
  if (s.xReply == xReply) s.xReply = nullptr;
  const int iStatus = xReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  // Tested first because the abort also sets a network error, which would otherwise hide the real
  // reason.
  if (fTooLarge) {
    LogErrorP(QStringLiteral("answer larger than %1 bytes refused").arg(ciAnswerMax));
  } else if (xReply->error() != QNetworkReply::NoError) {
    LogErrorP(xReply->errorString());
  } else if (iStatus != 200) {
    LogErrorP(QStringLiteral("HTTP status %1").arg(iStatus));
  } else {
    QString sRelease, sMin, sErr;
    if (TWebCheck::fDocParseF(xReply->readAll(), sRelease, sMin, sErr)) {
      s.sRelease = sRelease;
      s.sMin = sMin;
      s.fFetched = true;
    } else {
      LogErrorP(sErr);
    }
  }
  EvaluatePendingP();
}

void FetchP() {
  TState& s = xStateF();
  s.sCurrent = sVersionF();
  const QString sBase = sAddressF();
  if (sBase.isEmpty()) {
    if (!s.fNoAddressLogged) LogP(csContext + QStringLiteral(": no server address set ([WebCheck] Url)"), ltInfo);
    s.fNoAddressLogged = true;
    EvaluatePendingP();
    return;
  }
  QUrl xUrl(sBase);
  if (!xUrl.isValid() || xUrl.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) != 0 ||
      xUrl.host().isEmpty()) {
    LogErrorP(QStringLiteral("not an https address: ") + sBase);
    EvaluatePendingP();
    return;
  }
  QString sPath = xUrl.path();
  while (sPath.endsWith(u'/')) sPath.chop(1);
  // Trailing slashes are cut first, so a base path of /app/ gives /app/gui/tavenor.json without a
  // double slash.
  xUrl.setPath(sPath + QStringLiteral("/gui/tavenor.json"));

  if (!s.xNam) s.xNam = new QNetworkAccessManager(QCoreApplication::instance());
  QNetworkRequest xReq(xUrl);
  QSslConfiguration xSsl = QSslConfiguration::defaultConfiguration();
  xSsl.setProtocol(QSsl::TlsV1_2OrLater);
  xSsl.setPeerVerifyMode(QSslSocket::VerifyPeer);
  // Added to the system's default authorities, not in place of them.
  xSsl.addCaCertificates(s.xCa);
  xReq.setSslConfiguration(xSsl);
  // Redirects are followed, but not from https to http.
  xReq.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  xReq.setTransferTimeout(s.iTimeoutMs);
  QNetworkReply* xReply = s.xNam->get(xReq);
  s.xReply = xReply;
  // Shared by both lambdas. It must be set before abort(), which emits finished, and so runs
  // FinishedP, before it returns.
  auto fTooLarge = std::make_shared<bool>(false);
  QObject::connect(xReply, &QNetworkReply::downloadProgress, xReply, [xReply, fTooLarge](qint64 iGot, qint64 iTotal) {
    // The announced total is -1 when unknown, so the bytes received are checked as well.
    if (iGot > ciAnswerMax || iTotal > ciAnswerMax) {
      *fTooLarge = true;
      xReply->abort();
    }
  });
  QObject::connect(xReply, &QNetworkReply::finished, xReply, [xReply, fTooLarge] { FinishedP(xReply, *fTooLarge); });
}

bool fVersionPartsF(const QString& s, QList<quint64>& x) {
  if (s.isEmpty()) return false;
  for (const QString& sPart : s.split(u'.')) {
    bool fOk = false;
    // The digit test is needed because toULongLong alone would take a sign or surrounding blanks.
    // Empty parts, as in 1..2, fail too.
    if (sPart.isEmpty() || !std::all_of(sPart.begin(), sPart.end(), [](QChar c) { return c.isDigit(); })) return false;
    const quint64 i = sPart.toULongLong(&fOk);
    // A number too large for 64 bits makes the version unreadable instead of wrapping.
    if (!fOk) return false;
    x.append(i);
  }
  return true;
}

}  // namespace

void TWebCheck::CheckP(TCallback pOld, TCallback pTooOld, TCallback pErr, TCallback pDone) {
  TState& s = xStateF();
  s.xPending.append({std::move(pOld), std::move(pTooOld), std::move(pErr), std::move(pDone)});
  if (s.fFetched) {
    EvaluatePendingP();
    return;
  }
  if (!s.xReply) FetchP();
}

QString TWebCheck::sVersionTxtF() {
  const TState& s = xStateF();
  return sVersionTxtOfF(s.sCurrent, s.sRelease, s.sMin);
}

QString TWebCheck::sVersionTxtOfF(const QString& sCurrent, const QString& sRelease, const QString& sMin) {
  int iRelCur = 0, iCurMin = 0;
  if (!fVersionCmpF(sRelease, sCurrent, iRelCur) || !fVersionCmpF(sCurrent, sMin, iCurMin))
    return sTranslateF(QStringLiteral("Keine Versionsinformation gefunden"));
  // A running version newer than the release also counts as up to date.
  if (iRelCur <= 0) return sFormatSafeF(sTranslateF(QStringLiteral("Programmversion [%s] ist aktuell")), {sCurrent});
  QString sTxt =
      sFormatSafeF(sTranslateF(QStringLiteral("Neue Programmversion [%s] verfügbar. Aktuelle Version ist [%s]")),
                   {sRelease, sCurrent});
  if (iCurMin < 0)
    sTxt += QStringLiteral("\r\r") + sTranslateF(QStringLiteral("Die installierte Version kann nicht mehr ausgeführt werden"));
  return sTxt;
}

QString TWebCheck::VerRelease() {
  return xStateF().sRelease;
}

QString TWebCheck::VerMin() {
  return xStateF().sMin;
}

bool TWebCheck::fBusyF() {
  return !xStateF().xReply.isNull();
}

void TWebCheck::FreeP() {
  TState& s = xStateF();
  if (s.xReply) {
    // Disconnected first, since abort() would otherwise run FinishedP and call the waiting
    // callbacks; they are dropped unanswered.
    s.xReply->disconnect();
    s.xReply->abort();
    s.xReply->deleteLater();
  }
  delete s.xNam.data();
  // This also forgets the added certificates and puts the timeout back to its default.
  s = TState();
}

void TWebCheck::addCaCertificates(const QList<QSslCertificate>& xCerts) {
  TState& s = xStateF();
  s.xCa += xCerts;
  // A client keeps its connections and sessions: a new trust gets a new client.
  if (s.xNam && !s.xReply) delete s.xNam.data();
}

void TWebCheck::TimeoutSetP(int iMs) {
  xStateF().iTimeoutMs = iMs;
}

// Missing or non-string version values are no parse error: they come back empty, and the
// comparison fails on them later.
bool TWebCheck::fDocParseF(const QByteArray& xDoc, QString& sRelease, QString& sMin, QString& sErr) {
  QJsonParseError xErr;
  const QJsonDocument x = QJsonDocument::fromJson(xDoc, &xErr);
  if (xErr.error != QJsonParseError::NoError) {
    sErr = QStringLiteral("bad version document: ") + xErr.errorString();
    return false;
  }
  if (!x.isObject() || !x.object().value(QStringLiteral("version")).isObject()) {
    sErr = QStringLiteral("bad version document: no object \"version\"");
    return false;
  }
  const QJsonObject xVer = x.object().value(QStringLiteral("version")).toObject();
  sRelease = xVer.value(QStringLiteral("release")).toString();
  sMin = xVer.value(QStringLiteral("min")).toString();
  return true;
}

// Parts compare as numbers and missing ones count as 0, so 1.10 is above 1.9 and 1.2 equals 1.2.0.
// On false iCmp is left untouched.
bool TWebCheck::fVersionCmpF(const QString& sA, const QString& sB, int& iCmp) {
  QList<quint64> xA, xB;
  if (!fVersionPartsF(sA, xA) || !fVersionPartsF(sB, xB)) return false;
  iCmp = 0;
  for (qsizetype i = 0; i < std::max(xA.size(), xB.size()) && iCmp == 0; ++i) {
    const quint64 a = i < xA.size() ? xA[i] : 0, b = i < xB.size() ? xB[i] : 0;
    iCmp = a < b ? -1 : a > b ? 1 : 0;
  }
  return true;
}
