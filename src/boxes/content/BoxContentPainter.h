#pragma once

// Drawing a box's arranged content: every element at its place, clipped where the box's width
// was capped, then the borders of bordered cells, the parts along the box edge drawn as pieces
// of the box outline.

#include "boxes/style/BoxBodyPainter.h"
#include "util/CDRect.h"

namespace qvplatform {
class CGraphics;
}

namespace ywx {

class CBoxStyle;
class CQVBox;
class CQVBoxElement;
class IContentArranger;
struct ChartDrawContext;

// Side order of cell borders.
enum ECellSide : int {
    kCellLeft = 0,
    kCellTop = 1,
    kCellRight = 2,
    kCellBottom = 3,
};

// The four side styles of one element's cell, as its item gives them.
struct SCellSides {
    CBoxStyle styles[4]{CBoxStyle(0), CBoxStyle(0), CBoxStyle(0), CBoxStyle(0)};
    // Null for a side that has no border or that went into the extended borders.
    const CBoxStyle* sides[4] = {nullptr, nullptr, nullptr, nullptr};
};

// Draws the elements of the box's active arrangement and, where the grid needs them, its cell
// borders. Nothing without an arrangement.
void DrawContents(qvplatform::CGraphics& g, ChartDrawContext* context, CQVBox& box);
// The box arranger's grid: cell borders inside the frame, between the two label strips.
void DrawGridAndBorders(qvplatform::CGraphics& g, ChartDrawContext* context, CQVBox& box);
void DrawCellBorders(qvplatform::CGraphics& g, ChartDrawContext* context, CQVBox& box,
                     const CDRect& content);
// The border rectangle of a bordered grid label, whether it reaches the box edge, and the sides
// that become pieces of the box outline (merged with an equal one already in the list). False
// for any other element.
bool GetCellBorderRect(const CQVBox& box, const CQVBoxElement& element,
                       const IContentArranger& arranger, const CDRect& content, SCellSides& sides,
                       CDRect& out, bool& atEdge, CExtBorderList& extended);

}  // namespace ywx
