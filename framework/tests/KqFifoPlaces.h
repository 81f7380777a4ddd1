// The places that read a file by the name they are given, tried with a FIFO
// with no writer in the file's place: each must refuse it at once and name it
// in what it says (a message raised, or its log).
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QString>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "FifoRescue.h"
#include "KqTestSupport.h"

struct TFifoPlace {
  const char* sName;  // the FIFO's name in the folder
  // Reads the named file; gives what the place said of it.
  std::function<std::string(const QString& sFn)> xRead;
};

// The sink's entries are cleared before each place.
inline void ExpectFifoRefusedAtOnceP(const std::filesystem::path& xDir, TRecordingSink& xSink,
                                     const std::vector<TFifoPlace>& axPlaces) {
  for (const TFifoPlace& x : axPlaces) {
    SCOPED_TRACE(x.sName);
    xSink.xEntries.clear();
    const std::string sFifo = (xDir / x.sName).string();
    EXPECT_THAT(testkit::fifoRefusal(sFifo, [&] { return x.xRead(QString::fromStdString(sFifo)); }),
                testing::HasSubstr("'" + sFifo + "' is not a regular file"));
  }
}

// What the sink logged, one entry a line.
inline std::string sLoggedF(const TRecordingSink& xSink) {
  return xSink.xTexts().join(QLatin1Char('\n')).toStdString();
}
