#pragma once

// Helpers of the arrangement tests: running the layout over a fake outline, reading box
// rectangles in layout units, and the checks every generated branch must pass.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "layout/FakeOutline.h"
#include "layout/LayoutUnits.h"
#include "layout/makers/CLayoutMaker.h"

namespace qvtest {

inline nsLayout::BranchSpacing MakeSpacing(double top, double bottom, double horiz, double vert)
{
    nsLayout::BranchSpacing s;
    s.topSpacing = top;
    s.bottomSpacing = bottom;
    s.horizSpacing = horiz;
    s.vertSpacing = vert;
    return s;
}

inline std::unique_ptr<nsLayout::CLayoutMaker> RunOutline(CFakeContour& root, int orientation = 0,
                                                          bool full = true, int alignment = 0)
{
    CFakeOutline outline;
    outline.root = &root;
    outline.orientation = orientation;
    outline.alignmentFlags = alignment;
    return nsLayout::RunLayout(&outline, full, nullptr);
}

struct CUnitRect {
    nsLayout::LUnit l, t, r, b;
};

inline CUnitRect UnitRect(const CFakeContour* c)
{
    using nsLayout::RoundTimes144;
    return {RoundTimes144(c->rect[0]), RoundTimes144(c->rect[1]), RoundTimes144(c->rect[2]),
            RoundTimes144(c->rect[3])};
}

// Every box of the tree, parents before children.
inline std::vector<CFakeContour*> AllBoxes(CFakeContour& root)
{
    std::vector<CFakeContour*> out{&root};
    for (size_t i = 0; i < out.size(); ++i) {
        for (const auto& c : out[i]->children) {
            out.push_back(c.get());
        }
    }
    return out;
}

// No two boxes overlap; sorted by left edge so that only neighbours along x are compared.
inline void ExpectNoOverlap(CFakeContour& root)
{
    std::vector<CUnitRect> rects;
    for (const CFakeContour* b : AllBoxes(root)) {
        rects.push_back(UnitRect(b));
    }
    std::sort(rects.begin(), rects.end(),
              [](const CUnitRect& a, const CUnitRect& b) { return a.l < b.l; });
    for (size_t i = 0; i < rects.size(); ++i) {
        for (size_t j = i + 1; j < rects.size() && rects[j].l < rects[i].r; ++j) {
            const CUnitRect& a = rects[i];
            const CUnitRect& b = rects[j];
            const bool overlap = a.t < b.b && b.t < a.b && a.l < b.r && b.l < a.r;
            ASSERT_FALSE(overlap) << "boxes at (" << a.l << ", " << a.t << ") and (" << b.l << ", "
                                  << b.t << ")";
        }
    }
}

// The rows of a top-down branch whose rows line up by their tops: each child's row index and
// its column (its place among the distinct left edges of the children, left to right).
struct CGridPlaces {
    std::vector<int> row;
    std::vector<int> column;
};

inline CGridPlaces GridPlaces(const CFakeContour& parent)
{
    std::map<nsLayout::LUnit, int> tops;
    std::map<nsLayout::LUnit, int> lefts;
    for (const auto& c : parent.children) {
        tops[UnitRect(c.get()).t] = 0;
        lefts[UnitRect(c.get()).l] = 0;
    }
    int k = 0;
    for (auto& [y, i] : tops) {
        i = k++;
    }
    k = 0;
    for (auto& [x, i] : lefts) {
        i = k++;
    }
    CGridPlaces out;
    for (const auto& c : parent.children) {
        out.row.push_back(tops[UnitRect(c.get()).t]);
        out.column.push_back(lefts[UnitRect(c.get()).l]);
    }
    return out;
}

// A parent with count leaf children of one size and the given spacing.
inline std::unique_ptr<CFakeContour> Fan(int code, int count, double w = 1.0, double h = 0.5)
{
    auto root = std::make_unique<CFakeContour>(2.0, 1.0);
    root->spacing = MakeSpacing(0.25, 0.25, 0.125, 0.125);
    root->code = code;
    for (int i = 0; i < count; ++i) {
        root->Add(w, h);
    }
    return root;
}

}  // namespace qvtest
