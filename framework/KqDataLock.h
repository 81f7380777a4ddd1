// Whether this process owns the program's data folder. The first instance on
// a folder holds an advisory lock on "<name>.lock" there for as long as it
// runs; the system lets go of it when the process ends in any way, so a
// crashed instance leaves no lock behind (the file may stay: it holds
// nothing). A later instance on the same folder finds the lock held and runs
// as a guest that leaves the owner's files alone.
#pragma once

#include <QString>

class TKqDataLock {
 public:
  // Takes the lock of the folder; false when another process holds it. A
  // lock that cannot be tried (a folder without write access) counts as
  // taken. The lock is never handed to the programs this one starts.
  static bool fAcquireF(const QString& sDir, const QString& sName);
  // False once fAcquireF found the folder held by another process.
  static bool fOwnerF();
  // Lets the lock go and owns the folder again (the process's end does it
  // otherwise).
  static void ReleaseP();
};
