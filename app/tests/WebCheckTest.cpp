/*
 * Runs TWebCheck against a local TLS server and checks how it compares versions, reads the
 * server's document, and reports failures, time-outs and unusable addresses. The fixture writes
 * the address into the configuration, starts a check and pumps the event loop until the check is
 * no longer busy. Counters raised by the callbacks, the recorded log and the server's request
 * count then show what happened. TWebCheck keeps state between calls, so a round that needs a
 * fresh request calls FreeP first.
 */
#include "WebCheck.h"

#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTimer>
#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "WebCheckTestSupport.h"

namespace {

class WebCheckTest : public ::testing::Test {
 protected:
  TAppTestConf xConf;
  TRecordingSink xLog;
  int iOld = 0, iTooOld = 0, iErr = 0, iDone = 0;

  void SetUp() override {
    xUiAppF();
    QCoreApplication::setApplicationVersion(QStringLiteral("1.9.0.0"));
    ASSERT_TRUE(xCertsF().fOk);
    TWebCheck::FreeP();
    TWebCheck::TimeoutSetP(10000);
  }
  void TearDown() override { TWebCheck::FreeP(); }
  void UrlSetP(const QString& s) { xConf.xIni->ConfSetSP(QStringLiteral("WebCheck"), QStringLiteral("Url"), s); }
  void CheckP() {
    TWebCheck::CheckP([this] { ++iOld; }, [this] { ++iTooOld; }, [this] { ++iErr; }, [this] { ++iDone; });
    ASSERT_TRUE(fWaitForF([] { return !TWebCheck::fBusyF(); }));
  }
  int iLogsF(const QString& sPart, TLogType eLt) {
    int i = 0;
    for (const TLogEntry& e : xLog.xEntries) i += e.eLt == eLt && e.sText.contains(sPart);
    return i;
  }
};

}  // namespace

// Parts compare as numbers: 10 is above 9, so 1.10.0 is newer than 1.9.0, though as text it would
// sort first. A missing part counts as zero (1.2 equals 1.2.0). Empty parts, letters and numbers
// too large for 64 bits make the comparison fail.
TEST(WebCheckVersion, ComparesNumericallyByParts) {
  struct {
    const char *a, *b;
    bool fOk;
    int iCmp;
  } const ax[] = {{"1.10.0", "1.9.0", true, 1}, {"1.9.0", "1.10.0", true, -1}, {"1.2", "1.2.0", true, 0},
                  {"2", "1.99.99", true, 1},    {"1.2.0", "1.2.1", true, -1},  {"NO VERSION", "1.0.0", false, 0},
                  {"", "1.0.0", false, 0},      {"1..2", "1.0.0", false, 0},  {"1.2a", "1.0.0", false, 0},
                  {"99999999999999999999999", "1", false, 0}};
  for (const auto& x : ax) {
    // Lies outside -1 to 1, so a successful comparison that left the result unset would be
    // noticed.
    int iCmp = 7;
    EXPECT_EQ(TWebCheck::fVersionCmpF(QString::fromLatin1(x.a), QString::fromLatin1(x.b), iCmp), x.fOk) << x.a;
    if (x.fOk) {
      EXPECT_EQ(iCmp, x.iCmp) << x.a << " " << x.b;
    }
  }
}

TEST_F(WebCheckTest, EvaluatesTheServersDocument) {
  struct {
    const char *sRelease, *sMin, *sCurrent;
    int iOld, iTooOld, iErr;
    const char* sText;
  } const ax[] = {
      {"1.9.5", "1.0.0", "1.9.0.0", 1, 0, 0, "Neue Programmversion [1.9.5] verfügbar. Aktuelle Version ist [1.9.0]"},
      {"2.0.0", "1.9.1", "1.9.0.0", 1, 1, 0, "\r\rDie installierte Version kann nicht mehr ausgeführt werden"},
      {"1.10.0", "1.0.0", "1.9.0.0", 1, 0, 0, "Neue Programmversion [1.10.0]"},
      {"1.9.0", "1.0.0", "1.9.0.0", 0, 0, 0, "Programmversion [1.9.0] ist aktuell"},
      {"2.0.0", nullptr, "1.9.0.0", 0, 0, 1, "Keine Versionsinformation gefunden"},
      {"2.0.0", "1.0.0", "", 0, 0, 1, "Keine Versionsinformation gefunden"},
  };
  for (const auto& x : ax) {
    SCOPED_TRACE(x.sRelease);
    TWebCheck::FreeP();
    iOld = iTooOld = iErr = iDone = 0;
    QCoreApplication::setApplicationVersion(QString::fromLatin1(x.sCurrent));
    TWebCheck::addCaCertificates(QSslCertificate::fromData(xCertsF().xCa));
    TTlsServer xSrv("host");
    xSrv.xBody = xDocF(x.sRelease, x.sMin);
    UrlSetP(xSrv.sUrl());
    CheckP();
    EXPECT_EQ(xSrv.iRequests, 1);
    EXPECT_EQ(iOld, x.iOld);
    EXPECT_EQ(iTooOld, x.iTooOld);
    EXPECT_EQ(iErr, x.iErr);
    EXPECT_EQ(iDone, 1);  // after the evaluation, in every case
    EXPECT_TRUE(TWebCheck::sVersionTxtF().contains(QString::fromUtf8(x.sText))) << TWebCheck::sVersionTxtF().toStdString();
  }
}

