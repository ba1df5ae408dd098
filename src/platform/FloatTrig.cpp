// sinf, cosf, sincosf and atan2f for every build, defined here instead of taken from the C library.
//
// Why: the desktop build's glibc and the browser build's musl give different last bits for these
// (glibc and musl use different algorithms), and Box2D turns every body's angle into a rotation
// with them each step. A one-bit difference in a rotation grows, within seconds, into a ragdoll
// lying differently, so the same input script would dump differently in the two builds. With one
// implementation both builds compute the same bits.
//
// How: the functions are defined with their C names, so they take the place of the C library's
// everywhere in the program: in our code, in the statically linked libraries of the browser build,
// and (by the dynamic linker's rule that the executable's definitions come first) in the shared
// Box2D of the desktop build. Each is computed in double with only additions, multiplications,
// divisions and square roots (exact IEEE operations, the same on every machine; the build keeps the
// compiler from fusing them) and rounded to float once, so it is as accurate as the library's, or
// more. They run every physics step for every body, so they are kept cheap: the series coefficients
// are constants, and no library call is left on the common path.
//
// sinf and cosf first take a short polynomial, in about two thirds of the long series' time, and
// keep its result only when it lies too far from a point half-way between two floats for the two to
// round differently (the polynomial is within about 2^-41 of the true value, the series within
// 2^-52; the margin kept is well over their difference). Otherwise, about one angle in 20,000, the
// series decides. So the results are the series' own, bit for bit, for every float (checked over all
// 2^32 of them; see FloatTrig.h).
#include "platform/FloatTrig.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// pi/2 in two parts: the first has 33 significant bits, so k * kPio2Hi is exact for |k| < 2^20 and
// the reduction x - k * pi/2 loses nothing for any angle a game meets (|x| < 1.6e6).
constexpr double kPio2Hi = 1.57079632673412561417e+00;
constexpr double kPio2Lo = 6.07710050650619224932e-11;
constexpr double kTwoOverPi = 6.36619772367581382433e-01;
constexpr double kPi = 3.14159265358979311600e+00;
constexpr double kPio2 = 1.57079632679489655800e+00;

// The Taylor series on |r| <= pi/4 by Horner's rule, to r^15 and r^16 (the first term left out is
// below 1e-16, far past float precision), with the coefficients (-1)^n / n! rounded to double once.
constexpr double kSinTerms[] = {-1.0 / 6,        1.0 / 120,          -1.0 / 5040,           1.0 / 362880,
                                -1.0 / 39916800, 1.0 / 6227020800.0, -1.0 / 1307674368000.0};
constexpr double kCosTerms[] = {
    -1.0 / 2,       1.0 / 24,        -1.0 / 720,           1.0 / 40320,
    -1.0 / 3628800, 1.0 / 479001600, -1.0 / 87178291200.0, 1.0 / 20922789888000.0};
double SinSeries(double r) {
    if (r == 0) return r;  // keeps the sign of -0
    const double r2 = r * r;
    double h = kSinTerms[6];
    for (int i = 5; i >= 0; --i) h = kSinTerms[i] + r2 * h;
    return r + r * r2 * h;
}
double CosSeries(double r) {
    const double r2 = r * r;
    double h = kCosTerms[7];
    for (int i = 6; i >= 0; --i) h = kCosTerms[i] + r2 * h;
    return 1.0 + r2 * h;
}

// The short polynomials: sin r = r + r^3 P(r^2) and cos r = 1 + r^2 Q(r^2) for |r| <= kQuickReach
// (a little past pi/4, where every reduced angle lies), P and Q of degree 4 fitted at Chebyshev nodes
// (sin within 2^-45, cos within 2^-41 of the true value), evaluated in two halves side by side.
// Beyond the reach (angles so large that the reduction no longer lands within pi/4) the series
// decides.
constexpr double kQuickReach = 0.786;
constexpr double kQuickSin[] = {-0x1.5555555555164p-3, 0x1.1111110fd1e1ep-7, -0x1.a019fd967b6c8p-13,
                                0x1.71d9a661276b0p-19, -0x1.aa26b01c678a6p-26};
constexpr double kQuickCos[] = {-0x1.fffffffffe665p-2, 0x1.5555555149262p-5, -0x1.6c16bade432bcp-10,
                                0x1.a012930bc1c0cp-16, -0x1.24738a23068b4p-22};
