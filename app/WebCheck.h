// The version check: compares the running program's version with the small
// JSON document on the download server and reports a newer release or a
// version below the minimum. Class methods only; everything runs on the GUI
// thread, the fetch is asynchronous.
#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <functional>

class TWebCheck {
 public:
  TWebCheck() = delete;
  using TCallback = std::function<void()>;

  // Fetches the document unless a fetch succeeded in this run, then calls
  // pOld when a newer release exists, pTooOld in addition when the running
  // version is below the minimum, pErr when there is no version information.
  // Each callback may be empty. pDone follows the evaluation in every case
  // (the update command shows the text then). Without a fetch the callbacks
  // come at once, otherwise when the answer is in (on the GUI thread).
  static void CheckP(TCallback pOld, TCallback pTooOld, TCallback pErr, TCallback pDone = {});
  // The text describing the last evaluation.
  static QString sVersionTxtF();
  static QString VerRelease();
  static QString VerMin();
  // A fetch is running.
  static bool fBusyF();
  // Frees the network client and forgets every stored value, the added
  // certificates and the time-out included.
  static void FreeP();

  // Trusted in addition to the system's roots; a new trust makes a new client.
  static void addCaCertificates(const QList<QSslCertificate>& xCerts);
  // The request's time-out (10 s unless changed).
  static void TimeoutSetP(int iMs);

  // release and min of a version document; false with sErr for a bad one.
  static bool fDocParseF(const QByteArray& xDoc, QString& sRelease, QString& sMin, QString& sErr);
  // Compares dot-separated numeric versions part by part, a missing part
  // counting 0; false when either is no version.
  static bool fVersionCmpF(const QString& sA, const QString& sB, int& iCmp);
  // The evaluation's text for these values.
  static QString sVersionTxtOfF(const QString& sCurrent, const QString& sRelease, const QString& sMin);
};
