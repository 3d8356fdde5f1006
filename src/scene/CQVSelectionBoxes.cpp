#include "scene/CQVSelection.h"

namespace ywx {

std::vector<CQVElement*> CQVSelection::InnerBoxesOf(CQVElement* /*element*/)
{
    return {};
}

}  // namespace ywx