[[gnu::always_inline]] inline double Quartic(const double (&c)[5], double z) {
    const double z2 = z * z;
    return (c[0] + z * c[1]) + z2 * ((c[2] + z * c[3]) + z2 * c[4]);
}
[[gnu::always_inline]] inline double QuickSin(double r) {
    const double z = r * r;
    return r + (r * z) * Quartic(kQuickSin, z);
}
[[gnu::always_inline]] inline double QuickCos(double r) {
    const double z = r * r;
    return 1.0 + z * Quartic(kQuickCos, z);
}
// Both at once, the sine in lane 0 and the cosine in lane 1, each lane by exactly the operations of
// QuickSin and QuickCos (two lanes of a vector where the target has them, one after the other where
// it does not: the same bits either way).
using Double2 = double __attribute__((vector_size(16)));
[[gnu::always_inline]] inline Double2 QuickSinCos(double r) {
    const double z = r * r;
    const Double2 zz = {z, z};
    const Double2 z2 = zz * zz;
    const auto c = [](int i) { return Double2{kQuickSin[i], kQuickCos[i]}; };
    const Double2 quartic = (c(0) + zz * c(1)) + z2 * ((c(2) + zz * c(3)) + z2 * c(4));
    return Double2{r, 1.0} + Double2{r * z, z} * quartic;
}

// True when a quick result y rounds to the same float as the series' result for the same r: the
// 29 bits below float precision lie at least kMargin units of y's last place from the half-way
// point 2^28 (where rounding to float turns), and y is far from the float subnormals (whose last
// place is elsewhere) and from 0 (the series keeps the sign of r = -0, the polynomial does not).
// The quick and series results differ by at most some 2^11 units in the last place (2^-41 relative
// against 2^-53; 2018 over all floats), so kMargin = 2^13 keeps them on the same side; about one
// angle in 20,000 has a sine or cosine inside it.
constexpr std::uint64_t kBelowFloat = (std::uint64_t{1} << 29) - 1;
constexpr std::uint64_t kHalfway = std::uint64_t{1} << 28;
constexpr std::uint64_t kMargin = std::uint64_t{1} << 13;
constexpr std::uint64_t kSmallestExponent = 1023 - 100;  // |y| >= 2^-100
[[gnu::always_inline]] inline bool Settled(double y) {
    const auto bits = std::bit_cast<std::uint64_t>(y);
    const std::uint64_t below = bits & kBelowFloat;
    const std::uint64_t exponent = (bits >> 52) & 0x7FF;
    return below - (kHalfway - kMargin) >= 2 * kMargin && exponent >= kSmallestExponent;
}

// Adding and taking away 1.5 * 2^52 rounds a double below 2^51 in size to the nearest integer, ties to
// even, in the default rounding mode: what nearbyint gives, without the library call baseline x86-64
// makes for it.
constexpr double kRoundingShift = 0x1.8p52;
constexpr double kFastQuadrants = 0x1p30;  // below this, the quadrant count fits an int64

// x reduced to r in [-pi/4, pi/4] and its quadrant; false (and nothing set) for an infinity or NaN.
[[gnu::always_inline]] inline bool Reduce(float x, double& r, unsigned& quadrant) {
    const double q = static_cast<double>(x) * kTwoOverPi;
    double k;
    if (std::fabs(q) < kFastQuadrants) [[likely]] {  // false for an infinity or NaN as well
        k = (q + kRoundingShift) - kRoundingShift;
        quadrant = static_cast<unsigned>(static_cast<long long>(k) & 3);
    } else {
        if (!std::isfinite(x)) return false;
        k = std::nearbyint(q);
        quadrant = static_cast<unsigned>(static_cast<long long>(std::fmod(k, 4.0) + 4.0) % 4);  // exact
    }
    // Near zero k is +0 (the shift gives no -0), so x comes through as it is, -0 included.
    r = (static_cast<double>(x) - k * kPio2Hi) - k * kPio2Lo;
    return true;
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// sin r for an odd quadrant is cos r, and the other way round.
[[gnu::always_inline]] inline double SinOf(double r, unsigned quadrant) {
    double v;
    const bool quick = std::fabs(r) <= kQuickReach && Settled(v = quadrant & 1 ? QuickCos(r) : QuickSin(r));
    if (!quick) [[unlikely]]
        v = quadrant & 1 ? CosSeries(r) : SinSeries(r);
    return quadrant & 2 ? -v : v;
}
[[gnu::always_inline]] inline double CosOf(double r, unsigned quadrant) {
    double v;
    const bool quick = std::fabs(r) <= kQuickReach && Settled(v = quadrant & 1 ? QuickSin(r) : QuickCos(r));
    if (!quick) [[unlikely]]
        v = quadrant & 1 ? SinSeries(r) : CosSeries(r);
    return quadrant == 1 || quadrant == 2 ? -v : v;
}

// atan(t) for t in [0, 1]: halved twice (atan t = 2 atan(t / (1 + sqrt(1 + t^2)))) to |t| < 0.2,
// then its series to t^21 (the first term left out is below 1e-17), the terms (-1)^m / (2m + 1)
// worked out once, by the same division, from the last to the first.
constexpr double AtanTerm(int n) { return ((n - 1) / 2 % 2 ? -1.0 : 1.0) / n; }
constexpr double kAtanTerms[] = {AtanTerm(21), AtanTerm(19), AtanTerm(17), AtanTerm(15), AtanTerm(13),
                                 AtanTerm(11), AtanTerm(9),  AtanTerm(7),  AtanTerm(5),  AtanTerm(3)};
double Atan01(double t) {
    for (int i = 0; i < 2; ++i) t = t / (1.0 + std::sqrt(1.0 + t * t));
    const double t2 = t * t;
    double sum = 0;
    for (double term : kAtanTerms) sum = t2 * (term + sum);
    return 4.0 * t * (1.0 + sum);
}

}  // namespace

