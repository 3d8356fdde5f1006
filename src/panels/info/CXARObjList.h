#pragma once

#include <vector>

#include "core/XIterator.h"
#include "core/XPtr.h"

namespace ywx {

// A counted list of objects walked as an iterator: the Reports panel's selection and the
// report grid's reference list. Each object added is held until the list goes.
class CXARObjList final : public CObj, public XIterator {
public:
    CXARObjList() = default;

    void Add(XObj* object);
    // Takes the object out; false when it is not listed.
    bool Remove(XObj* object);
    bool Next(XPtr<XObj>& out) override;
    bool Reset() override;
    int GetCount() override { return static_cast<int>(m_list.size()); }

    const std::vector<XPtr<XObj>>& Objects() const { return m_list; }

private:
    std::vector<XPtr<XObj>> m_list;
    size_t m_pos = 0;
};

}  // namespace ywx
