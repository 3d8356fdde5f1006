#pragma once

#include <QRectF>
#include <optional>
#include <vector>

class QPainterPath;

namespace qvplatform {

// A rectangle by its edges, kept exactly as given (a QRectF keeps a width, and its right edge
// may come back one rounding away).
struct SRectEdges {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

// Adds the rectangle as QPainterPath::addRect does, from the same edge values.
void AddRectEdges(QPainterPath& path, const SRectEdges& rect);

// Disjoint rectangles that cover exactly the part of `within` that the union of `rects` covers.
// Every edge of the answer is an edge of `within` or of one of the rectangles, so shapes built
// from it meet the ones built from the rectangles to the last bit. Rectangles without area add
// nothing. Empty when the union does not meet `within`; nullopt when the rectangles overlap
// one another so much that the answer would grow far beyond their number (then a general
// path union is the better tool).
std::optional<std::vector<SRectEdges>> DisjointRectUnion(const std::vector<SRectEdges>& rects,
                                                         const QRectF& within);
// Disjoint rectangles that cover exactly the part of `within` that `keep` covers and `cut`
// does not; nullopt as above.
std::optional<std::vector<SRectEdges>> DisjointRectDifference(
    const std::vector<SRectEdges>& keep, const std::vector<SRectEdges>& cut,
    const QRectF& within);
// The edges of a rectangle of any orientation.
SRectEdges EdgesOf(const QRectF& rect);

}  // namespace qvplatform
