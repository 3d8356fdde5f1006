#pragma once

#include <cmath>
#include <cstddef>

#include "boxes/CQVBox.h"
#include "scene/CQVChart.h"

namespace qvbench {

// A chart whose layout puts its boxes row by row in a square grid, for the benchmarks that
// want boxes placed without the layout driver.
class CBenchGridChart : public ywx::CQVChart {
public:
    using CQVChart::CQVChart;

    static constexpr double kWidth = 1.5;
    static constexpr double kHeight = 0.75;
    static constexpr double kGap = 0.25;

    void Layout(const ywx::CLayoutInfo& /*info*/) override
    {
        ywx::CQVBoxList boxes;
        CollectBoxes(boxes, false);
        const auto columns = static_cast<size_t>(std::ceil(std::sqrt(double(boxes.GetCount()))));
        size_t i = 0;
        for (ywx::CQVBox* box : boxes) {
            const double x = double(i % columns) * (kWidth + kGap);
            const double y = double(i / columns) * (kHeight + kGap);
            box->SetRect(x, y, x + kWidth, y + kHeight);
            ++i;
        }
        m_columns = columns;
        m_boxCount = double(boxes.GetCount());
    }

    size_t m_columns = 0;
    // How many boxes the last layout placed.
    double m_boxCount = 0;
};

}  // namespace qvbench
