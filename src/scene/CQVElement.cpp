/*
 * Resolves an element's selected state, which a passed selection decides before the flag.
 */
#include "scene/CQVElement.h"

#include "scene/CQVSelection.h"

namespace ywx {

bool CQVElement::IsSelected(const CQVSelection* selection) const
{
    return selection != nullptr ? selection->Contains(this) : m_selected;
}

}  // namespace ywx
