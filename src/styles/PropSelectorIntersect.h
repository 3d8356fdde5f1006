#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "core/XObj.h"
#include "styles/IXPropSelector.h"

namespace ywxPropSelector {

// The plain selector: a fixed list of kinds, for example the kinds that another object carries.
class CIntersect : public ywx::CObj, public ywx::IXPropSelector {
public:
    explicit CIntersect(std::vector<int32_t> kinds) : m_kinds(std::move(kinds)) {}

    int GetPropIds(const int32_t** out) const override;

private:
    std::vector<int32_t> m_kinds;
};

}  // namespace ywxPropSelector
