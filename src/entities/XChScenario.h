#pragma once

#include <cstdint>

#include "core/XIterator.h"
#include "core/XObj.h"
#include "core/XPtr.h"
#include "model/XChHierarchy.h"
#include "model/XChPerson.h"

namespace ywx {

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

protected:
    ~XChScenario() override = default;
};

}  // namespace ywx