float FloatTrig::SeriesSin(float x) {
    double r;
    unsigned quadrant;
    if (!Reduce(x, r, quadrant)) return static_cast<float>(kNaN);
    const double v = quadrant & 1 ? CosSeries(r) : SinSeries(r);
    return static_cast<float>(quadrant & 2 ? -v : v);
}

float FloatTrig::SeriesCos(float x) {
    double r;
    unsigned quadrant;
    if (!Reduce(x, r, quadrant)) return static_cast<float>(kNaN);
    const double v = quadrant & 1 ? SinSeries(r) : CosSeries(r);
    return static_cast<float>(quadrant == 1 || quadrant == 2 ? -v : v);
}

extern "C" {

float sinf(float x) {
    if (x == 0) return x;  // the series' own answer, the sign of -0 kept
    double r;
    unsigned quadrant;
    if (!Reduce(x, r, quadrant)) return static_cast<float>(kNaN);
    return static_cast<float>(SinOf(r, quadrant));
}

float cosf(float x) {
    if (x == 0) return 1;
    double r;
    unsigned quadrant;
    if (!Reduce(x, r, quadrant)) return static_cast<float>(kNaN);
    return static_cast<float>(CosOf(r, quadrant));
}

// Compilers turn a sinf and a cosf of the same angle into one call of this.
void sincosf(float x, float* sin, float* cos) {
    // Box2D works out the rotation of bodies that never turn (the rider's) several times a step: a
    // quarter of a ride's calls are for angle 0, whose quick sine is too small to be trusted (the
    // series would decide each time).
    if (x == 0) {
        *sin = x;
        *cos = 1;
        return;
    }
    double r;
    unsigned quadrant;
    if (!Reduce(x, r, quadrant)) {
        *sin = *cos = static_cast<float>(kNaN);
        return;
    }
    double s, c;  // the sine and cosine of r, which an odd quadrant swaps
    if (std::fabs(r) <= kQuickReach) [[likely]] {
        const Double2 quick = QuickSinCos(r);
        const bool odd = quadrant & 1;
        s = odd ? quick[1] : quick[0];
        c = odd ? quick[0] : quick[1];
        if (!Settled(s)) [[unlikely]]
            s = odd ? CosSeries(r) : SinSeries(r);
        if (!Settled(c)) [[unlikely]]
            c = odd ? SinSeries(r) : CosSeries(r);
    } else {
        s = quadrant & 1 ? CosSeries(r) : SinSeries(r);
        c = quadrant & 1 ? SinSeries(r) : CosSeries(r);
    }
    *sin = static_cast<float>(quadrant & 2 ? -s : s);
    *cos = static_cast<float>(quadrant == 1 || quadrant == 2 ? -c : c);
}

float atan2f(float yf, float xf) {
    const double y = yf, x = xf;
    if (std::isnan(yf) || std::isnan(xf)) return std::numeric_limits<float>::quiet_NaN();
    double a;  // the angle of (|x|, |y|), in [0, pi/2]
    const double ax = std::fabs(x), ay = std::fabs(y);
    if (ay == 0) a = 0;
    else if (ax == 0) a = kPio2;
    else if (std::isinf(ax) && std::isinf(ay)) a = kPio2 / 2;
    else if (std::isinf(ax)) a = 0;
    else if (std::isinf(ay)) a = kPio2;
    else a = ay <= ax ? Atan01(ay / ax) : kPio2 - Atan01(ax / ay);
    if (std::signbit(x)) a = kPi - a;  // the left half, -0 included (atan2(+-0, -0) is +-pi)
    return static_cast<float>(std::copysign(a, y));
}

}  // extern "C"
