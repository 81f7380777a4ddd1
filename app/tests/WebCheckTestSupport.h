// A local HTTPS server for the version check: a throw-away CA with server
// certificates made by openssl, and a loopback server with one answer.
#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <gtest/gtest.h>

#include <memory>

#include "AppTestSupport.h"

// A throw-away CA and three server certificates, made once with openssl.
struct TCerts {
  testkit::TempDir xDir;
  QByteArray xCa, xKey, xHost, xWrongHost, xOtherCa, xOtherKey, xOtherCert;
  bool fOk = true;

  // Runs in the temporary directory, so the commands name their files without a path. A failure
  // clears fOk but does not stop the commands after it; the constructor looks at fOk once they
  // have all run.
  void RunP(const std::vector<std::string>& x) {
    testkit::RunOptions xOpt;
    xOpt.workDir = xDir.path();
    const testkit::RunResult r = testkit::run(x, xOpt);
    if (r.exitCode != 0) {
      ADD_FAILURE() << "openssl: " << r.err;
      fOk = false;
    }
  }
  // The -nodes option leaves the key without a passphrase, so the commands that sign with it need
  // no input.
  void CaP(const std::string& sName) {
    RunP({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
          "-keyout", sName + ".key", "-out", sName + ".pem", "-days", "2", "-subj", "/CN=" + sName,
          "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"});
  }
  // Signs with the files of sCa, so CaP must have made that CA before. The names go in through the
  // extension file, because x509 -req does not take over the request's extensions by default.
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
    // After a failed command some of the files read below may not exist.
    if (!fOk) return;
    xCa = xRead("ca.pem");
    xHost = xRead("host.pem");
    xWrongHost = xRead("wronghost.pem");
    xOtherCert = xRead("other.pem");
  }
};

// Made at the first call and kept until the program ends, so the openssl runs happen once for all
// tests in the process.
inline TCerts& xCertsF() {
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
        // A request can arrive in pieces, so each connection gathers its bytes until the blank
        // line that ends the headers. Clearing the buffer then lets a further request on the same
        // connection be counted separately.
        auto xBuf = std::make_shared<QByteArray>();
        QObject::connect(x, &QTcpSocket::readyRead, x, [this, x, xBuf] {
          *xBuf += x->readAll();
          if (!xBuf->contains("\r\n\r\n")) return;
          xBuf->clear();
          ++iRequests;
          if (fSilent) return;
          // Status and body are read when the request comes, so a test can exchange them between
          // checks.
          x->write("HTTP/1.1 " + xStatus + "\r\nContent-Type: application/json\r\nContent-Length: " +
                   QByteArray::number(xBody.size()) + "\r\n\r\n" + xBody);
        });
      }
    });
    // Port 0 lets the system pick a free port, which sUrl then asks for.
    EXPECT_TRUE(xSrv.listen(QHostAddress::LocalHost, 0));
  }
  QString sUrl() const { return QStringLiteral("https://127.0.0.1:%1").arg(xSrv.serverPort()); }
};

// A null sMin leaves its key out: "2.0.0" with null gives {"version":{"release":"2.0.0"}}. The
// values go in unescaped.
inline QByteArray xDocF(const char* sRelease, const char* sMin) {
  QByteArray x = QByteArray("{\"version\":{\"release\":\"") + sRelease + '"';
  if (sMin) x += QByteArray(",\"min\":\"") + sMin + '"';
  return x + "}}";
}
