#pragma once

#include <cstdint>

#include "core/XIterator.h"
#include "core/XPtr.h"

namespace ywx {

// A box position, as the project's copy repairs use it.
class XChPosition : public virtual XObj {
public:
    // Kind of a position that only groups records.
    static constexpr int32_t kKindRecordGroup = 6;
    // Bits of the position's state word.
    static constexpr uint32_t kStateMultiRecord = 0x8;
    static constexpr uint32_t kStateSecondSide = 0x400000;
    // Sides of a position's box layout.
    static constexpr int32_t kSideFirst = 1;
    static constexpr int32_t kSideSecond = 2;

    virtual int32_t GetKindCode() { return 0; }
    virtual uint32_t GetStateWord(int32_t /*which*/) { return 0; }
    // The records of the position, its own current record among them.
    virtual void GetRecords(XPtr<XIterator>& out) { out.ResetObjectPtr(); }
    virtual bool GetCurrentRecord(XPtr<XObj>* /*out*/) { return false; }
    virtual void RebuildMultiRecordArrangement() {}
    virtual void RebuildSingleRecordArrangement() {}
    // Renews the position's box layout for a side: the layout root of its layout style is
    // copied, refreshed from the position's box style and applied again.
    virtual void RenewBoxLayout(int32_t /*side*/) {}

protected:
    ~XChPosition() override = default;
};

}  // namespace ywx
