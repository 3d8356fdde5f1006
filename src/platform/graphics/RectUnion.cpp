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

bool Overlap(const SBox& a, const SBox& b)
{
    return a.l < b.r && b.l < a.r && a.t < b.b && b.t < a.b;
}

bool Holds(const SBox& outer, const SBox& inner)
{
    return outer.l <= inner.l && inner.r <= outer.r && outer.t <= inner.t && inner.b <= outer.b;
}

// p less c, in up to four pieces (above, below, left, right of c).
void Subtract(const SBox& p, const SBox& c, std::vector<SBox>& out)
{
    if (!Overlap(p, c)) {
        out.push_back(p);
        return;
    }
    const double top = std::max(p.t, c.t);
    const double bottom = std::min(p.b, c.b);
    if (p.t < c.t) out.push_back({p.l, p.t, p.r, c.t});
    if (c.b < p.b) out.push_back({p.l, c.b, p.r, p.b});
    if (p.l < c.l) out.push_back({p.l, top, c.l, bottom});
    if (c.r < p.r) out.push_back({c.r, top, p.r, bottom});
}

// Pieces made per rectangle on average before the answer counts as too large.
constexpr size_t kPieceBudgetPerRect = 32;
constexpr size_t kPieceBudgetBase = 4096;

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
    // Sweep along the longer side, so that few earlier rectangles are still open at each one.
    const bool transposed = maxY - minY > maxX - minX;
    if (transposed) {
        for (SBox& box : boxes) {
            box = {box.t, box.l, box.b, box.r};
        }
    }
    std::sort(boxes.begin(), boxes.end(), [](const SBox& a, const SBox& b) {
        return a.l != b.l ? a.l < b.l : (a.t != b.t ? a.t < b.t : (a.r != b.r ? a.r < b.r : a.b < b.b));
    });
    const size_t budget = kPieceBudgetBase + kPieceBudgetPerRect * boxes.size();
    size_t work = 0;
    // Each rectangle adds what the rectangles before it do not cover yet; those still open
    // (reaching past its left edge) are the only ones that can cover any of it.
    std::vector<SBox> open;
    std::vector<SBox> pieces;
    std::vector<SBox> next;
    std::vector<SBox> out;
    for (const SBox& box : boxes) {
        open.erase(std::remove_if(open.begin(), open.end(),
                                  [&](const SBox& o) { return o.r <= box.l; }),
                   open.end());
        pieces.assign(1, box);
        for (const SBox& o : open) {
            if (!Overlap(o, box)) {
                continue;
            }
            if (Holds(o, box)) {
                pieces.clear();
                break;
            }
            next.clear();
            for (const SBox& p : pieces) {
                Subtract(p, o, next);
            }
            pieces.swap(next);
            work += pieces.size() + 1;
            if (work > budget) {
                return std::nullopt;
            }
            if (pieces.empty()) {
                break;
            }
        }
        out.insert(out.end(), pieces.begin(), pieces.end());
        open.push_back(box);
        work += open.size();
        if (work > budget) {
            return std::nullopt;
        }
    }
    answer.reserve(out.size());
    for (const SBox& p : out) {
        answer.push_back(transposed ? SRectEdges{p.t, p.l, p.b, p.r} : SRectEdges{p.l, p.t, p.r, p.b});
    }
    return answer;
}

}  // namespace qvplatform
