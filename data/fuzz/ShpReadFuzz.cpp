// libFuzzer target: reads a shapefile made of the input bytes, with every
// record's debug text. Damaged input may raise EShpException, nothing else.
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <fstream>

#include "FuzzQuietLog.h"
#include "LasShpType.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static QTemporaryDir xDir;
  static const QString sFn = xDir.filePath("fuzz.shp");
  fuzzkit::QuietLogP();
  {
    std::ofstream f(sFn.toStdString(), std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  TLasShp x;
  try {
    x.ReadFromFileP(sFn, false);
  } catch (const EShpException&) {
  }
  x.sDebugTextF(true);
  for (const auto& o : x.xListLso) o->sDebugTextF(true);
  return 0;
}
