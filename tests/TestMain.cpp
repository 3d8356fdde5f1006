// The main of the test programs of the model and the chart: the program's own start-up runs once
// before any test, as it does in the program, so that projects made by the tests attach with
// every default record.
#include <gtest/gtest.h>

#include "boxes/ChartStartup.h"

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    ywx::StartChartLayer();
    return RUN_ALL_TESTS();
}
