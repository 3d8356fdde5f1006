#pragma once

#include <cstdint>

#include "core/XIterator.h"
#include "core/XObj.h"
#include "core/XPtr.h"
#include "model/XChHierarchy.h"
#include "model/XChPerson.h"
#include "model/XChart.h"

class QString;

namespace ywx {

class CDataUnknown;

// A scenario: one set of charts, hierarchies and records of the project. The operations answer
// nothing in a scenario that holds nothing.
class XChScenario : public virtual XObj {
public:
    virtual void GetHierarchies(XPtr<XIterator>& out) { out = XPtr<XIterator>(new CFakeIterator); }
    virtual bool FindHierarchy(int32_t /*id*/, XPtr<XChHierarchy>& out)
    {
        out.ResetObjectPtr();
        return false;
    }
    virtual int32_t CreateHierarchy(XPtr<XChHierarchy>& out)
    {
        out.ResetObjectPtr();
        return -1;
    }
    virtual void GetCharts(XPtr<XIterator>& out) { out = XPtr<XIterator>(new CFakeIterator); }
    virtual void GetPersons(XPtr<XIterator>& out) { out = XPtr<XIterator>(new CFakeIterator); }
    virtual bool FindPerson(int32_t /*id*/, XPtr<XChPerson>& out)
    {
        out.ResetObjectPtr();
        return false;
    }
    virtual int32_t CreatePerson(XPtr<XChPerson>& out)
    {
        out.ResetObjectPtr();
        return -1;
    }
    // Builds a chart of the scenario from a source (none: an empty chart of a new hierarchy),
    // taking its look from the chart of an anchor position; false and an empty out pointer when
    // no chart was made.
    virtual bool CreateChart(XPtr<XChart>& out, CDataUnknown* /*source*/, CDataUnknown* /*anchor*/,
                             const QString& /*title*/, bool /*flag*/)
    {
        out.ResetObjectPtr();
        return false;
    }

protected:
    ~XChScenario() override = default;
};

}  // namespace ywx
