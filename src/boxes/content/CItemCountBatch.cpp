#include "boxes/content/CItemCountBatch.h"

#include "styles/ILSItem.h"

namespace ywx {

namespace {

// The references noted for each item, taken less given back.
struct SItemCounts {
    std::vector<std::pair<ywxl6::ILSItem*, int64_t>> counts;
    // Where the last item was found: a box's elements come in its design's order.
    std::size_t last = 0;
};

thread_local SItemCounts* t_counts = nullptr;

// Notes a change of the item's references in the table; false when the table is full.
bool Note(SItemCounts& table, ywxl6::ILSItem* item, int64_t change)
{
    auto& counts = table.counts;
    const std::size_t size = counts.size();
    for (std::size_t n = 0; n < size; ++n) {
        const std::size_t i = table.last + n < size ? table.last + n : table.last + n - size;
        if (counts[i].first == item) {
            counts[i].second += change;
            table.last = i;
            return true;
        }
    }
    if (size >= CItemCountBatch::kMostItems) {
        return false;
    }
    counts.emplace_back(item, change);
    table.last = size;
    return true;
}

}  // namespace

CItemCountBatch::CItemCountBatch()
{
    // A thread has one table: a nested batch leaves it as it is.
    if (t_counts == nullptr) {
        t_counts = new SItemCounts;
        t_counts->counts.reserve(kMostItems);
        m_owns = true;
    }
}

CItemCountBatch::~CItemCountBatch()
{
    if (!m_owns) {
        return;
    }
    SItemCounts* table = t_counts;
    t_counts = nullptr;
    // Each item's sum: while the batch was open the designs held the items, and an item whose
    // elements all went goes with its last reference, as it would have without the batch.
    for (const auto& [item, count] : table->counts) {
        XObj* object = item;
        for (int64_t n = 0; n < count; ++n) {
            object->AddRef();
        }
        for (int64_t n = count; n < 0; ++n) {
            object->Release();
        }
    }
    delete table;
}

void CItemCountBatch::Take(ywxl6::ILSItem* item)
{
    if (item == nullptr) {
        return;
    }
    if (SItemCounts* table = t_counts; table != nullptr && Note(*table, item, 1)) {
        return;
    }
    static_cast<XObj*>(item)->AddRef();
}

void CItemCountBatch::GiveBack(ywxl6::ILSItem* item)
{
    if (item == nullptr) {
        return;
    }
    if (SItemCounts* table = t_counts; table != nullptr && Note(*table, item, -1)) {
        return;
    }
    static_cast<XObj*>(item)->Release();
}

}  // namespace ywx
