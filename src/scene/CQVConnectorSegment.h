#pragma once

#include <cstdint>

#include "core/XPtr.h"
#include "layout/ISegment.h"
#include "scene/CQVElement.h"
#include "styles/CLineStyle.h"

namespace ywx {

class CConnectorStyleCache;
class CQVConnector;
class CShadowStyle;
class XChConnector;
class XChPosition;

// One straight segment of a connecting line between boxes: a scene element that the tree
// layout places through nsLayout::ISegment. It refers to the model's connector, which carries
// the line's stored style, arrows and hidden state; margins and headers make segments without
// one only to hit-test their guide lines.
class CQVConnectorSegment : public CQVElement, public nsLayout::ISegment {
public:
    // Bits of the segment's flag word.
    enum EFlags : int {
        kFlagActive = 0x1,
        kFlagOutOfBounds = 0x2,  // left out of the connector's bounds
        kFlagNoEndArrow = 0x4,
        kFlagNoStartArrow = 0x8,
    };

    // A segment without a connector between two points.
    CQVConnectorSegment(CQVChart* chart, const CDPoint& start, const CDPoint& end);
    // A segment of a connector's line; its points come from the layout.
    CQVConnectorSegment(CQVChart* chart, XChConnector* connector);
    ~CQVConnectorSegment() override;
    // The chart the segment draws in.
    void SetChart(CQVChart* chart) { m_chart = chart; }

    // Element operations.
    int GetKind() const override { return ekConnector; }
    XObj* GetData() const override;
    bool GetSelectionMark(SelectionMark& mark) const override;
    bool ContainsPoint(const CDPoint& point, ChartDrawContext* context) override;
    bool IsInsideRect(const CDRect& rect, ChartDrawContext* context) override;
    int HitHandle(const CDPoint& point, ChartDrawContext* context) override;
    std::unique_ptr<CElHitTestInfo> HitTest(const CDPoint& point, int mode,
                                            ChartDrawContext* context) override;
    // Segments are drawn by their connector.
    void Draw(qvplatform::CGraphics& /*g*/, ChartDrawContext* /*context*/) override {}
    CDRect& GetRect(CDRect& rect) const override;
    void Offset(double dx, double dy);

    // Layout operations.
    nsLayout::ISegment* GetLinked() override;
    void SetLinked(nsLayout::ISegment* segment) override;
    void SetPoints(double x1, double y1, double x2, double y2) override;
    void GetStart(double& x, double& y) override;
    void GetEnd(double& x, double& y) override;
    void SetStartJoin(int join) override { m_startJoin = join; }
    void SetEndJoin(int join) override { m_endJoin = join; }
    void SetActive(bool on) override;
    bool IsActive() override { return (m_flags & kFlagActive) != 0; }
    void SetStartArrow(bool on) override;
    void SetEndArrow(bool on) override;
    void SetFlag(int mask, bool on) override;
    void TakeStyle(nsLayout::IContour* box, nsLayout::ISegment* segment) override;
    void ClearStyleIfDifferent(nsLayout::IContour* box, nsLayout::ISegment* segment) override;
    CQVConnectorSegment* AsConnectorSegment() override { return this; }

    // The own style completed from the connector's line style, its arrows kept only where the
    // connector shows them and the segment does not suppress them.
    CLineStyle GetEffectiveLineStyle() const;
    // The same within a pass that reads many segments: the connector's stored style is read
    // once for the segments that share it.
    CLineStyle GetEffectiveLineStyle(CConnectorStyleCache& cache) const;
    // The line width in inches: one point without a connector.
    double GetLineWidth() const;
    // The colour and width the segment draws with, as its own style completed from its
    // connector's gives them, when the segment still holds what it read of the connector's
    // style in this model state (the width read reads the colour with it); false, with nothing
    // written, when they would have to be read.
    bool GetKeptColourAndWidth(uint32_t& colour, double& width) const;
    // Draws in a mode of the line painter; a null shadow is read from the connector unless the
    // mode draws only the line.
    void DrawSegment(qvplatform::CGraphics& g, ChartDrawContext* context, int mode,
                     const CShadowStyle* shadow);

