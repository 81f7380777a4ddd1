#include "TransverseMercatorSeries.h"

#include <cmath>
#include <complex>
#include <numbers>

namespace {

// Tangent of the conformal latitude from the tangent of the geodetic one.
double conformal_tangent(double tau, double e) {
  const double sigma = std::sinh(e * std::atanh(e * tau / std::hypot(1.0, tau)));
  return tau * std::hypot(1.0, sigma) - sigma * std::hypot(1.0, tau);
}

// sum c[j] sin(2 (j + 1) z) for complex z, by Clenshaw's recurrence; the
// sine and cosine of 2z from one sine, cosine and exponential, and the
// complex products written out (no library call for them). sinh from the
// exponential is off by a few units of 1e-16 near 0, which the small
// coefficients shrink far below any length that matters.
std::complex<double> sine_series(const double (&c)[TransverseMercatorSeries::ORDER], std::complex<double> z) {
  const double s = std::sin(2 * z.real()), co = std::cos(2 * z.real());
  const double grow = std::exp(2 * z.imag()), shrink = 1 / grow;
  const double sh = (grow - shrink) / 2, ch = (grow + shrink) / 2;
  const double ar = 2 * co * ch, ai = -2 * s * sh;   // 2 cos 2z
  double b1r = 0, b1i = 0, b2r = 0, b2i = 0;
  for (int j = TransverseMercatorSeries::ORDER - 1; j >= 0; --j) {
    const double b0r = c[j] + ar * b1r - ai * b1i - b2r;
    const double b0i = ar * b1i + ai * b1r - b2i;
    b2r = b1r, b2i = b1i;
    b1r = b0r, b1i = b0i;
  }
  const double sr = s * ch, si = co * sh;   // sin 2z
  return {b1r * sr - b1i * si, b1r * si + b1i * sr};
}

// The same for a real x, given sin 2x and cos 2x.
double sine_series(const double (&c)[TransverseMercatorSeries::ORDER], double sin_2x, double cos_2x) {
  const double two_cos = 2 * cos_2x;
  double b1 = 0, b2 = 0;
  for (int j = TransverseMercatorSeries::ORDER - 1; j >= 0; --j) {
    const double b0 = c[j] + two_cos * b1 - b2;
    b2 = b1;
    b1 = b0;
  }
  return b1 * sin_2x;
}

}  // namespace

TransverseMercatorSeries TransverseMercatorSeries::of(double a, double b) {
  TransverseMercatorSeries s;
  const double n = (a - b) / (a + b);
  const double n2 = n * n, n3 = n2 * n, n4 = n3 * n, n5 = n4 * n, n6 = n5 * n;
  s.e = std::sqrt(4 * n) / (1 + n);
  s.radius = a / (1 + n) * (1 + n2 / 4 + n4 / 64 + n6 / 256);
  s.alpha[0] = n / 2 - 2 * n2 / 3 + 5 * n3 / 16 + 41 * n4 / 180 - 127 * n5 / 288 + 7891 * n6 / 37800;
  s.alpha[1] = 13 * n2 / 48 - 3 * n3 / 5 + 557 * n4 / 1440 + 281 * n5 / 630 - 1983433 * n6 / 1935360;
  s.alpha[2] = 61 * n3 / 240 - 103 * n4 / 140 + 15061 * n5 / 26880 + 167603 * n6 / 181440;
  s.alpha[3] = 49561 * n4 / 161280 - 179 * n5 / 168 + 6601661 * n6 / 7257600;
  s.alpha[4] = 34729 * n5 / 80640 - 3418889 * n6 / 1995840;
  s.alpha[5] = 212378941 * n6 / 319334400;
  s.beta[0] = n / 2 - 2 * n2 / 3 + 37 * n3 / 96 - n4 / 360 - 81 * n5 / 512 + 96199 * n6 / 604800;
  s.beta[1] = n2 / 48 + n3 / 15 - 437 * n4 / 1440 + 46 * n5 / 105 - 1118711 * n6 / 3870720;
  s.beta[2] = 17 * n3 / 480 - 37 * n4 / 840 - 209 * n5 / 4480 + 5569 * n6 / 90720;
  s.beta[3] = 4397 * n4 / 161280 - 11 * n5 / 504 - 830251 * n6 / 7257600;
  s.beta[4] = 4583 * n5 / 161280 - 108847 * n6 / 3991680;
  s.beta[5] = 20648693 * n6 / 638668800;
  s.delta[0] = 2 * n - 2 * n2 / 3 - 2 * n3 + 116 * n4 / 45 + 26 * n5 / 45 - 2854 * n6 / 675;
  s.delta[1] = 7 * n2 / 3 - 8 * n3 / 5 - 227 * n4 / 45 + 2704 * n5 / 315 + 2323 * n6 / 945;
  s.delta[2] = 56 * n3 / 15 - 136 * n4 / 35 - 1262 * n5 / 105 + 73814 * n6 / 2835;
  s.delta[3] = 4279 * n4 / 630 - 332 * n5 / 35 - 399572 * n6 / 14175;
  s.delta[4] = 4174 * n5 / 315 - 144838 * n6 / 6237;
  s.delta[5] = 601676 * n6 / 22275;
  return s;
}

double TransverseMercatorSeries::rectifying_latitude(double phi) const {
  const double chi = std::atan(conformal_tangent(std::tan(phi), e));
  return chi + sine_series(alpha, std::sin(2 * chi), std::cos(2 * chi));
}

void TransverseMercatorSeries::to_geographic(double xi, double eta, double& lambda, double& phi) const {
  const std::complex<double> zeta(xi, eta);
  const std::complex<double> sphere = zeta - sine_series(beta, zeta);
  const double sinh_eta = std::sinh(sphere.imag());
  const double cos_xi = std::cos(sphere.real()), sin_xi = std::sin(sphere.real());
  // cos of the conformal latitude, times cosh eta' (no overflow: |eta'| stays small)
  const double across = std::sqrt(sinh_eta * sinh_eta + cos_xi * cos_xi);
  lambda = std::atan2(sinh_eta, cos_xi);
  if (across == 0) {  // a pole
    phi = std::copysign(std::numbers::pi / 2, sin_xi);
    return;
  }
  // The conformal latitude chi, its double angle's sine and cosine without
  // another call, and the geodetic latitude from it.
  const double chi = std::atan2(sin_xi, across);
  const double r2 = sin_xi * sin_xi + across * across;
  phi = chi + sine_series(delta, 2 * sin_xi * across / r2, (across * across - sin_xi * sin_xi) / r2);
}
