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

protected:
    ~XChHierarchy() override = default;
};

}  // namespace ywx