    XChConnector* GetConnector() const { return m_connector.Get(); }
    const CDPoint& GetStartPoint() const { return m_start; }
    const CDPoint& GetEndPoint() const { return m_end; }
    int GetStartJoin() const { return m_startJoin; }
    int GetEndJoin() const { return m_endJoin; }
    int GetFlags() const { return m_flags; }
    const CLineStyle& GetOwnStyle() const { return *m_ownStyle; }
    CQVConnectorSegment* GetLinkedSegment() const { return m_linked; }

private:
    // The connector hands the connector and the width it read on to the segment that takes this
    // one's place in the next layout, and keeps in it what it made the segment for.
    friend class CQVConnector;

    // Tells the owning connector that the segment's bounds or its place in them changed.
    void ForgetOwnerBounds();
    // Moves the segment without telling the connector, which moves its kept bounds along.
    void MoveBy(double dx, double dy);
    // The style TakeStyle would take from a box or segment; empty from neither.
    CLineStyle ReferenceStyle(nsLayout::IContour* box, nsLayout::ISegment* segment) const;
    void UpdateBounds();
    CLineStyle EffectiveStyle(CConnectorStyleCache* cache) const;
    // The hit tolerance: three device pixels in chart units, 0 without a context.
    static double HitTolerance(ChartDrawContext* context);

    // The width the connector's line style gives (the bounds ask for it at every move of the
    // points, and it is a resolution through the position, its source and their designs): kept
    // for the model state of m_widthStamp and the fields asked for, and only for a connector of
    // a project, whose changes move the model's change stamp. The colour comes with it, read
    // where the own style has none: the search for overlapping lines asks for both of every
    // segment once the layout has placed it.
    struct SKeptWidth {
        uint64_t stamp;
        double width;
        uint8_t fields;
        bool found;
        uint32_t colour = 0;
        bool colourFound = false;
    };
    static constexpr uint64_t kNoStamp = ~uint64_t{0};
    SKeptWidth GetKeptWidth() const
    {
        return {m_widthStamp, m_keptWidth,  m_widthFields,
                m_widthFound, m_keptColour, m_colourFound};
    }
    void SetKeptWidth(const SKeptWidth& kept) const
    {
        m_widthStamp = kept.stamp;
        m_keptWidth = kept.width;
        m_widthFields = kept.fields;
        m_widthFound = kept.found;
        m_keptColour = kept.colour;
        m_colourFound = kept.colourFound;
    }

    // The own style is nearly always the empty record (no clamping rule gives the line one): the
    // segment then points to one shared record and owns a copy only when it differs from it.
    static const CLineStyle& EmptyOwnStyle();
    static bool IsEmptyOwnStyle(const CLineStyle& style);
    void SetOwnStyle(const CLineStyle& style);
    // Clears the own style's mask and keeps its fields, as a record whose mask is cleared does.
    void ClearOwnStyleMask();
    bool OwnsStyle() const { return m_ownStyle != &EmptyOwnStyle(); }
    // Whether the segment is one of the chart's with a record of its own (not the shared empty
    // one): a reference without one gives the empty record.
    static bool HasOwnStyle(nsLayout::ISegment* segment);

    CQVConnectorSegment* m_linked = nullptr;
    // Counted, so that a rebuild that comes late never finds the connector gone.
    XPtr<XChConnector> m_connector;
    const CLineStyle* m_ownStyle;
    // What the connector made the segment for: the position whose connector of this key it
    // shows, null when the lookup may not be carried to the next layout.
    const XChPosition* m_madeFor = nullptr;
    // The connector that made the segment, which keeps the union of its segments' bounds until
    // one of them moves or is left out; null for a segment of no connector.
    CQVConnector* m_owner = nullptr;
    CDPoint m_start;
    CDPoint m_end;
    CDRect m_bounds;
    mutable uint64_t m_widthStamp = kNoStamp;
    mutable double m_keptWidth = 0.0;
    int m_startJoin = nsLayout::kJoinLine;
    int m_endJoin = nsLayout::kJoinLine;
    int m_flags = 0;
    mutable uint32_t m_keptColour = 0;
    // Keys are small codes; one that does not fit is not carried to the next layout.
    int16_t m_madeKey = 0;
    mutable uint8_t m_widthFields = 0;
    mutable bool m_widthFound = false;
    mutable bool m_colourFound = false;
};

}  // namespace ywx
