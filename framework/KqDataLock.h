// Whether this process owns the program's data folder. The first instance on
// a folder holds an advisory lock on "<name>.lock" there for as long as it
// runs; the system lets go of it when the process ends in any way, so a
// crashed instance leaves no lock behind (the file may stay: it holds
// nothing). A later instance on the same folder finds the lock held and runs
// as a guest that leaves the owner's files alone.
#pragma once

#include <QString>
#include <QStringList>

class TKqDataLock {
 public:
  // Takes the lock of the folder; false when another process holds it. A
  // lock that cannot be tried (a folder without write access) counts as
  // taken. The lock is never handed to the programs this one starts.
  // asStartAnew: files the owner starts anew at each run (its log), emptied
  // the moment the lock is taken, so that nothing a later instance writes
  // into them is lost; an instance that finds the folder held leaves them.
  static bool fAcquireF(const QString& sDir, const QString& sName, const QStringList& asStartAnew = {});
  // False once fAcquireF found the folder held by another process.
  static bool fOwnerF();
  // Whether another process holds the lock of the folder this one tried:
  // false while this process holds it, and when none was tried or it cannot be.
  static bool fHeldElsewhereF();
  // Lets the lock go and owns the folder again (the process's end does it
  // otherwise).
  static void ReleaseP();
};
