#include "scene/CQVSelection.h"

#include "scene/CQVElement.h"

namespace ywx {

bool CQVSelection::Add(CQVElement* element)
{
    if (element == nullptr || !element->IsSelectable() || !m_elements.insert(element).second) {
        return false;
    }
    element->SetSelected(true);
    return true;
}

bool CQVSelection::Remove(CQVElement* element)
{
    if (element == nullptr || m_elements.erase(element) == 0) {
        return false;
    }
    element->SetSelected(false);
    return true;
}

}  // namespace ywx
