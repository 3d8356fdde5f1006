#pragma once

#include <cstddef>
#include <unordered_set>

namespace ywx {

class CQVElement;

// The elements selected in a chart view. This is the membership that elements consult; the
// selection's modes, marks and commands build on it.
class CQVSelection {
public:
    // Adds an element that may join a selection and marks it selected; false otherwise.
    bool Add(CQVElement* element);
    // Removes an element and clears its mark; false when it was not selected.
    bool Remove(CQVElement* element);
    bool Contains(const CQVElement* element) const
    {
        return element != nullptr && m_elements.count(element) != 0;
    }
    size_t GetCount() const { return m_elements.size(); }

private:
    std::unordered_set<const CQVElement*> m_elements;
};

}  // namespace ywx
