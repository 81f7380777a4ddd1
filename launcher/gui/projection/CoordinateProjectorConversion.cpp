// Projection set-ups (the constants each kind derives from its parameters
// and the ellipsoid) and the conversion of source points to longitude,
// latitude and elevation.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "CoordinateProjector.h"

namespace {

constexpr double PI = std::numbers::pi;
constexpr double HALF_PI = PI / 2;
constexpr double QUARTER_PI = PI / 4;
constexpr double TWO_PI = 2 * PI;
constexpr double RAD_TO_DEG = 180.0 / PI;
constexpr double RADIANS_PER_DEGREE = PI / 180.0;

// Two standard parallels closer than this make a tangent cone (Lambert and
// Albers set-ups).
constexpr double PARALLEL_EPSILON = 1e-10;
// The oblique Mercator set-up takes g within this of 1 as exactly 1: an
// azimuth of 90 degrees gives 1 in exact arithmetic, and asin is so steep
// there that the last bits of rounding would shift the longitudes by
// micro-degrees (or make asin undefined).
constexpr double UNIT_G_TOLERANCE = 1e-14;
// Latitude iterations of the Lambert and Albers kinds stop once a step is at
// most this (about 0.1 mm on the ground) and fail after MAX_STEPS steps.
constexpr double LATITUDE_STEP = 4.85e-10;
constexpr int MAX_STEPS = 30;
// The stereographic inverse of the conformal sphere.
constexpr double SPHERE_STEP = 1e-14;
// This counts evaluations, including the one that confirms convergence. The inverse therefore
// fails if the sixteenth value still differs from the fifteenth by SPHERE_STEP or more.
constexpr int MAX_SPHERE_EVALUATIONS = 16;

// Conformal colatitude function: exactly 1 at the equator, 0 at the north pole and growing without
// bound towards the south pole. The Lambert inverse solves this same relation for phi by
// iteration, so the two have to change together.
double t_of(double phi, double e) {
  const double es = e * std::sin(phi);
  return std::tan(QUARTER_PI - phi / 2) / std::pow((1 - es) / (1 + es), e / 2);
}

// Radius of the parallel at phi divided by the semi-major axis: 1 at the equator, falling to 0 at
// a pole.
double m_of(double phi, double e2) {
  const double s = std::sin(phi);
  return std::cos(phi) / std::sqrt(1 - e2 * s * s);
}

// Equal-area latitude function, odd in phi and 0 at the equator. It divides by 2e, so e must be
// above zero. The Newton step in albers_to_lon_lat inverts this formula.
double q_of(double phi, double e, double e2) {
  const double s = std::sin(phi);
  return (1 - e2) * (s / (1 - e2 * s * s) - (1 / (2 * e)) * std::log((1 - e * s) / (1 + e * s)));
}

}  // namespace

// ----- set-ups

void CoordinateProjector::setup_lambert_conformal_conic(bool source) {
  // Null for an empty slot or a record of another kind, and the call then changes nothing. Only
  // the radian fields are read, so they must be filled from the degrees first, and the set-up must
  // run again whenever they or the ellipsoid change.
  auto* r = slot_as<LambertConformalConicProjection>(source, ProjectionKind::lambert_conformal_conic);
  if (!r) return;
  const Ellipsoid& el = *ellipsoid_;
  const double phi1 = r->std_parallel_1_rad;
  const double phi2 = r->std_parallel_2_rad;
  const double t0 = t_of(r->lat_origin_rad, el.e);
  const double t1 = t_of(phi1, el.e);
  const double m1 = m_of(phi1, el.e2);
  if (std::fabs(phi1 - phi2) > PARALLEL_EPSILON) {
    const double m2 = m_of(phi2, el.e2);
    const double t2 = t_of(phi2, el.e);
    // The cone constant that makes both parallels true to scale. With equal parallels both
    // logarithms are 0 and the quotient is 0/0, which is why the tangent case has its own branch.
    r->n = std::log(m1 / m2) / std::log(t1 / t2);
  } else {
    // Limit of the quotient above as the parallels meet; a single parallel at 45 degrees gives n =
    // 0.7071.
    r->n = std::sin(phi1);
  }
  // The scale is folded in here, so the inverse never applies it separately. A southern cone has n
  // below zero, which makes aF and rho0 negative too; lcc_to_lon_lat relies on these signs.
  r->aF = el.a * r->scale * m1 / (r->n * std::pow(t1, r->n));
  // An origin at the north pole has t0 = 0, and 0 raised to a negative n would be infinite; rho0
  // is kept finite instead.
  r->rho0 = (t0 == 0 && r->n < 0) ? 0 : r->aF * std::pow(t0, r->n);
}

