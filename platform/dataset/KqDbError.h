// The error of the dataset layer: a message and the database's extended result
// code; 0 when the layer's own checks refused (required field empty, text too
// long, a value of the wrong kind).
#pragma once

#include "KqExceptions.h"

class EDatabaseError : public Exception {
 public:
  explicit EDatabaseError(const QString& sMsg, int iErrorCode = 0) : Exception(sMsg), iCode(iErrorCode) {}
  int ErrorCode() const { return iCode; }

 private:
  int iCode;
};
