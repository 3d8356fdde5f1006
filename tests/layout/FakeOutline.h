#pragma once

// Box outlines, connector segments and a chart outline built in code, for driving the tree
// layout without a scene.

#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <vector>

// The sanitizer's macros do nothing in a build without it.
#include <sanitizer/asan_interface.h>

#include "layout/IContour.h"
#include "layout/IOutline.h"
#include "layout/ISegment.h"

namespace qvtest {

class CFakeSegment final : public nsLayout::ISegment {
public:
    CFakeSegment(int kind, nsLayout::IContour* target) : kind(kind), target(target) {}

    // A layout benchmark makes and drops a few hundred thousand segments per run: they take
    // slots from a free list instead of the general heap, so that the figures are the layout's
    // and not the heap's. Slots are poisoned while free, so a sanitizer build still reports a
    // segment used after its contour dropped it. One thread at a time, like the layout.
    static void* operator new(std::size_t bytes)
    {
        if (bytes != sizeof(CFakeSegment)) {
            return ::operator new(bytes);
        }
        CSlots& held = Slots();
        if (held.free.empty()) {
            held.Grow();
        }
        void* slot = held.free.back();
        held.free.pop_back();
        ASAN_UNPOISON_MEMORY_REGION(slot, sizeof(CFakeSegment));
        return slot;
    }
    static void operator delete(void* p, std::size_t bytes) noexcept
    {
        if (p == nullptr) {
            return;
        }
        if (bytes != sizeof(CFakeSegment)) {
            ::operator delete(p);
            return;
        }
        ASAN_POISON_MEMORY_REGION(p, sizeof(CFakeSegment));
        CSlots& held = Slots();
        // Never grows here: the list has room for every slot ever made.
        held.free.push_back(p);
        if (held.free.size() == held.chunks.size() * CSlots::kPerChunk) {
            held.Restack();
        }
    }

    nsLayout::ISegment* GetLinked() override { return linked; }
    void SetLinked(nsLayout::ISegment* s) override { linked = s; }
    void SetPoints(double a, double b, double c, double d) override
    {
        x1 = a;
        y1 = b;
        x2 = c;
        y2 = d;
    }
    void GetStart(double& x, double& y) override
    {
        x = x1;
        y = y1;
    }
    void GetEnd(double& x, double& y) override
    {
        x = x2;
        y = y2;
    }
    void SetStartJoin(int j) override { startJoin = j; }
    void SetEndJoin(int j) override { endJoin = j; }
    void SetActive(bool on) override { active = on; }
    bool IsActive() override { return active; }
    void SetStartArrow(bool on) override { startArrow = on; }
    void SetEndArrow(bool on) override { endArrow = on; }
    void SetFlag(int mask, bool on) override { flags = on ? (flags | mask) : (flags & ~mask); }
    void TakeStyle(nsLayout::IContour*, nsLayout::ISegment*) override {}
    void ClearStyleIfDifferent(nsLayout::IContour*, nsLayout::ISegment*) override {}

    int kind;
    nsLayout::IContour* target;
    nsLayout::ISegment* linked = nullptr;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int startJoin = 0;
    int endJoin = 0;
    bool active = false;
    bool startArrow = false;
    bool endArrow = false;
    int flags = 0;

private:
    // The free slots as a dense list rather than a chain through the slots, so that taking one
    // reads the list and not the cold slot. When every slot is free again (a benchmark cleared
    // its tree) the list goes back to address order, so that the next run's segments lie side
    // by side in the order they are made, as from a fresh block. The chunks stay for the life
    // of the process, reachable from here (so not a leak).
    struct CSlots {
        static constexpr std::size_t kPerChunk = 4096;
        std::vector<void*> free;
        std::vector<unsigned char*> chunks;

        void Grow()
        {
            chunks.push_back(
                static_cast<unsigned char*>(::operator new(kPerChunk * sizeof(CFakeSegment))));
            free.reserve(chunks.size() * kPerChunk);
            StackChunk(chunks.back());
        }
        void Restack()
        {
            free.clear();
            for (std::size_t c = chunks.size(); c-- > 0;) {
                StackChunk(chunks[c]);
            }
        }
        void StackChunk(unsigned char* chunk)
        {
            for (std::size_t i = kPerChunk; i-- > 0;) {
                void* slot = chunk + i * sizeof(CFakeSegment);
                free.push_back(slot);
                ASAN_POISON_MEMORY_REGION(slot, sizeof(CFakeSegment));
            }
        }
    };
    static CSlots& Slots()
    {
        static CSlots* held = new CSlots();
        return *held;
    }
};

// A box (or, with group set, an invisible group node) of a tree built in code.
class CFakeContour final : public nsLayout::IContour {
public:
    explicit CFakeContour(double w = 1.0, double h = 0.5) : width(w), height(h) {}

