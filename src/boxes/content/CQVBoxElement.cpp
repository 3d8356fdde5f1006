#include "boxes/content/CQVBoxElement.h"

#include "styles/ILSItem.h"

namespace ywx {

CQVBoxElement::CQVBoxElement(IContentBox* box, ywxl6::ILSItem* item, IContentArranger* arranger)
    : CQVElement(nullptr), m_box(box), m_arranger(arranger), m_item(item)
{
}

CQVBoxElement::~CQVBoxElement() = default;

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
