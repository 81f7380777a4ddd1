// The exception classes of the framework. Every error the program raises is
// one of these; EAbort is the silent one that ends a cancelled operation.
#pragma once

#include <QString>
#include <exception>
#include <initializer_list>
#include <string>

#include "KqFormat.h"

// The common base, the "standard" exception of the framework: a message that
// handlers may extend (LogExceptionP puts its context in front) and an
// optional stack trace text.
class Exception : public std::exception {
 public:
  explicit Exception(const QString& sMsg);
  // The pattern formatted with the arguments; a pattern that does not fit its
  // arguments gives the pattern and the formatting error instead.
  Exception(const QString& sPattern, std::initializer_list<TFmtArg> args);

  const QString& Message() const { return sMessage; }
  void SetMessage(const QString& sMsg);
  const QString& StackTrace() const { return sStack; }
  void SetStackTrace(const QString& s) { sStack = s; }
  const char* what() const noexcept override { return sWhat.c_str(); }

 private:
  QString sMessage;
  QString sStack;
  std::string sWhat;
};

// A cancelled user operation: never shown, never logged.
class EAbort : public Exception {
 public:
  EAbort() : Exception(QStringLiteral("Operation aborted")) {}
};

// Text that does not convert to a number or date, or a bad format pattern.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// Errors with a message for the user. The message (or pattern) is German
// source text, translated into the current language on creation; arguments
// formatted into a pattern are not translated.
class EOwnGeneral : public Exception {
 public:
  explicit EOwnGeneral(const QString& sMsg);
  EOwnGeneral(const QString& sPattern, std::initializer_list<TFmtArg> args);
};

// An error the user can mend (an invalid file name, "not implemented").
class EOwnNonFatal : public EOwnGeneral {
 public:
  using EOwnGeneral::EOwnGeneral;
};

// A broken program assumption.
class EOwnUnexpected : public EOwnGeneral {
 public:
  using EOwnGeneral::EOwnGeneral;
};

// An error meant to reach the user as a dialog.
class EOwnDialog : public EOwnGeneral {
 public:
  using EOwnGeneral::EOwnGeneral;
};
