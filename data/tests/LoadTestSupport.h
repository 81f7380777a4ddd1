// LAS files for the loader's and the pool's tests.
#pragma once

#include <functional>
#include <string>

#include "LasBuilder.h"

// Format 3: point i has x = i, y = 2i; the colour channels from xColorF.
inline std::string sLasF(int n, const std::function<uint16_t(int)>& xColorF = [](int) { return 0; }) {
  lastest::LasBuilder b(2, 3);
  for (int i = 0; i < n; ++i) {
    lastest::BuilderPoint p;
    p.x = i;
    p.y = 2 * i;
    p.z = i % 100;
    p.classification = static_cast<uint8_t>(i % 20);
    p.intensity = static_cast<uint16_t>(i);
    p.red = p.green = p.blue = xColorF(i);
    b.add_point(p);
  }
  return b.build();
}
