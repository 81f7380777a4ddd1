// Shell, platform-error and version helpers.
#pragma once

#include <QString>
#include <cstdint>

class TKqWindows {
 public:
  // Opens a document, folder or web address with the desktop's opener, or
  // starts a program with its parameters in sDir. Failures raise EOwnNonFatal
  // through ShellApiCheckP.
  static void ShellExecuteP(const QString& sExeOrLink, const QString& sParam, const QString& sDir);
  // Codes above 32 are success; others raise EOwnNonFatal with a German text.
  static void ShellApiCheckP(int iErr, const QString& sFn);
  // Opens the folder part of the path in the file manager; no result check.
  static void FileManagerShowFileP(const QString& sFnOrPath);
  // Raise EOwnGeneral with "API Error <errno>: <text>" on failure.
  static void WinApiErrorCheckP(bool fErr);
  static bool fWinApiOkOrLogF(const QString& sContext, bool fOk);
  // Returns the value; a negative one is logged with the last error.
  static int iWinApiErrorLogF(int iNegIsError);
  // The host name; "?" when it cannot be read.
  static QString sComputerNameF();
  // The program's version (the application version "a.b.c.d"); false without one.
  static bool fVersionNumberGetF(uint16_t& whh, uint16_t& whl, uint16_t& wlh, uint16_t& wBuild);
  static QString sVersionNumberToStringF(uint16_t whh, uint16_t whl, uint16_t wlh);
  // "a.b.c", or "NO VERSION".
  static QString sVersionNumberAsStringF();
};
