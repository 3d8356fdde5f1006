#pragma once

#include <cstdint>

#include "core/XPtr.h"

namespace ywx {

class CDataUnknown;
class XObj;

// While one lives on a thread, the branch spacing reads that thread makes take the design item
// that gives a chart's group distance from the last read of the same chart in the same model
// state, instead of looking it up through the chart's sub-chart design again: a layout reads
// the spacing of every box, and all of them find the same item.
class CSpacingReadPass {
public:
    CSpacingReadPass();
    ~CSpacingReadPass();
    CSpacingReadPass(const CSpacingReadPass&) = delete;
    CSpacingReadPass& operator=(const CSpacingReadPass&) = delete;

    // The pass open on this thread; null outside one.
    static CSpacingReadPass* Current();

    // The item kept for the chart in this model state, in `design` (null when the chart has
    // none); false when nothing is kept for them.
    bool Find(const CDataUnknown* chart, uint64_t stamp, CDataUnknown*& design) const;
    // Keeps the item found for the chart in this model state; the pass holds it counted.
    void Keep(const CDataUnknown* chart, uint64_t stamp, CDataUnknown* design,
              const XPtr<XObj>& hold);

private:
    CSpacingReadPass* m_previous;
    const CDataUnknown* m_chart = nullptr;
    uint64_t m_stamp = 0;
    CDataUnknown* m_design = nullptr;
    XPtr<XObj> m_hold;
    bool m_kept = false;
};

}  // namespace ywx
