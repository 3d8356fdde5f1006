#include "model/ChartFormulaEngine.h"

#include <utility>

namespace ywx {

namespace {

// Set once at start-up on the model's thread and read there.
XChartFormulaEngine* g_engine = nullptr;

}  // namespace

XChartFormulaEngine* SetChartFormulaEngine(XChartFormulaEngine* engine)
{
    return std::exchange(g_engine, engine);
}

XChartFormulaEngine* GetChartFormulaEngine()
{
    return g_engine;
}

}  // namespace ywx
