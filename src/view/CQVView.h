#pragma once

#include <QAbstractScrollArea>

#include "scene/ElementLists.h"

namespace ywx {

class CQVChart;
class CQVSelection;
class XChart;
class XChPosition;
struct CQVChartAttr;

// The window that shows one chart: it owns the chart scene built from a model chart, the
// selection of scene elements and the mapping between chart inches and device pixels.
class CQVView : public QAbstractScrollArea {
public:
    explicit CQVView(QWidget* parent = nullptr);
    ~CQVView() override;

    // Shows a chart: the scene is built for the model chart (the chart to show when null) from
    // root (the whole chart when null) with the display options (the defaults when null), then
    // laid out. True when a scene is shown afterwards.
    virtual bool ShowChart(XChart* chart, XChPosition* root, const CQVChartAttr* options);

    // The scene shown; null without one.
    CQVChart* GetChart() const;
    // The model chart the scene was built for; null without a scene.
    XChart* GetChartObject() const;

private:
    CQVPrintElementList m_printElements{true};
};

}  // namespace ywx
