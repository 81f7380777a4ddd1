/*
 * Fills in the exception messages; EOwnGeneral translates the pattern before the arguments go in,
 * so the lookup sees the unformatted source text.
 */
#include "KqExceptions.h"

#include "KqStrings.h"

Exception::Exception(const QString& sMsg) {
  SetMessage(sMsg);
}

Exception::Exception(const QString& sPattern, std::initializer_list<TFmtArg> args) {
  SetMessage(sFormatSafeF(sPattern, args));
}

void Exception::SetMessage(const QString& sMsg) {
  sMessage = sMsg;
  // what() returns a pointer into this copy, so both texts must change together.
  sWhat = sMsg.toStdString();
}

EOwnGeneral::EOwnGeneral(const QString& sMsg) : Exception(sTranslateF(sMsg)) {}

EOwnGeneral::EOwnGeneral(const QString& sPattern, std::initializer_list<TFmtArg> args)
    : Exception(sTranslateF(sPattern), args) {}