    CFakeContour* Add(double w = 1.0, double h = 0.5)
    {
        children.push_back(std::make_unique<CFakeContour>(w, h));
        children.back()->spacing = spacing;
        children.back()->parent = this;
        return children.back().get();
    }

    void GetSize(double* w, double* h) const override
    {
        *w = group ? 0.0 : width;
        *h = group ? 0.0 : height;
    }
    bool GetDrillMarkSpace(double* extent, int* placement) const override
    {
        if (drillExtent < 0) {
            return false;
        }
        *extent = drillExtent;
        *placement = drillPlacement;
        return true;
    }
    void GetHorizontalSpan(double, double, double*, double*) const override {}
    void GetVerticalSpan(double, double, double*, double*) const override {}
    void SetRect(double l, double t, double r, double b) override
    {
        rect[0] = l;
        rect[1] = t;
        rect[2] = group ? l : r;
        rect[3] = group ? t : b;
        ++setRectCalls;
    }
    void GetRect(double* l, double* t, double* r, double* b, bool alternate) const override
    {
        const double* v = alternate ? alt : rect;
        *l = v[0];
        *t = v[1];
        *r = v[2];
        *b = v[3];
    }
    void SetOuterRect(double l, double t, double r, double b) override
    {
        outer[0] = l;
        outer[1] = t;
        outer[2] = r;
        outer[3] = b;
    }
    void SetAlternateRect(double l, double t, double r, double b) override
    {
        alt[0] = l;
        alt[1] = t;
        alt[2] = r;
        alt[3] = b;
    }
    void GetFrameRect(double* l, double* t, double* r, double* b) const override
    {
        GetRect(l, t, r, b, false);
    }
    void GetTopAttachOffset(double* out) const override { *out = topAttach; }
    void GetBottomAttachOffset(double* out) const override { *out = bottomAttach; }
    // A widened box re-measures to heightWhenWidened when that is set.
    void SetWidth(double w, ywx::ILayoutInfo*) override
    {
        width = w;
        height = heightWhenWidened > 0 ? heightWhenWidened : height;
    }
    void SetHeight(double h, ywx::ILayoutInfo*) override
    {
        height = h;
        width = heightWhenWidened > 0 ? heightWhenWidened : width;
    }
    bool IsGroup() const override { return group; }
    bool IsLevelShifted() const override { return levelShifted; }
    bool IsCollapsed() const override { return collapsed; }
    bool IsDrillDown() const override { return drillDown; }
    bool IsDrillMarked() const override { return drillMarked; }
    bool IsHidden() const override { return hidden; }
    bool GetFreeFormRouting(int* r) const override
    {
        if (!freeForm) {
            return false;
        }
        *r = routing;
        return true;
    }
    bool GetWidthAllowance(bool, double* out) const override
    {
        *out = 0;
        return false;
    }
    bool GetHeightAllowance(bool, double* out) const override
    {
        *out = 0;
        return false;
    }
    bool IsMultiRecord() const override { return multiRecord; }
    void SetLevelCount(int32_t n) override { levelCount = n; }
    int GetOffsetDepth() const override { return offsetDepth; }
    void GetChildCounts(int* regular, int* assistants) const override
    {
        *regular = 0;
        *assistants = 0;
        if (collapsed) {
            return;
        }
        for (const auto& c : children) {
            if ((c->code & 0x1F) == 21) {
                *assistants = int(c->children.size());
            } else {
                ++*regular;
            }
        }
    }
    void GetArrangementCode(int* c) const override { *c = code; }
    void GetBranchSpacing(nsLayout::BranchSpacing* out) const override { *out = spacing; }
    int GetBandIndex(int* out) const override
    {
        *out = band;
        return band;
    }
    int GetChildCount() const override { return int(children.size()); }
    nsLayout::IContour* GetChild(int i) const override
    {
        return i >= 0 && i < int(children.size()) ? children[size_t(i)].get() : nullptr;
    }
    nsLayout::ISegment* AddSegment(nsLayout::IContour* target, int kind) override
    {
        if (noSegments) {
            return nullptr;
        }
        segments.push_back(std::make_unique<CFakeSegment>(kind, target));
        return segments.back().get();
    }
    void SetSegmentFlagA(int, bool) override {}
    void SetSegmentFlagB(int, bool) override {}
    int GetSegmentCount() const override { return int(segments.size()); }
    nsLayout::ISegment* GetSegment(int i) const override
    {
        return i >= 0 && i < int(segments.size()) ? segments[size_t(i)].get() : nullptr;
    }
    void ResetLayout() override
    {
        segments.clear();
        appliedCode = 0;
        linkMode = 1;
        sideFlags = 0;
        ++resets;
    }
    void SetLayoutOrder(int32_t c, int32_t) override { appliedCode = c; }
    void SetLeftSide(bool on) override { sideFlags = on ? 2 : 0; }
    void SetRightSide(bool on) override { sideFlags = on ? 1 : 0; }
    void SetLinkMode(int32_t m) override { linkMode = m; }
    void SetShapeSwitch(bool on) override { shapeSwitch = on; }
    void SetGroupFrameSource(int32_t s) override { frameSource = s; }
    void GetFrameThickness(double* out, bool group) const override
    {
        *out = group ? groupFrameThickness : frameThickness;
    }
    void GetFrameType(int* out, bool group) const override { *out = group ? groupFrameType : 0; }
    void GetLineWidth(double* out) const override { *out = lineWidth; }
    void MarkHorizontalPlaced() override { placedMarks |= 1; }
    void MarkVerticalPlaced() override { placedMarks |= 2; }
    void SetStemOffset(double dx, double dy) override
    {
        stemOffset[0] = dx;
        stemOffset[1] = dy;
    }

