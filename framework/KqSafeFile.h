// The one way the program writes a file: settings, projects, layouts, maps,
// scripts, images and redirected output all go through TKqSafeFile.
//
// What is written goes to a temporary file beside the target; commit() puts
// it under the target's name only when every write and the final flush
// succeeded. A full disk, a file-size limit or any other failed write leaves
// the old file as it was and reports why. Replacing keeps what the user set
// up: an existing file keeps its permission bits, a symbolic link is followed
// (the file it names is replaced), a device or FIFO is written directly, and
// a file without write permission is refused, also for root.
//
// Unlike QSaveFile, a failed flush never renames a short file over the old one.
#pragma once

#include <QByteArrayView>
#include <QIODevice>
#include <QString>
#include <memory>

namespace posixplat {
class OutputFile;
}

class TKqSafeFile : public QIODevice {
 public:
  explicit TKqSafeFile(const QString& sFn, QObject* xParent = nullptr);
  // An open file that was not committed is cancelled: the old file stays.
  ~TKqSafeFile() override;

  const QString& FileName() const { return sFile; }

  // Opens for writing (WriteOnly, optionally Text or Append); false with
  // errorString() set when the target cannot be written (a folder, a
  // read-only file, a missing folder, a FIFO that no program reads: the open
  // never waits for a reader). Append adds to the file in place.
  bool open(OpenMode eMode) override;
  // Puts what was written under the file's name. False, with errorString()
  // set and the old file left as it was, when any write or the flush failed.
  bool commit();
  // Drops what was written; the old file stays.
  void cancelWriting();
  bool isSequential() const override { return true; }

  // The user's text for a failure: "Datei [%s] kann nicht geschrieben
  // werden: %s" translated, with the file name and errorString().
  QString sErrorTextF() const;

  // The whole content written and committed at once. Raises EOwnNonFatal
  // with sErrorTextF() when it fails.
  static void WriteAllP(const QString& sFn, QByteArrayView x);
  // The same without raising: false with the user's text in sError.
  static bool fWriteAllF(const QString& sFn, QByteArrayView x, QString& sError);
  // Keeps a damaged file before anything is written over it: a copy beside
  // it named "<file>.damaged" (a number after it when that name holds other
  // bytes), with the file's permission bits. The copy's name, or empty with
  // the reason in sError.
  static QString sKeepDamagedF(const QString& sFn, const QByteArray& xContent, QString& sError);
  // Whether a damaged file may be written over: the one rule for every file
  // the program keeps (projects, the default project, settings, layouts).
  // Only once a copy of what it held (xContent; null when it could not be
  // read) lies beside it and reads back whole. Otherwise it stays as it is,
  // and sInstead names a new file beside it that takes the work.
  struct TDamaged {
    bool fMayOverwrite = false;
    QString sCopy;       // the copy kept
    QString sCopyError;  // why none was kept
    QString sInstead;    // where the work goes when it may not be written over
  };
  static TDamaged xDamagedF(const QString& sFn, const QByteArray* xContent);

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* x, qint64 iLen) override;

 private:
  // Closing without commit() would lose the data silently: it cancels.
  void close() override;
  void FailP(const QString& sReason);

  QString sFile;
  std::unique_ptr<posixplat::OutputFile> xOut;
  bool fFailed = false;
};
