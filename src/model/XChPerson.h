#pragma once

#include <cstdint>

#include "core/XIterator.h"
#include "core/XObj.h"
#include "core/XPtr.h"

namespace ywx {

class CDataUnknown;
class XChFieldVal;
class XChScenario;
class XChStagingAreaItem;

// A person: one row of people data shown by records and staging-area items.
class XChPerson : public virtual XObj {
public:
    virtual int64_t GetStorageKey() = 0;
    virtual int32_t GetId() = 0;
    virtual bool GetScenario(XPtr<XChScenario>& out) = 0;
    virtual bool GetRecords(XPtr<XIterator>& out) = 0;
    virtual void GetFieldValues(XPtr<XIterator>& out) = 0;
    virtual bool FindFieldValue(int32_t fieldId, XPtr<XChFieldVal>& out) = 0;
    virtual bool GetLinkSources(XPtr<XIterator>& out) = 0;
    virtual bool GetLinkTarget(XPtr<XChPerson>& out) = 0;
    // Whether no chart of the given chart's hierarchy shows the person; with no chart, whether
    // nothing shows it.
    virtual bool IsAbsentFrom(CDataUnknown* chart) = 0;
    virtual bool IsInStagingArea(CDataUnknown* chart) = 0;
    // The person's staging-area item in the chart's hierarchy; false and an empty out pointer
    // for none, for no chart and for a chart of another scenario.
    virtual bool FindStagingAreaItem(CDataUnknown* chart, XPtr<XChStagingAreaItem>& out) = 0;
    // True when every value of the person is empty.
    virtual bool IsEmptyPerson() { return false; }

protected:
    ~XChPerson() override = default;
};

}  // namespace ywx
