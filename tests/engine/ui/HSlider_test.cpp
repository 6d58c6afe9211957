#include "engine/ui/HSlider.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

// Values on the step are the decimals they stand for, so a saved setting reads 0.7 and
// not 0.7000000000000001.
TEST(HSlider, EveryStepOfATenthIsTheDecimalItStandsFor) {
    HSlider slider;
    slider.min_value = 0.4;
    slider.max_value = 2.0;
    slider.step = 0.1;
    for (int tenths = 4; tenths <= 20; ++tenths) {
        char decimal[8];
        std::snprintf(decimal, sizeof decimal, "%d.%d", tenths / 10, tenths % 10);
        SCOPED_TRACE(decimal);
        // Reached from either side of the step, as a drag would.
        for (const double off : {-0.03, 0.0, 0.04}) {
            slider.set_value(tenths / 10.0 + off);
            EXPECT_EQ(slider.value(), std::strtod(decimal, nullptr));
        }
    }
}
