// The main of every test program. Those of the model and the chart run the program's own start-up
// once before any test, as it does in the program, so that projects made by the tests attach with
// every default record.
#include <gtest/gtest.h>

#include <QThreadPool>

#ifdef QV_TEST_STARTUP
#include "boxes/ChartStartup.h"
#endif

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
#ifdef QV_TEST_STARTUP
    ywx::StartChartLayer();
#endif
    const int result = RUN_ALL_TESTS();
    // Qt scales and converts pictures on the threads of its shared pool, which end on their own
    // some time after their last job. One that ended while the leak checker stops the threads at
    // exit would make the checker fail the program: they end here, before the program does.
    QThreadPool::globalInstance()->waitForDone();
    return result;
}
