#pragma once

namespace ywx {

class XChart;

// The formula engine's chart entry: recalculates the values of the formula fields for the
// positions of a chart. The engine registers itself once at start-up; until it does, a
// chart's recalculation does nothing.
class XChartFormulaEngine {
public:
    virtual void RecalculateChartFormulas(XChart* chart) = 0;

protected:
    ~XChartFormulaEngine() = default;
};

// Registers the engine (null takes it away) and answers the one registered before.
XChartFormulaEngine* SetChartFormulaEngine(XChartFormulaEngine* engine);
XChartFormulaEngine* GetChartFormulaEngine();

}  // namespace ywx
