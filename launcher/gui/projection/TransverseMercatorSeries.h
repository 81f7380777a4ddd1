// Transverse Mercator on the ellipsoid by the series in the third flattening
// n = (a - b) / (a + b), taken to n^6: the ellipsoid is mapped conformally
// onto the sphere (conformal latitude), the sphere onto the plane by the
// spherical transverse Mercator, and the plane of the sphere onto the plane
// of the ellipsoid by a complex sine series whose coefficients are the
// Fourier coefficients of the rectifying latitude against the conformal one.
// The inverse goes back the same way and takes the geodetic latitude from
// the conformal one by a sine series too: no step iterates.
// Truncated after n^6 the series stay within a few nanometres some 4000 km
// from the central meridian.
#pragma once

struct TransverseMercatorSeries {
  static constexpr int ORDER = 6;

  double radius = 0;            // rectifying radius A: a quarter meridian is A pi / 2
  double alpha[ORDER] = {};     // conformal -> rectifying (plane of the sphere -> the ellipsoid's)
  double beta[ORDER] = {};      // rectifying -> conformal
  double delta[ORDER] = {};     // conformal latitude -> geodetic latitude
  double e = 0;                 // first eccentricity

  // The coefficients of the ellipsoid with semi-major axis a and semi-minor b.
  static TransverseMercatorSeries of(double a, double b);

  // Rectifying latitude of the geodetic latitude phi (radians): the meridian
  // distance from the equator is radius times it.
  double rectifying_latitude(double phi) const;

  // Inverse: xi = northing from the equator / (k0 radius), eta = easting from
  // the central meridian / (k0 radius) give the latitude and the longitude
  // from the central meridian (radians). A point north of the north pole
  // (eta = 0, xi > pi / 2) lies on the far meridian: longitude pi.
  void to_geographic(double xi, double eta, double& lambda, double& phi) const;
};