void CoordinateProjector::setup_transverse_mercator(bool source) {
  auto* r = slot_as<TransverseMercatorProjection>(source, ProjectionKind::transverse_mercator);
  if (!r) return;
  r->series = TransverseMercatorSeries::of(ellipsoid_->a, ellipsoid_->b);
  // Needs the series of the line above. The inverse adds this value to the scaled northing, so
  // that a point at the false northing lands on the origin latitude.
  r->xi_origin = r->series.rectifying_latitude(r->lat_origin_rad);
}

void CoordinateProjector::setup_utm(bool source) {
  // The origin is on the equator, so no origin term is needed here; the zone's meridian and
  // hemisphere enter only during conversion.
  if (auto* r = slot_as<UtmProjection>(source, ProjectionKind::utm))
    r->series = TransverseMercatorSeries::of(ellipsoid_->a, ellipsoid_->b);
}

void CoordinateProjector::setup_albers_equal_area(bool source) {
  auto* r = slot_as<AlbersEqualAreaProjection>(source, ProjectionKind::albers_equal_area);
  if (!r) return;
  const Ellipsoid& el = *ellipsoid_;
  const double phi1 = r->std_parallel_1_rad;
  const double phi2 = r->std_parallel_2_rad;
  r->one_minus_e2 = 1 - el.e2;
  r->two_e = 2 * el.e;
  const double q0 = q_of(r->lat_origin_rad, el.e, el.e2);
  const double q1 = q_of(phi1, el.e, el.e2);
  const double m1 = m_of(phi1, el.e2);
  if (std::fabs(phi1 - phi2) > PARALLEL_EPSILON) {
    const double m2 = m_of(phi2, el.e2);
    const double q2 = q_of(phi2, el.e, el.e2);
    r->n = (m1 * m1 - m2 * m2) / (q2 - q1);
  } else {
    r->n = std::sin(phi1);
  }
  r->C = m1 * m1 + r->n * q1;
  r->a_over_n = el.a / r->n;
  // C - n * q0 is the squared radius term of the origin. It can fall below zero, by rounding alone
  // for an origin at the cone's pole, and the root would then be NaN; 0 is the radius of the pole
  // itself.
  r->rho0 = r->C < r->n * q0 ? 0 : r->a_over_n * std::sqrt(r->C - r->n * q0);
}

