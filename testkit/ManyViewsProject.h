// A project of many stored views, for the tests and benches of the tavenor
// program: a project file (the demo's) whose 3D view's list of stored views
// ("3dView", "ViewList") is made n views long, each view of the one file given
// with the camera given, and the view "view 7" active.
#pragma once

#include <cstddef>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

namespace testkit {

// n stored views named "view 0" on, each of the file sFile (a name as a
// project holds it: relative to the project's folder, or whole) seen by the
// camera xControl (the 3D controls' part of a view; an empty object: the
// controls as they are).
inline nlohmann::ordered_json xManyViewsF(size_t n, const std::string& sFile,
                                          const nlohmann::ordered_json& xControl = nlohmann::ordered_json::object()) {
  nlohmann::ordered_json a = nlohmann::ordered_json::array();
  for (size_t i = 0; i < n; ++i)
    a.push_back({{"Name", "view " + std::to_string(i)},
                 {"Multiple", false},
                 {"Files", nlohmann::ordered_json::array({{{"Filename", sFile}, {"Selected", true}}})},
                 {"Control", xControl}});
  return a;
}

// Whether sOut was written: the project sFrom with the views of xManyViewsF.
inline bool fManyViewsProjectWrittenF(const std::string& sFrom, const std::string& sOut, size_t n,
                                      const std::string& sFile,
                                      const nlohmann::ordered_json& xControl = nlohmann::ordered_json::object()) {
  std::ifstream fIn(sFrom, std::ios::binary);
  if (!fIn) return false;
  nlohmann::ordered_json x =
      nlohmann::ordered_json::parse(std::string(std::istreambuf_iterator<char>(fIn), {}), nullptr, false);
  if (!x.is_object()) return false;
  x["3dView"]["ViewList"] = xManyViewsF(n, sFile, xControl);
  x["3dView"]["ViewAct"] = "view 7";
  std::ofstream fOut(sOut, std::ios::binary | std::ios::trunc);
  fOut << x.dump(1);
  fOut.close();
  return bool(fOut);
}

}  // namespace testkit
