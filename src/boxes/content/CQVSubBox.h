#pragma once

#include <functional>
#include <memory>

#include "boxes/content/CQVBoxElement.h"
#include "boxes/content/IContentArranger.h"

namespace ywxl6 {
class ILSBoxLayout;
}

namespace ywx {

class CQVSubBox;

// Makes the arranger of a sub-box's nested layout; registered by the arranger's layer.
using SubArrangerMaker = std::function<std::unique_ptr<IContentArranger>(CQVSubBox& owner)>;
void RegisterSubArrangerMaker(SubArrangerMaker maker);

// A nested content layout inside a box; in a multi-record box the further records are laid out
// beside it in a grid of record columns that share the nested layout's column widths.
class CQVSubBox : public CQVBoxElement {
public:
    // Between records.
    static constexpr double kRecordGap = 1.0 / 24;

    CQVSubBox(IContentBox* box, ywxl6::ILSItem* item, IContentArranger* arranger);
    ~CQVSubBox() override;

    int GetKind() const override { return ekSubBox; }
    bool GetMarkFlag() const override { return true; }
    bool IsMeasured() const override { return true; }
    CDPoint& GetSize(CDPoint& out) const override
    {
        out = m_size;
        return out;
    }
    CDRect& GetRect(CDRect& rect) const override;
    bool GetEditRect(CDRect& rect) const override;
    CDPoint& Measure(CDPoint& out, bool& wraps, double width,
                     IElementLayoutContext* context) override;
    void Place(const CDRect& rect) override;
    void SetHeight(double height) override { m_size.y = height; }
    void Draw(qvplatform::CGraphics& g, ChartDrawContext* context) override;

    CDRect& GetOwnContentRect(CDRect& out) const;
    CDPoint GetOffsetInBox();
    // The item as a layout; null when it is none.
    ywxl6::ILSBoxLayout* GetNestedLayout() const;
    IContentArranger* GetSubArranger() const { return m_subArranger.get(); }

private:
    CDPoint m_size;
    CDPoint m_origin;
    std::unique_ptr<IContentArranger> m_subArranger;
    CDPoint m_cachedOffset;
    bool m_offsetCached = false;
};

}  // namespace ywx