void CoordinateProjector::setup_oblique_mercator(bool source) {
  auto* r = slot_as<ObliqueMercatorProjection>(source, ProjectionKind::oblique_mercator);
  if (!r) return;
  const Ellipsoid& el = *ellipsoid_;
  const double phic = r->lat_center_rad;
  const double sin_phic = std::sin(phic);
  const double cos_phic = std::cos(phic);
  const double cos2 = cos_phic * cos_phic;
  r->B = std::sqrt(1 + el.e2 * cos2 * cos2 / (1 - el.e2));
  r->A = el.a * r->B * r->scale * std::sqrt(1 - el.e2) / (1 - el.e2 * sin_phic * sin_phic);
  double t0 = t_of(phic, el.e);
  // Raising a negative base to the fractional power B gives NaN, so a t0 that rounding pushes
  // below zero is cut to 0.
  if (t0 < 0) t0 = 0;
  // In exact arithmetic D is at least 1. For a centre on the equator B is 1 / sqrt(1 - e2), so D
  // is 1, F is 1, g is 0 and lambda0 equals the centre's longitude.
  const double D = r->B * std::sqrt(1 - el.e2) / (cos_phic * std::sqrt(1 - el.e2 * sin_phic * sin_phic));
  double F = D;
  // The two roots are reciprocal, so (F - 1 / F) / 2 below is plus or minus sqrt(D * D - 1), with
  // the sign of the centre's latitude. If rounding leaves D just under 1 the root is skipped and F
  // stays D.
  if (D >= 1) F = phic >= 0 ? D + std::sqrt(D * D - 1) : D - std::sqrt(D * D - 1);
  r->E = F * std::pow(t0, r->B);
  r->gamma0 = std::asin(std::sin(r->azimuth_rad) / D);
  double g = (F - 1 / F) / 2 * std::tan(r->gamma0);
  if (std::fabs(g - 1) < UNIT_G_TOLERANCE) g = 1;
  r->lambda0 = r->lon_center_rad - std::asin(g) / r->B;
  // With the origin at the centre, u is counted from the centre: the centre
  // lies this far along the centre line from the natural origin.
  r->u_centre = 0;
  if (r->origin_at_centre) {
    const double cos_azimuth = std::cos(r->azimuth_rad);
    // The cosine of a rounded 90 degrees is about 6e-17, not 0, hence the tolerance. The centre
    // line's length is then taken from the longitude difference, which needs lambda0 from above.
    if (std::fabs(cos_azimuth) < 1e-12) {
      r->u_centre = r->A * (r->lon_center_rad - r->lambda0);
    } else {
      r->u_centre = r->A / r->B * std::atan(std::sqrt(std::max(D * D - 1, 0.0)) / cos_azimuth);
      if (phic < 0) r->u_centre = -r->u_centre;
    }
  }
}

void CoordinateProjector::setup_oblique_stereographic(bool source) {
  auto* r = slot_as<ObliqueStereographicProjection>(source, ProjectionKind::oblique_stereographic);
  if (!r) return;
  const Ellipsoid& el = *ellipsoid_;
  const double phi0 = r->lat_origin_rad;
  const double s = std::sin(phi0);
  const double c = std::cos(phi0);
  // Twice the radius of the conformal sphere in units of the semi-major axis; the axis itself is
  // held in a_k0, by which the inverse divides x and y.
  r->two_r = 2 * std::sqrt(1 - el.e2) / (1 - el.e2 * s * s);
  r->n = std::sqrt(1 + el.e2 * c * c * c * c / (1 - el.e2));
  r->chi0 = std::asin(s / r->n);
  r->sin_chi0 = std::sin(r->chi0);
  r->cos_chi0 = std::cos(r->chi0);
  r->half_n_e = r->n * el.e / 2;
  const double es = el.e * s;
  // Chosen so that the origin latitude phi0 maps exactly to chi0 on the sphere. It depends on n,
  // chi0 and half_n_e, so it must come after them.
  r->c = std::tan(QUARTER_PI + r->chi0 / 2) /
         (std::pow(std::tan(QUARTER_PI + phi0 / 2), r->n) * std::pow((1 - es) / (1 + es), r->half_n_e));
  r->a_k0 = el.a * r->scale;
}

// ----- inverse projections: each gives latitude and longitude in radians
// (the longitude from the system's prime meridian, not yet wrapped) and
// returns false when the point cannot be converted.

