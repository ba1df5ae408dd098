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
#include <cmath>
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
double SinKernel(double r) {
    if (r == 0) return r;  // keeps the sign of -0
    const double r2 = r * r;
    double h = kSinTerms[6];
    for (int i = 5; i >= 0; --i) h = kSinTerms[i] + r2 * h;
    return r + r * r2 * h;
}
double CosKernel(double r) {
    const double r2 = r * r;
    double h = kCosTerms[7];
    for (int i = 6; i >= 0; --i) h = kCosTerms[i] + r2 * h;
    return 1.0 + r2 * h;
}

// Adding and taking away 1.5 * 2^52 rounds a double below 2^51 in size to the nearest integer, ties to
// even, in the default rounding mode: what nearbyint gives, without the library call baseline x86-64
// makes for it.
constexpr double kRoundingShift = 0x1.8p52;
constexpr double kFastQuadrants = 0x1p30;  // below this, the quadrant count fits an int64

// x reduced to r in [-pi/4, pi/4] and its quadrant; false (and nothing set) for an infinity or NaN.
bool Reduce(float x, double& r, long long& quadrant) {
    if (!std::isfinite(x)) return false;
    const double q = static_cast<double>(x) * kTwoOverPi;
    const bool fast = std::fabs(q) < kFastQuadrants;
    const double k = fast ? (q + kRoundingShift) - kRoundingShift : std::nearbyint(q);
    // Near zero x needs no reduction, and the subtraction would turn -0 into +0 (sin -0 is -0).
    r = k == 0 ? static_cast<double>(x) : (static_cast<double>(x) - k * kPio2Hi) - k * kPio2Lo;
    quadrant = fast ? static_cast<long long>(k) & 3
                    : static_cast<long long>(std::fmod(k, 4.0) + 4.0) % 4;  // fmod is exact
    return true;
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// sin x alone: the one kernel its quadrant needs.
double Sin(float x) {
    double r;
    long long quadrant;
    if (!Reduce(x, r, quadrant)) return kNaN;
    const double v = quadrant & 1 ? CosKernel(r) : SinKernel(r);
    return quadrant & 2 ? -v : v;
}

// cos x alone.
double Cos(float x) {
    double r;
    long long quadrant;
    if (!Reduce(x, r, quadrant)) return kNaN;
    const double v = quadrant & 1 ? SinKernel(r) : CosKernel(r);
    return quadrant == 1 || quadrant == 2 ? -v : v;
}

// sin and cos of x together.
void SinCos(float x, double& s, double& c) {
    double r;
    long long quadrant;
    if (!Reduce(x, r, quadrant)) {
        s = c = kNaN;
        return;
    }
    const double sr = SinKernel(r), cr = CosKernel(r);
    switch (quadrant) {
        case 0: s = sr, c = cr; break;
        case 1: s = cr, c = -sr; break;
        case 2: s = -sr, c = -cr; break;
        default: s = -cr, c = sr; break;
    }
}

// atan(t) for t in [0, 1]: halved twice (atan t = 2 atan(t / (1 + sqrt(1 + t^2)))) to |t| < 0.2,
// then its series to t^21 (the first term left out is below 1e-17).
double Atan01(double t) {
    for (int i = 0; i < 2; ++i) t = t / (1.0 + std::sqrt(1.0 + t * t));
    const double t2 = t * t;
    double sum = 0;
    for (int n = 21; n >= 3; n -= 2) sum = t2 * ((((n - 1) / 2) % 2 ? -1.0 : 1.0) / n + sum);
    return 4.0 * t * (1.0 + sum);
}

}  // namespace

extern "C" {

float sinf(float x) { return static_cast<float>(Sin(x)); }

float cosf(float x) { return static_cast<float>(Cos(x)); }

// Compilers turn a sinf and a cosf of the same angle into one call of this.
void sincosf(float x, float* sin, float* cos) {
    double s, c;
    SinCos(x, s, c);
    *sin = static_cast<float>(s);
    *cos = static_cast<float>(c);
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
