#pragma once

#include "scene/CQVTitle.h"

namespace ywx {

// One of the six header and footer cells of a chart page; its index (1 to 6) is its place in
// the cycle that starts at the title.
class CQVHeader : public CQVTitle {
public:
    explicit CQVHeader(CQVChart* chart = nullptr) : CQVTitle(chart) {}

    int GetKind() const override { return ekHeader; }
    void SetHeight(double a, double height) override
    {
        m_value = a;
        CQVTitle::SetHeight(a, height);
    }
    // A header's text goes in its alternative rectangle, set or not.
    void GetTextRect(CDRect& rect) const override { rect = GetAltRect(); }
    int GetIndex() const override { return m_index; }

    void SetIndex(int index) { m_index = index; }
    double GetValue() const { return m_value; }
    // The element's width as laid out.
    double GetWidth() const { return m_value; }

private:
    double m_value = 0.0;
    int m_index = 1;
};

}  // namespace ywx
