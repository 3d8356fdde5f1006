#pragma once

#include <QString>
#include <memory>

#include "scene/CHitTestInfo.h"
#include "scene/ElementKind.h"
#include "util/CDPoint.h"
#include "util/CDRect.h"

namespace qvplatform {
class CGraphics;
}

class QObject;

namespace ywx {

class XObj;
class CQVChart;
class IContentBox;
class CQVSelection;
class CQVView;
class CQVEditor;
struct ChartDrawContext;
struct SelectionMark;

// Everything the chart view draws, hit-tests, selects or edits in place. Coordinates are chart
// units (inches); the owning chart converts them for devices. Contexts may be null throughout.
class CQVElement {
public:
    explicit CQVElement(CQVChart* chart) : m_chart(chart) {}
    virtual ~CQVElement() = default;
    CQVElement(const CQVElement&) = delete;
    CQVElement& operator=(const CQVElement&) = delete;

    // The kind told to callers that must tell a legend from other free objects.
    virtual int GetSpecificKind() const { return GetKind(); }
    virtual int GetKind() const { return ekNone; }
    // The model object shown, without a reference; null when none.
    virtual XObj* GetData() const { return nullptr; }
    virtual void SetSelected(bool on) { m_selected = on; }
    // With a selection, that selection decides; without, the element's own flag.
    virtual bool IsSelected(const CQVSelection* selection) const;
    virtual bool GetSelectionMark(SelectionMark& /*mark*/) const { return false; }
    virtual bool ContainsPoint(const CDPoint& /*point*/, ChartDrawContext* /*context*/)
    {
        return false;
    }
    // Whether the element lies wholly inside the rectangle.
    virtual bool IsInsideRect(const CDRect& /*rect*/, ChartDrawContext* /*context*/)
    {
        return false;
    }
    // The resize handle under the point (1 to 8), 0 for none.
    virtual int HitHandle(const CDPoint& /*point*/, ChartDrawContext* /*context*/) { return 0; }
    // A new result for the point, owned by the caller; null when the element makes none.
    virtual std::unique_ptr<CElHitTestInfo> HitTest(const CDPoint& /*point*/, int /*mode*/,
                                                    ChartDrawContext* /*context*/)
    {
        return nullptr;
    }
    virtual void Draw(qvplatform::CGraphics& /*g*/, ChartDrawContext* /*context*/) {}
    virtual CDRect& GetRect(CDRect& rect) const = 0;
    virtual int GetPageCount(bool /*single*/) const { return 1; }
    virtual QString GetText() const { return {}; }
    virtual bool GetEditRect(CDRect& /*rect*/) const { return false; }
    // Takes an in-place editor's final rectangle as the element's extent.
    virtual void ApplyEditRect(QObject* /*window*/, const CDRect& /*rect*/, int /*flags*/) {}
    // The in-place editor of the element, owned by the caller; null when it has none.
    virtual CQVEditor* CreateEditor(CQVView* /*view*/) { return nullptr; }
    virtual void SetEditing(bool on) { m_editing = on; }
    virtual bool IsEditing() const { return m_editing; }
    virtual bool IsSelectable() const { return true; }
    virtual bool IsFreeForm() const { return false; }
    // Neighbours in keyboard order, which is cyclic.
    virtual CQVElement* GetPrevious() const { return nullptr; }
    virtual CQVElement* GetNext() const { return nullptr; }

    CQVChart* GetChart() const { return m_inBox ? GetBoxChart() : m_chart; }

protected:
    // An element of a box's content: it keeps its box where other elements keep their chart,
    // and answers for its chart through the box (see GetBoxChart). A chart holds millions of
    // such elements.
    struct SInBox {};
    CQVElement(SInBox, IContentBox* box) : m_box(box), m_inBox(true) {}
    // The chart of an element of a box's content; none unless the element's class says.
    virtual CQVChart* GetBoxChart() const { return nullptr; }

    union {
        // Elements of the chart itself.
        CQVChart* m_chart;
        // Elements of a box's content (m_inBox).
        IContentBox* m_box;
    };
    // The flags come last: a derived class's first members fill the room after them.
    bool m_selected = false;
    bool m_editing = false;
    const bool m_inBox = false;
};

}  // namespace ywx
