#include "WebCheck.h"

#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTimer>
#include <gtest/gtest.h>

#include "AppTestSupport.h"

namespace {

// A throw-away CA and three server certificates, made once with openssl.
struct TCerts {
  testkit::TempDir xDir;
  QByteArray xCa, xKey, xHost, xWrongHost, xOtherCa, xOtherKey, xOtherCert;
  bool fOk = true;

  void RunP(const std::vector<std::string>& x) {
    testkit::RunOptions xOpt;
    xOpt.workDir = xDir.path();
    const testkit::RunResult r = testkit::run(x, xOpt);
    if (r.exitCode != 0) {
      ADD_FAILURE() << "openssl: " << r.err;
      fOk = false;
    }
  }
  void CaP(const std::string& sName) {
    RunP({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
          "-keyout", sName + ".key", "-out", sName + ".pem", "-days", "2", "-subj", "/CN=" + sName,
          "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"});
  }
  void ServerP(const std::string& sName, const std::string& sCa, const std::string& sSan) {
    testkit::writeFile(xDir / (sName + ".ext"), "subjectAltName=" + sSan + "\nextendedKeyUsage=serverAuth\n");
    RunP({"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
          sName + ".key", "-out", sName + ".csr", "-subj", "/CN=" + sName});
    RunP({"openssl", "x509", "-req", "-in", sName + ".csr", "-CA", sCa + ".pem", "-CAkey", sCa + ".key",
          "-CAcreateserial", "-out", sName + ".pem", "-days", "2", "-extfile", sName + ".ext"});
  }
  QByteArray xRead(const std::string& s) { return QByteArray::fromStdString(testkit::readFile(xDir / s)); }

  TCerts() {
    CaP("ca");
    CaP("otherca");
    ServerP("host", "ca", "IP:127.0.0.1,DNS:localhost");
    ServerP("wronghost", "ca", "DNS:wrong.example");
    ServerP("other", "otherca", "IP:127.0.0.1,DNS:localhost");
    if (!fOk) return;
    xCa = xRead("ca.pem");
    xHost = xRead("host.pem");
    xWrongHost = xRead("wronghost.pem");
    xOtherCert = xRead("other.pem");
  }
};

TCerts& xCertsF() {
  static TCerts x;
  return x;
}

// HTTPS on loopback: one configurable answer, or none at all.
class TTlsServer {
 public:
  QSslServer xSrv;
  int iRequests = 0;
  QByteArray xStatus = "200 OK";
  QByteArray xBody;
  bool fSilent = false;

  explicit TTlsServer(const std::string& sCert) {
    QSslConfiguration c = QSslConfiguration::defaultConfiguration();
    c.setLocalCertificate(QSslCertificate(xCertsF().xRead(sCert + ".pem")));
    c.setPrivateKey(QSslKey(xCertsF().xRead(sCert + ".key"), QSsl::Ec));
    c.setPeerVerifyMode(QSslSocket::VerifyNone);
    xSrv.setSslConfiguration(c);
    QObject::connect(&xSrv, &QTcpServer::pendingConnectionAvailable, &xSrv, [this] {
      while (QTcpSocket* x = xSrv.nextPendingConnection()) {
        auto xBuf = std::make_shared<QByteArray>();
        QObject::connect(x, &QTcpSocket::readyRead, x, [this, x, xBuf] {
          *xBuf += x->readAll();
          if (!xBuf->contains("\r\n\r\n")) return;
          xBuf->clear();
          ++iRequests;
          if (fSilent) return;
          x->write("HTTP/1.1 " + xStatus + "\r\nContent-Type: application/json\r\nContent-Length: " +
                   QByteArray::number(xBody.size()) + "\r\n\r\n" + xBody);
        });
      }
    });
    EXPECT_TRUE(xSrv.listen(QHostAddress::LocalHost, 0));
  }
  QString sUrl() const { return QStringLiteral("https://127.0.0.1:%1").arg(xSrv.serverPort()); }
};

QByteArray xDocF(const char* sRelease, const char* sMin) {
  QByteArray x = QByteArray("{\"version\":{\"release\":\"") + sRelease + '"';
  if (sMin) x += QByteArray(",\"min\":\"") + sMin + '"';
  return x + "}}";
}

class WebCheckTest : public ::testing::Test {
 protected:
  TAppTestConf xConf;
  TRecordingSink xLog;
  int iOld = 0, iTooOld = 0, iErr = 0;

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
    TWebCheck::CheckP([this] { ++iOld; }, [this] { ++iTooOld; }, [this] { ++iErr; });
    ASSERT_TRUE(fWaitForF([] { return !TWebCheck::fBusyF(); }));
  }
  int iLogsF(const QString& sPart, TLogType eLt) {
    int i = 0;
    for (const TLogEntry& e : xLog.xEntries) i += e.eLt == eLt && e.sText.contains(sPart);
    return i;
  }
};

}  // namespace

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
    iOld = iTooOld = iErr = 0;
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
    EXPECT_TRUE(TWebCheck::sVersionTxtF().contains(QString::fromUtf8(x.sText))) << TWebCheck::sVersionTxtF().toStdString();
  }
}

TEST_F(WebCheckTest, CurrentVersionIsLoggedOnceAndTheAnswerKeptForTheRun) {
  TWebCheck::addCaCertificates(QSslCertificate::fromData(xCertsF().xCa));
  TTlsServer xSrv("host");
  xSrv.xBody = xDocF("1.9.0", "1.0.0");
  UrlSetP(xSrv.sUrl());
  CheckP();
  xSrv.xBody = xDocF("3.0.0", "3.0.0");
  CheckP();
  CheckP();
  EXPECT_EQ(xSrv.iRequests, 1);
  EXPECT_EQ(iOld + iTooOld + iErr, 0);
  EXPECT_EQ(TWebCheck::VerRelease(), QStringLiteral("1.9.0"));
  EXPECT_EQ(iLogsF(QStringLiteral("Programmversion [1.9.0] ist aktuell"), ltInfo), 1);
}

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
  xTimer.start(20);
  CheckP();
  EXPECT_EQ(iErr, 1);
  // On a busy machine the time-out can come during the handshake, before the request.
  EXPECT_LE(xSrv.iRequests, 1);
  EXPECT_GE(iTicks, 5);
  EXPECT_EQ(iLogsF(QStringLiteral("web check: "), ltError), 1);
}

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
