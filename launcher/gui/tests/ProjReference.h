// PROJ as the reference for the projector's conversions (tests only).
#pragma once

#include <proj.h>

#include <string>

class ProjReference {
 public:
  explicit ProjReference(const std::string& definition)
      : context_(proj_context_create()), pj_(proj_create(context_, definition.c_str())) {}
  ~ProjReference() {
    if (pj_) proj_destroy(pj_);
    proj_context_destroy(context_);
  }
  ProjReference(const ProjReference&) = delete;
  ProjReference& operator=(const ProjReference&) = delete;

  bool valid() const { return pj_ != nullptr; }

  // Longitude and latitude in degrees (and height) to projected x, y (z).
  PJ_COORD forward(double lon, double lat, double h = 0) const {
    return proj_trans(pj_, PJ_FWD, proj_coord(proj_torad(lon), proj_torad(lat), h, 0));
  }
  // Projected x, y (z) to longitude and latitude in degrees (and height).
  PJ_COORD inverse(double x, double y, double z = 0) const {
    PJ_COORD c = proj_trans(pj_, PJ_INV, proj_coord(x, y, z, 0));
    c.lpz.lam = proj_todeg(c.lpz.lam);
    c.lpz.phi = proj_todeg(c.lpz.phi);
    return c;
  }

 private:
  PJ_CONTEXT* context_;
  PJ* pj_;
};