namespace {

bool utm_to_lon_lat(const UtmProjection& r, double x, double y, double& lambda, double& phi) {
  constexpr double K0 = 0.9996;
  const TransverseMercatorSeries& series = r.series;
  // Southern zones count northings from 10,000,000 at the equator: 9,000,000 becomes -1,000,000 m,
  // a point south of it. Northern ones start at 0.
  const double xi = (r.northern ? y : y - 10000000.0) / (K0 * series.radius);
  // A northing beyond the pole names no point of the zone.
  if (!(std::fabs(xi) < HALF_PI)) return false;
  // An easting of 500,000 is the central meridian: the second argument is 0 and only the zone's
  // meridian is added below, 15 degrees for zone 33 (6 * 33 - 183).
  series.to_geographic(xi, (x - 500000.0) / (K0 * series.radius), lambda, phi);
  lambda += r.central_meridian * RADIANS_PER_DEGREE;
  return true;
}

bool lcc_to_lon_lat(const LambertConformalConicProjection& r, const Ellipsoid& el, double x, double y,
                    double& lambda, double& phi) {
  double dx = x - r.false_easting;
  double dy = r.rho0 - (y - r.false_northing);
  double rho = std::sqrt(dx * dx + dy * dy);
  // A southern cone has negative n, aF and rho0. Flipping all three values keeps rho / aF positive
  // for pow and makes atan2 measure theta from the cone's own axis.
  if (r.n < 0) {
    rho = -rho;
    dx = -dx;
    dy = -dy;
  }
  // The apex of the cone is a pole, where the angle is undefined; the central meridian is returned
  // as its longitude.
  if (rho == 0) {
    phi = r.n > 0 ? HALF_PI : -HALF_PI;
    lambda = r.central_meridian_rad;
    return true;
  }
  const double theta = std::atan2(dx, dy);
  const double t = std::pow(rho / r.aF, 1 / r.n);
  phi = HALF_PI - 2 * std::atan(t);
  // The spherical first guess is corrected by a term that vanishes at the equator, so a guess this
  // close to it is taken as final.
  if (std::fabs(phi) > LATITUDE_STEP) {
    // Fixed-point iteration on t_of solved for phi. Each step shrinks the error by a factor of
    // about e2 or less, so a terrestrial ellipsoid needs only a handful of steps.
    for (int step = 0;; ++step) {
      if (step == MAX_STEPS) return false;
      const double es = el.e * std::sin(phi);
      const double next = HALF_PI - 2 * std::atan(t * std::pow((1 - es) / (1 + es), el.e / 2));
      const double change = std::fabs(next - phi);
      phi = next;
      if (change <= LATITUDE_STEP) break;
    }
  }
  // The cone squeezes longitudes by n: with n = 0.7071 an angle of 10 degrees on the map is 14.14
  // degrees of longitude.
  lambda = theta / r.n + r.central_meridian_rad;
  return true;
}

bool tm_to_lon_lat(const TransverseMercatorProjection& r, double x, double y, double& lambda, double& phi) {
  double E = x - r.false_easting;
  // Offsets under 0.1 mm count as zero, so points meant to lie on the central meridian get exactly
  // its longitude.
  if (std::fabs(E) < 0.0001) E = 0;
  const double scale = r.scale * r.series.radius;
  // North of a pole the point lies on the far side of the globe: the series
  // give the far meridian there.
  r.series.to_geographic((y - r.false_northing) / scale + r.xi_origin, E / scale, lambda, phi);
  lambda += r.central_meridian_rad;
  return true;
}

bool albers_to_lon_lat(const AlbersEqualAreaProjection& r, const Ellipsoid& el, double x, double y,
                       double& lambda, double& phi) {
  constexpr double LIMIT = 40000000.0;
  // Written as a negated test so that NaN is refused as well as points more than 40,000 km from
  // the false origin.
  if (!(std::fabs(x - r.false_easting) <= LIMIT && std::fabs(y - r.false_northing) <= LIMIT)) return false;
  double dx = x - r.false_easting;
  double dy = r.rho0 - (y - r.false_northing);
  double rho = std::sqrt(dx * dx + dy * dy);
  if (r.n < 0) {
    rho = -rho;
    dx = -dx;
    dy = -dy;
  }
  const double theta = rho == 0 ? 0 : std::atan2(dx, dy);
  const double q = (r.C - rho * rho * r.n * r.n / (el.a * el.a)) / r.n;
  const double e = el.e, e2 = el.e2;
  // The value of q_of at the north pole. A q this close to it is settled as a pole directly,
  // because the Newton step below divides by the cosine of the latitude.
  const double qp = 1 - ((1 - e2) / (2 * e)) * std::log((1 - e) / (1 + e));
  if (std::fabs(std::fabs(qp) - std::fabs(q)) <= 1e-6) {
    phi = q >= 0 ? HALF_PI : -HALF_PI;
  } else if (q / 2 > 1) {
    phi = HALF_PI;
  } else if (q / 2 < -1) {
    phi = -HALF_PI;
  } else {
    // On a sphere this is already the exact latitude; on an ellipsoid it starts the iteration.
    phi = std::asin(q / 2);
    if (e >= 1e-10) {
      for (int step = 0;; ++step) {
        if (step == MAX_STEPS) return false;
        const double s = std::sin(phi);
        const double w = 1 - e2 * s * s;
        // Newton step: the remaining error in q divided by the slope of q_of at phi.
        const double delta = w * w / (2 * std::cos(phi)) *
                             (q / (1 - e2) - s / w + std::log((1 - e * s) / (1 + e * s)) / (2 * e));
        phi += delta;
        if (std::fabs(delta) <= LATITUDE_STEP) break;
      }
    }
  }
  // The last step may overshoot a pole slightly, and to_lon_lat refuses latitudes beyond it.
  phi = std::clamp(phi, -HALF_PI, HALF_PI);
  lambda = theta / r.n + r.central_meridian_rad;
  return true;
}

// Closed form after Borkowski; X, Y, Z in metres.
bool geocentric_to_lon_lat(const Ellipsoid& el, double X, double Y, double Z, double& lon, double& lat,
                           double& height) {
  const double a = el.a;
  // Giving b the sign of Z lets one formula serve both hemispheres; the sign returns through b in
  // the latitude below.
  const double b = Z >= 0 ? el.b : -el.b;
  const double r = std::sqrt(X * X + Y * Y);
  // On the polar axis the closed form divides by zero: a pole, any
  // longitude (0 as is usual). The centre of the earth has no latitude.
  if (r < 1e-9 * a) {
    if (Z == 0) return false;
    lat = Z > 0 ? 90.0 : -90.0;
    lon = 0;
    height = std::fabs(Z) - el.b;
    return true;
  }
  const double a2_b2 = a * a - el.b * el.b;
  const double E = (b * Z - a2_b2) / (a * r);
  const double F = (b * Z + a2_b2) / (a * r);
  const double P = 4.0 / 3.0 * (E * F + 1);
  const double Q = 2 * (E * E - F * F);
  // Discriminant of the cubic v^3 + 3Pv + 2Q = 0. When it is negative P must be negative too, so
  // the square roots of -P in the second branch are real.
  const double D = P * P * P + Q * Q;
  double v;
  if (D >= 0) {
    const double root = std::sqrt(D);
    v = std::cbrt(root - Q) - std::cbrt(root + Q);
  } else {
    v = 2 * std::sqrt(-P) * std::cos(std::acos(Q / (P * std::sqrt(-P))) / 3);
  }
  // A small v comes from subtracting nearly equal cube roots and loses digits; the cubic
  // rearranged for v restores them. P cannot be 0 here, as the test would then fail.
  if (v * v < std::fabs(P)) v = -(v * v * v + 2 * Q) / (3 * P);
  const double G = (std::sqrt(E * E + v) + E) / 2;
  // On the equator with r = a + 100, Z = 0 gives F = -E, Q = 0, v = 0 and G = 0. So t is 1, the
  // latitude 0 and the height r - a = 100.
  const double t = std::sqrt(G * G + (F - v * G) / (2 * G - E)) - G;
  const double phi = std::atan(a * (1 - t * t) / (2 * b * t));
  height = (r - a * t) * std::cos(phi) + (Z - b) * std::sin(phi);
  lat = phi * RAD_TO_DEG;
  lon = std::atan2(Y, X) * RAD_TO_DEG;
  // The caller tests x and y for finiteness only after its geocentric branch, so a NaN X or Y is
  // refused here through the height.
  return std::isfinite(lat) && std::isfinite(lon) && std::isfinite(height);
}

bool oblique_mercator_to_lon_lat(const ObliqueMercatorProjection& r, const Ellipsoid& el, double x, double y,
                                 double& lambda, double& phi) {
  const double dx = x - r.false_easting;
  const double dy = y - r.false_northing;
  const double cg = std::cos(r.rectified_grid_angle_rad);
  const double sg = std::sin(r.rectified_grid_angle_rad);
  const double v = dx * cg - dy * sg;
  // Together with v this turns the grid axes back onto the centre line; u_centre then moves the
  // count of u to the natural origin, which the formulas below assume.
  const double u = dy * cg + dx * sg + r.u_centre;
  const double Q = std::exp(-r.B * v / r.A);
  const double S = (Q - 1 / Q) / 2;
  const double T = (Q + 1 / Q) / 2;
  const double V = std::sin(r.B * u / r.A);
  const double U = (V * std::cos(r.gamma0) + S * std::sin(r.gamma0)) / T;
  // U = +-1 are the two poles of the oblique aposphere, infinitely far off.
  if (!(std::fabs(U) < 1)) return false;
  const double t = std::pow(r.E / std::sqrt((1 + U) / (1 - U)), 1 / r.B);
  const double chi = HALF_PI - 2 * std::atan(t);
  const double e2 = el.e2, e4 = e2 * e2, e6 = e4 * e2, e8 = e4 * e4;
  // Series in powers of e2 from conformal to geodetic latitude, in place of an iteration, so this
  // kind has no step limit to fail on.
  phi = chi + (e2 / 2 + 5 * e4 / 24 + e6 / 12 + 13 * e8 / 360) * std::sin(2 * chi) +
        (7 * e4 / 48 + 29 * e6 / 240 + 811 * e8 / 11520) * std::sin(4 * chi) +
        (7 * e6 / 120 + 81 * e8 / 1120) * std::sin(6 * chi) + (4279 * e8 / 161280) * std::sin(8 * chi);
  lambda = r.lambda0 - std::atan2(S * std::cos(r.gamma0) - V * std::sin(r.gamma0), std::cos(r.B * u / r.A)) / r.B;
  return true;
}

bool stereographic_to_lon_lat(const ObliqueStereographicProjection& r, const Ellipsoid& el, double x,
                              double y, double& lambda, double& phi) {
  const double xp = (x - r.false_easting) / r.a_k0;
  const double yp = (y - r.false_northing) / r.a_k0;
  const double rho = std::hypot(xp, yp);
  double chi;
  // At the origin rho is 0 and the sine formula below would divide by it, so the origin's own
  // sphere latitude is used.
  if (rho < 1e-6) {
    chi = r.chi0;
    lambda = 0;
  } else {
    const double c = 2 * std::atan2(rho, r.two_r);
    const double sc = std::sin(c), cc = std::cos(c);
    lambda = std::atan2(xp * sc, rho * r.cos_chi0 * cc - yp * r.sin_chi0 * sc);
    const double s = cc * r.sin_chi0 + yp * sc * r.cos_chi0 / rho;
    // Rounding can carry s past 1, where asin is NaN; such a point is a pole of the sphere.
    chi = std::fabs(s) >= 1 ? (s > 0 ? HALF_PI : -HALF_PI) : std::asin(s);
  }
  // Longitude differences on the conformal sphere are n times those on the ellipsoid.
  lambda /= r.n;
  // Undoes the c and n of the set-up; the loop then removes the remaining eccentricity term, which
  // depends on the latitude being sought.
  const double K = std::pow(std::tan(QUARTER_PI + chi / 2) / r.c, 1 / r.n);
  const double e = el.e;
  double latitude = chi;
  for (int i = 0; i < MAX_SPHERE_EVALUATIONS; ++i) {
    const double es = e * std::sin(latitude);
    const double next = 2 * std::atan(K * std::pow((1 - es) / (1 + es), -e / 2)) - HALF_PI;
    if (std::fabs(next - latitude) < SPHERE_STEP) {
      phi = next;
      lambda += r.central_meridian_rad;
      return true;
    }
    latitude = next;
  }
  return false;
}

// Degrees east of Greenwich, -180..180.
double greenwich_degrees(double lambda, double prime_meridian_degrees) {
  // A longitude of 178 degrees from a meridian 17 degrees east of Greenwich sums to 195 and comes
  // out as -165.
  return std::remainder(lambda * RAD_TO_DEG + prime_meridian_degrees, 360.0);
}

}  // namespace

