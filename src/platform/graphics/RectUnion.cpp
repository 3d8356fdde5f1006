#include "platform/graphics/RectUnion.h"

#include <QPainterPath>
#include <algorithm>
#include <cstddef>
#include <utility>

namespace qvplatform {

namespace {

// Edges kept as numbers: left, top, right, bottom, with left < right and top < bottom.
struct SBox {
    double l;
    double t;
    double r;
    double b;
};

// Steps of the sweep (rectangles met in all bands) before the union counts as too tangled.
constexpr size_t kWorkBudgetPerRect = 64;
constexpr size_t kWorkBudgetBase = size_t{1} << 18;

}  // namespace

void AddRectEdges(QPainterPath& path, const SRectEdges& rect)
{
    path.moveTo(rect.left, rect.top);
    path.lineTo(rect.right, rect.top);
    path.lineTo(rect.right, rect.bottom);
    path.lineTo(rect.left, rect.bottom);
    path.closeSubpath();
}

SRectEdges EdgesOf(const QRectF& rect)
{
    const QRectF n = rect.normalized();
    return {n.left(), n.top(), n.right(), n.bottom()};
}

std::optional<std::vector<SRectEdges>> DisjointRectUnion(const std::vector<SRectEdges>& rects,
                                                         const QRectF& within)
{
    const QRectF area = within.normalized();
    std::vector<SBox> boxes;
    boxes.reserve(rects.size());
    double minX = area.right();
    double maxX = area.left();
    double minY = area.bottom();
    double maxY = area.top();
    for (const SRectEdges& n : rects) {
        const SBox box{std::max(n.left, area.left()), std::max(n.top, area.top()),
                       std::min(n.right, area.right()), std::min(n.bottom, area.bottom())};
        // Not a number fails these tests too and is left out.
        if (!(box.l < box.r) || !(box.t < box.b)) {
            continue;
        }
        boxes.push_back(box);
        minX = std::min(minX, box.l);
        maxX = std::max(maxX, box.r);
        minY = std::min(minY, box.t);
        maxY = std::max(maxY, box.b);
    }
    std::vector<SRectEdges> answer;
    if (boxes.empty()) {
        return answer;
    }
    // Bands between consecutive horizontal edges (vertical ones when the rectangles are
    // taller than wide on the whole, so that bands stay few): in each band the intervals of the
    // rectangles across it merged, and a band like the one above extends its rectangles.
    double across = 0;
    double along = 0;
    for (const SBox& box : boxes) {
        across += box.r - box.l;
        along += box.b - box.t;
    }
    const bool transposed = along > across;
    if (transposed) {
        for (SBox& box : boxes) {
            box = {box.t, box.l, box.b, box.r};
        }
    }
    std::vector<double> ys;
    ys.reserve(boxes.size() * 2);
    for (const SBox& box : boxes) {
        ys.push_back(box.t);
        ys.push_back(box.b);
    }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    std::sort(boxes.begin(), boxes.end(), [](const SBox& a, const SBox& b) { return a.t < b.t; });
    const size_t budget = kWorkBudgetBase + kWorkBudgetPerRect * boxes.size();
    size_t work = 0;
    size_t next = 0;
    std::vector<SBox> active;
    std::vector<std::pair<double, double>> spans;
    std::vector<SBox> open;  // the previous band's rectangles, still growing downward
    std::vector<SBox> out;
    for (size_t j = 0; j + 1 < ys.size(); ++j) {
        const double top = ys[j];
        const double bottom = ys[j + 1];
        active.erase(std::remove_if(active.begin(), active.end(),
                                    [&](const SBox& a) { return a.b <= top; }),
                     active.end());
        while (next < boxes.size() && boxes[next].t <= top) {
            active.push_back(boxes[next++]);
        }
        spans.clear();
        for (const SBox& a : active) {
            spans.emplace_back(a.l, a.r);
        }
        work += active.size() + 1;
        if (work > budget) {
            return std::nullopt;
        }
        std::sort(spans.begin(), spans.end());
        size_t merged = 0;
        for (size_t i = 0; i < spans.size(); ++i) {
            if (merged > 0 && spans[i].first <= spans[merged - 1].second) {
                spans[merged - 1].second = std::max(spans[merged - 1].second, spans[i].second);
            } else {
                spans[merged++] = spans[i];
            }
        }
        spans.resize(merged);
        bool same = open.size() == spans.size();
        for (size_t i = 0; same && i < spans.size(); ++i) {
            same = open[i].l == spans[i].first && open[i].r == spans[i].second &&
                   open[i].b == top;
        }
        if (same) {
            for (SBox& o : open) o.b = bottom;
            continue;
        }
        out.insert(out.end(), open.begin(), open.end());
        open.clear();
        for (const auto& [l, r] : spans) {
            open.push_back({l, top, r, bottom});
        }
    }
    out.insert(out.end(), open.begin(), open.end());
    answer.reserve(out.size());
    for (const SBox& p : out) {
        answer.push_back(transposed ? SRectEdges{p.t, p.l, p.b, p.r} : SRectEdges{p.l, p.t, p.r, p.b});
    }
    return answer;
}

}  // namespace qvplatform
