// Conversion of inches to layout units against the plain floor formula it must match exactly.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "layout/LayoutUnits.h"

using namespace nsLayout;

namespace {

// Expected value in plain floating point: scale, add one half, floor. Ties therefore go up, not
// away from zero: -1.0 / 288 is -0.5 units and gives 0, -3.0 / 288 is -1.5 and gives -1.
LUnit Reference(double inches)
{
    // NaN has to leave here: it fails both limit comparisons below and would reach the integer
    // cast, which is undefined for it.
    if (std::isnan(inches)) {
        return 0;
    }
    const double units = std::floor(inches * double(kUnitsPerInch) + 0.5);
    // The limits are compared as doubles before the cast, because casting an out-of-range double
    // is undefined; infinities end at the limits too.
    return units >= double(kUnitLimit)    ? kUnitLimit
           : units <= -double(kUnitLimit) ? -kUnitLimit
                                          : static_cast<LUnit>(units);
}

TEST(LayoutUnitsTest, RoundingMatchesTheFloorFormula)
{
    // The inches at which the scaled value reaches kUnitLimit, so the cases can sit on either side
    // of the clamp.
    const double limit = double(kUnitLimit) / 144;
    const double cases[] = {0.0,
                            -0.0,
                            0.5,
                            -0.5,
                            1.0 / 288,
                            -1.0 / 288,
                            -3.0 / 288,
                            -1.0 / 144,
                            1e-300,
                            -1e-300,
                            limit,
                            -limit,
                            std::nextafter(limit, 0.0),
                            std::nextafter(-limit, 0.0),
                            -limit + 1.0 / 288,
                            -limit + 1.0 / 144,
                            std::nextafter(-limit + 1.0 / 288, 0.0),
                            1e300,
                            -1e300,
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()};
    for (double v : cases) {
        EXPECT_EQ(RoundTimes144(v), Reference(v)) << v;
    }
    std::mt19937 rng(52);
    // Twice the limit each way, so about half the draws are clamped.
    std::uniform_real_distribution<double> wide(-2 * limit, 2 * limit);
    std::uniform_int_distribution<int> halves(-20000, 20000);
    for (int i = 0; i < 20000; ++i) {
        const double a = wide(rng);
        // Odd draws aim at ties, such as 3 / 288.0 for 1.5 units, which rounds to 2; even draws
        // aim at whole units.
        const double b = halves(rng) / 288.0;  // exact half units
        ASSERT_EQ(RoundTimes144(a), Reference(a)) << a;
        ASSERT_EQ(RoundTimes144(b), Reference(b)) << b;
    }
}

}  // namespace
