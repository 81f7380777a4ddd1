// The three globals that the application's set-up owns and the framework
// reads: the translator, the log sink and the main window.
#pragma once

#include <QString>

class TKqLang;
class IKqLog;

enum TLogType : quint8;

// What the framework needs of the main window: the status line.
class IKqMainForm {
 public:
  virtual ~IKqMainForm() = default;
  // Shows a text in the status line for dDurationSec seconds.
  virtual void InfoP(const QString& sText, TLogType eLt, double dDurationSec, bool fRepaint) = 0;
};

// Set by the translator's start, nil before and after it.
extern TKqLang* xKqLang;
// The log view or log file; nil until the main window creates one. Not owned.
extern IKqLog* xKqLogSink;
// The main window, nil until it exists. Not owned.
extern IKqMainForm* xKqMainForm;
