#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace ywxl6 {
class ILSItem;
}

namespace ywx {

// While it lives, the box elements the calling thread makes and deletes note the references
// they take on their items and give back in a table of the thread's, and the table's sums go
// to the items when it ends. Threads that arrange boxes side by side make an element for every
// item of every box, and the boxes share one design: each count taken and dropped on the
// shared items makes the threads fight over their cache lines.
// Open one only while the items cannot go: where nothing changes the designs, which hold them,
// until it ends (a layout's measuring). A reference given back is only ever kept longer.
class CItemCountBatch {
public:
    CItemCountBatch();
    ~CItemCountBatch();
    CItemCountBatch(const CItemCountBatch&) = delete;
    CItemCountBatch& operator=(const CItemCountBatch&) = delete;

    // A reference to an element's item taken and given back: in the thread's table while one
    // is open, on the item otherwise.
    static void Take(ywxl6::ILSItem* item);
    static void GiveBack(ywxl6::ILSItem* item);

    // Items a table notes at most; others are counted on the item.
    static constexpr std::size_t kMostItems = 64;

private:
    // Whether this one opened the thread's table.
    bool m_owns = false;
};

}  // namespace ywx
