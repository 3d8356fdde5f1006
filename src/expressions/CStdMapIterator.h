#pragma once

#include <map>

#include "core/XIterator.h"
#include "core/XPtr.h"

namespace ywx {

// An iterator over objects with a use count each, as the reference walks of expressions collect
// them. It holds a reference to every key.
class CStdMapIterator final : public CObj, public XIterator {
public:
    // Counts one more use of the object; a null object is never stored.
    void Add(XObj* object);
    int GetUseCount(XObj* object) const;

    bool Next(XPtr<XObj>& out) override;
    bool Reset() override;
    int GetCount() override { return static_cast<int>(m_uses.size()); }

private:
    struct CEntry {
        XPtr<XObj> object;
        int count = 0;
    };
    std::map<XObj*, CEntry> m_uses;
    std::map<XObj*, CEntry>::const_iterator m_pos = m_uses.end();
};

}  // namespace ywx
