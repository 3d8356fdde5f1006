#pragma once

#include <cstdint>

namespace ywx {

class XIterator;

// The part of the Track Changes object that accepts or rejects recorded changes: it gathers
// the given track items, sorts them and applies the code to each.
class XTrackItemProcessor {
public:
    virtual void ProcessItems(int32_t code, XIterator& items) = 0;

protected:
    ~XTrackItemProcessor() = default;
};

}  // namespace ywx