bool CoordinateProjector::to_lon_lat(double x, double y, double z, double& longitude, double& latitude,
                                     double& elevation) const {
  const ProjectionRecord* record = source_.get();
  if (!record) return false;
  const Ellipsoid& el = *ellipsoid_;
  const double f = source_horizontal_factor_;
  // Handled apart because z is a coordinate here, not a height: it takes the horizontal factor,
  // and the elevation comes out of the conversion. The locals keep the caller's values intact on
  // failure.
  if (record->kind == ProjectionKind::geocentric) {
    double lon, lat, h;
    if (!geocentric_to_lon_lat(el, x * f, y * f, z * f, lon, lat, h)) return false;
    longitude = lon;
    latitude = lat;
    elevation = h;
    return true;
  }
  // Set before any test of x and y, so a point that fails later still gets its elevation. A factor
  // of 0.3048 turns z = 100 into 30.48 before the offset is added.
  elevation = source_vertical_factor_ * z + vertical_offset_;
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  double lambda = 0, phi = 0;
  bool ok = false;
  // The casts below are unchecked: each record must really be of the class its kind stands for.
  // The projected kinds all leave radians in lambda and phi for the shared checks and conversion
  // after the switch.
  switch (record->kind) {
    case ProjectionKind::utm:
      ok = utm_to_lon_lat(static_cast<const UtmProjection&>(*record), x, y, lambda, phi);
      break;
    case ProjectionKind::lambert_conformal_conic:
      ok = lcc_to_lon_lat(static_cast<const LambertConformalConicProjection&>(*record), el, x * f, y * f, lambda,
                          phi);
      break;
    case ProjectionKind::transverse_mercator:
      ok = tm_to_lon_lat(static_cast<const TransverseMercatorProjection&>(*record), x * f, y * f, lambda, phi);
      break;
    case ProjectionKind::albers_equal_area:
      ok = albers_to_lon_lat(static_cast<const AlbersEqualAreaProjection&>(*record), el, x * f, y * f, lambda,
                             phi);
      break;
    case ProjectionKind::oblique_mercator:
      ok = oblique_mercator_to_lon_lat(static_cast<const ObliqueMercatorProjection&>(*record), el, x * f, y * f,
                                       lambda, phi);
      break;
    case ProjectionKind::oblique_stereographic:
      ok = stereographic_to_lon_lat(static_cast<const ObliqueStereographicProjection&>(*record), el, x * f,
                                    y * f, lambda, phi);
      break;
    case ProjectionKind::longitude_latitude:
      longitude = x;
      latitude = y;
      return true;
    case ProjectionKind::latitude_longitude:
      longitude = y;
      latitude = x;
      return true;
    default:  // an undefined model holds no position
      return false;
  }
  if (!ok || !std::isfinite(lambda) || !std::isfinite(phi) || std::fabs(phi) > HALF_PI) return false;
  latitude = phi * RAD_TO_DEG;
  longitude = greenwich_degrees(lambda, prime_meridian_);
  return true;
}
