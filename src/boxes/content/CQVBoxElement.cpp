/*
 * Holds one counted reference to an item for each element's lifetime, and allocates rarely needed
 * values, such as border line widths, only on first use.
 */
#include "boxes/content/CQVBoxElement.h"

#include <algorithm>
#include <iterator>

#include "boxes/content/CItemCountBatch.h"
#include "styles/ILSItem.h"

namespace ywx {

CQVBoxElement::CQVBoxElement(IContentBox* box, ywxl6::ILSItem* item, IContentArranger* arranger)
    : CQVElement(SInBox{}, box), m_arranger(arranger)
{
    // Counted through the thread's batch while one is open: see CItemCountBatch.
    CItemCountBatch::Take(item);
    // Take has already counted this reference, so a counting assignment would leave one too many.
    m_item.AssignNoAddRef(item);
}

CQVBoxElement::~CQVBoxElement()
{
    // Detach empties m_item, so its own destructor does not release the reference again.
    CItemCountBatch::GiveBack(m_item.Detach());
}

CQVBoxElement::SRareState& CQVBoxElement::TakeRareState()
{
    if (!m_rare) {
        m_rare = std::make_unique<SRareState>();
    }
    return *m_rare;
}

void CQVBoxElement::SetLineWidth(ELineSide side, float width)
{
    // No line needs no room kept for it.
    if (width == 0 && !m_rare) {
        return;
    }
    // Once the state exists a zero is stored too, replacing any earlier width.
    TakeRareState().lineWidths[side] = width;
}

void CQVBoxElement::ClearLineWidths()
{
    // Only the widths are zeroed: the state also holds the caption size, text origin and found
    // range.
    if (m_rare) {
        std::fill(std::begin(m_rare->lineWidths), std::end(m_rare->lineWidths), 0.0f);
    }
}

CDPoint& CQVBoxElement::Measure(CDPoint& out, bool& wraps, double /*width*/,
                                IElementLayoutContext* /*context*/)
{
    out = CDPoint();
    wraps = false;
    return out;
}

void DeleteElements(CQVBoxElementList& list)
{
    for (CQVBoxElement* element : list) {
        delete element;
    }
    list.RemoveAll();
}

}  // namespace ywx
