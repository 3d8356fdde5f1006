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

namespace {

using CSpans = std::vector<std::pair<double, double>>;

// Sorted, merged spans of the boxes across a band.
void MergedSpans(const std::vector<const SBox*>& boxes, CSpans& spans)
{
    spans.clear();
    for (const SBox* a : boxes) {
        spans.emplace_back(a->l, a->r);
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
}

// keep less cut, both sorted and merged.
void SubtractSpans(const CSpans& keep, const CSpans& cut, CSpans& out)
{
    out.clear();
    size_t c = 0;
    for (const auto& [left, right] : keep) {
        double from = left;
        while (c < cut.size() && cut[c].second <= from) ++c;
        size_t d = c;
        while (d < cut.size() && cut[d].first < right) {
            if (cut[d].first > from) out.emplace_back(from, cut[d].first);
            from = std::max(from, cut[d].second);
            ++d;
        }
        if (from < right) out.emplace_back(from, right);
    }
}

// The boxes of a list that lie in the area, cut to it.
void ClipTo(const std::vector<SRectEdges>& rects, const QRectF& area, std::vector<SBox>& boxes)
{
    for (const SRectEdges& n : rects) {
        const SBox box{std::max(n.left, area.left()), std::max(n.top, area.top()),
                       std::min(n.right, area.right()), std::min(n.bottom, area.bottom())};
        // Not a number fails these tests too and is left out.
        if (box.l < box.r && box.t < box.b) {
            boxes.push_back(box);
        }
    }
}

// Bands between consecutive horizontal edges (vertical ones when the rectangles are taller
// than wide on the whole, so that bands stay few): in each band what `keep` covers less what
// `cut` covers, and a band like the one above extends its rectangles. With no keep list the
// union of the cuts is answered.
std::optional<std::vector<SRectEdges>> Sweep(const std::vector<SRectEdges>* keepRects,
                                             const std::vector<SRectEdges>& cutRects,
                                             const QRectF& within)
{
    const QRectF area = within.normalized();
    std::vector<SBox> keep;
    std::vector<SBox> cut;
    if (keepRects != nullptr) {
        ClipTo(*keepRects, area, keep);
    }
    ClipTo(cutRects, area, cut);
    std::vector<SRectEdges> answer;
    const bool unionOnly = keepRects == nullptr;
    if (unionOnly ? cut.empty() : keep.empty()) {
        return answer;
    }
    double across = 0;
    double along = 0;
    for (const SBox& box : cut) {
        across += box.r - box.l;
        along += box.b - box.t;
    }
    const bool transposed = along > across;
    if (transposed) {
        for (SBox& box : keep) box = {box.t, box.l, box.b, box.r};
        for (SBox& box : cut) box = {box.t, box.l, box.b, box.r};
    }
    std::vector<double> ys;
    ys.reserve((keep.size() + cut.size()) * 2);
    for (const std::vector<SBox>* list : {&keep, &cut}) {
        for (const SBox& box : *list) {
            ys.push_back(box.t);
            ys.push_back(box.b);
        }
    }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    const auto byTop = [](const SBox& a, const SBox& b) { return a.t < b.t; };
    std::sort(keep.begin(), keep.end(), byTop);
    std::sort(cut.begin(), cut.end(), byTop);
    const size_t budget = kWorkBudgetBase + kWorkBudgetPerRect * (keep.size() + cut.size());
    size_t work = 0;
    size_t nextKeep = 0;
    size_t nextCut = 0;
    std::vector<const SBox*> keepActive;
    std::vector<const SBox*> cutActive;
    CSpans keepSpans;
    CSpans cutSpans;
    CSpans spans;
    std::vector<SBox> open;  // the previous band's rectangles, still growing downward
    std::vector<SBox> out;
    const auto ended = [](double top) { return [top](const SBox* a) { return a->b <= top; }; };
    for (size_t j = 0; j + 1 < ys.size(); ++j) {
        const double top = ys[j];
        const double bottom = ys[j + 1];
        keepActive.erase(std::remove_if(keepActive.begin(), keepActive.end(), ended(top)),
                         keepActive.end());
        cutActive.erase(std::remove_if(cutActive.begin(), cutActive.end(), ended(top)),
                        cutActive.end());
        while (nextKeep < keep.size() && keep[nextKeep].t <= top) {
            keepActive.push_back(&keep[nextKeep++]);
        }
        while (nextCut < cut.size() && cut[nextCut].t <= top) {
            cutActive.push_back(&cut[nextCut++]);
        }
        work += keepActive.size() + cutActive.size() + 1;
        if (work > budget) {
            return std::nullopt;
        }
        MergedSpans(cutActive, cutSpans);
        if (unionOnly) {
            spans.swap(cutSpans);
        } else {
            MergedSpans(keepActive, keepSpans);
            SubtractSpans(keepSpans, cutSpans, spans);
        }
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
        answer.push_back(transposed ? SRectEdges{p.t, p.l, p.b, p.r}
                                    : SRectEdges{p.l, p.t, p.r, p.b});
    }
    return answer;
}

}  // namespace

std::optional<std::vector<SRectEdges>> DisjointRectUnion(const std::vector<SRectEdges>& rects,
                                                         const QRectF& within)
{
    return Sweep(nullptr, rects, within);
}

std::optional<std::vector<SRectEdges>> DisjointRectDifference(
    const std::vector<SRectEdges>& keep, const std::vector<SRectEdges>& cut,
    const QRectF& within)
{
    return Sweep(&keep, cut, within);
}

}  // namespace qvplatform