    // Segments of one kind, in the order they were made.
    std::vector<CFakeSegment*> SegmentsOfKind(int kind) const
    {
        std::vector<CFakeSegment*> out;
        for (const auto& s : segments) {
            if (s->kind == kind) {
                out.push_back(s.get());
            }
        }
        return out;
    }

    // What a layout reads or writes for every box comes first, so that the trees of the
    // layout benchmarks cost few cache lines a box.
    int code = 0;
    bool group = false;
    bool hidden = false;
    bool collapsed = false;
    bool drillDown = false;
    bool drillMarked = false;
    bool levelShifted = false;
    bool multiRecord = false;
    bool freeForm = false;
    bool noSegments = false;
    double width;
    double height;
    std::vector<std::unique_ptr<CFakeContour>> children;
    std::vector<std::unique_ptr<CFakeSegment>> segments;
    double rect[4] = {0, 0, 0, 0};
    int setRectCalls = 0;
    int appliedCode = -1;
    double alt[4] = {0, 0, 0, 0};
    double stemOffset[2] = {0, 0};
    nsLayout::BranchSpacing spacing;

    int offsetDepth = -1;
    int band = -1;
    int routing = 0;
    double drillExtent = -1;
    int drillPlacement = 2;
    double frameThickness = 0;       // of the box's own frame
    double groupFrameThickness = 0;  // of a frame drawn around a group of boxes
    int groupFrameType = 0;
    double lineWidth = 0;
    double topAttach = 0;
    double bottomAttach = 0;
    double heightWhenWidened = 0;
    CFakeContour* parent = nullptr;
    double outer[4] = {0, 0, 0, 0};
    int placedMarks = 0;
    int levelCount = 0;
    int linkMode = 1;
    int sideFlags = 0;
    bool shapeSwitch = true;
    int frameSource = 0;
    int resets = 0;
};

class CFakeOutline final : public nsLayout::IOutline {
public:
    int GetOrientation() override { return orientation; }
    int GetAlignmentFlags() override { return alignmentFlags; }
    ywx::CDSize GetDrillMarkSize() override { return drillMark; }
    nsLayout::IContour* GetRootContour() override { return root; }
    int GetAutoLayout(int& levels) override
    {
        levels = levelCount;
        return autoLayout;
    }
    int GetLevelOffset() override { return 0; }
    int GetMaxChildren(int level) override
    {
        return level >= 1 && level <= int(maxChildren.size()) ? maxChildren[size_t(level - 1)] : 0;
    }
    int GetLeafChildren(int level) override
    {
        return level >= 1 && level <= int(leafChildren.size()) ? leafChildren[size_t(level - 1)]
                                                               : 0;
    }

    int orientation = 0;
    int alignmentFlags = 0;
    ywx::CDSize drillMark{0.25, 0.25};
    nsLayout::IContour* root = nullptr;
    int autoLayout = -1;
    int levelCount = 0;
    std::vector<int> maxChildren;
    std::vector<int> leafChildren;
};

}  // namespace qvtest