TEST_F(WebCheckTest, CurrentVersionIsLoggedOnceAndTheAnswerKeptForTheRun) {
  TWebCheck::addCaCertificates(QSslCertificate::fromData(xCertsF().xCa));
  TTlsServer xSrv("host");
  xSrv.xBody = xDocF("1.9.0", "1.0.0");
  UrlSetP(xSrv.sUrl());
  CheckP();
  // Would raise iOld and iTooOld if it were fetched; the two further checks must use the kept
  // answer instead.
  xSrv.xBody = xDocF("3.0.0", "3.0.0");
  CheckP();
  CheckP();
  EXPECT_EQ(xSrv.iRequests, 1);
  EXPECT_EQ(iOld + iTooOld + iErr, 0);
  EXPECT_EQ(TWebCheck::VerRelease(), QStringLiteral("1.9.0"));
  EXPECT_EQ(iLogsF(QStringLiteral("Programmversion [1.9.0] ist aktuell"), ltInfo), 1);
}

// The certificate cases serve a valid document, so only the TLS check can stop them: "other" is
// signed by a CA that is not added, "wronghost" by the added one but for another name. The large
// body is valid JSON too, since leading spaces are allowed, so only its size makes it fail.
TEST_F(WebCheckTest, FailuresAreLoggedAndReportedAsFailed) {
  struct {
    const char* sName;
    std::string sCert;
    bool fTrust;
    QByteArray xStatus, xBody;
    const char* sLog;
  } const ax[] = {
      {"untrusted CA", "other", true, "200 OK", xDocF("2.0.0", "1.0.0"), "web check: "},
      {"no CA added", "host", false, "200 OK", xDocF("2.0.0", "1.0.0"), "web check: "},
      {"wrong host", "wronghost", true, "200 OK", xDocF("2.0.0", "1.0.0"), "web check: "},
      {"404", "host", true, "404 Not Found", "{}", "web check: "},
      {"bad JSON", "host", true, "200 OK", "{\"version\": [", "web check: bad version document"},
      {"too large", "host", true, "200 OK", QByteArray(70000, ' ') + xDocF("2.0.0", "1.0.0"),
       "web check: answer larger than 65536 bytes refused"},
  };
  for (const auto& x : ax) {
    SCOPED_TRACE(x.sName);
    // Must drop the CA added in the round before, or the "no CA added" case would connect.
    TWebCheck::FreeP();
    xLog.xEntries.clear();
    iOld = iTooOld = iErr = 0;
    if (x.fTrust) TWebCheck::addCaCertificates(QSslCertificate::fromData(xCertsF().xCa));
    TTlsServer xSrv(x.sCert);
    xSrv.xStatus = x.xStatus;
    xSrv.xBody = x.xBody;
    UrlSetP(xSrv.sUrl());
    CheckP();
    EXPECT_EQ(iErr, 1);
    EXPECT_EQ(iOld + iTooOld, 0);
    EXPECT_EQ(iLogsF(QString::fromLatin1(x.sLog), ltError), 1);
    EXPECT_TRUE(TWebCheck::VerRelease().isEmpty());
  }
}

TEST_F(WebCheckTest, SilentServerTimesOutWithoutBlockingTheLoop) {
  TWebCheck::addCaCertificates(QSslCertificate::fromData(xCertsF().xCa));
  TWebCheck::TimeoutSetP(600);
  TTlsServer xSrv("host");
  xSrv.fSilent = true;
  UrlSetP(xSrv.sUrl());
  int iTicks = 0;
  QTimer xTimer;
  QObject::connect(&xTimer, &QTimer::timeout, [&] { ++iTicks; });
  // At one tick per 20 ms, the 5 ticks asked for below need about 100 ms of a running loop; a
  // check that blocked the loop until its time-out would leave the count short.
  xTimer.start(20);
  CheckP();
  EXPECT_EQ(iErr, 1);
  // On a busy machine the time-out can come during the handshake, before the request.
  EXPECT_LE(xSrv.iRequests, 1);
  EXPECT_GE(iTicks, 5);
  EXPECT_EQ(iLogsF(QStringLiteral("web check: "), ltError), 1);
}

// An empty address and a plain http one both end in the error callback at each check. The log
// differs: two checks leave a single info entry for the empty address, but two error entries for
// http.
TEST_F(WebCheckTest, WithoutAddressNothingIsRequested) {
  TTlsServer xSrv("host");
  for (const QString& sUrl : {QString(), QStringLiteral("http://127.0.0.1:%1").arg(xSrv.xSrv.serverPort())}) {
    TWebCheck::FreeP();
    xLog.xEntries.clear();
    iErr = 0;
    UrlSetP(sUrl);
    CheckP();
    CheckP();
    EXPECT_EQ(iErr, 2);
    EXPECT_EQ(iLogsF(QStringLiteral("web check: "), sUrl.isEmpty() ? ltInfo : ltError), sUrl.isEmpty() ? 1 : 2);
  }
  EXPECT_EQ(xSrv.iRequests, 0);
}
