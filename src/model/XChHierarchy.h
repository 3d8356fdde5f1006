#pragma once

#include <cstdint>

#include "model/XChRecord.h"

namespace ywx {

// One reporting structure of a scenario; its downs are the top records.
class XChHierarchy : public XChBackBone {
public:
    virtual int64_t GetStorageKey() = 0;
    virtual int32_t GetId() = 0;
    virtual int32_t GetScenario(XPtr<XChScenario>& out) = 0;
    virtual void GetCharts(XPtr<XIterator>& out) = 0;
    virtual void GetRecords(XPtr<XIterator>& out) = 0;
    virtual bool FindRecord(int32_t id, XPtr<XChRecord>& out) = 0;
    virtual bool GetRecordPositions(int32_t recordId, XPtr<XIterator>& out) = 0;
    virtual bool HasNoRecords() = 0;

    // Declared ahead for the chart; implemented by its owner.
    // Makes an auxiliary line with the id (-1: the next free one) in every chart of the
    // hierarchy, inside one undoable doing; answers the id, -1 when none was made.
    virtual int32_t CreateAuxLine(int32_t /*id*/) { return -1; }

protected:
    ~XChHierarchy() override = default;
};

}  // namespace ywx
