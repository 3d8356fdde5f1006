#pragma once

#include <cstdint>

#include "core/XObj.h"
#include "core/XPtr.h"

namespace ywx {

class XIterator;

// What a save is asked to do: the object to save (a project, chart, sub-chart or selection),
// the definitions to take along and the options. A project answers for its own saves: the
// whole project, every object of each type, no options.
class XSaveChoice : public virtual XObj {
public:
    // Given what the writer cannot keep, whether to go on.
    virtual bool ConfirmLosses(XIterator* /*problems*/) { return false; }
    virtual XObj* GetSaveObject() = 0;
    virtual int32_t GetCopyMode() = 0;
    // True with no iterator: every object of the type.
    virtual bool GetObjectsOfType(int32_t typeCode, XPtr<XIterator>* out) = 0;
    virtual bool GetExtraObjects(XPtr<XIterator>* /*out*/) { return false; }
    // The option word; false when there is none.
    virtual bool GetSaveOptions(uint32_t* /*out*/) { return false; }
    // Asked about the project that a partial save copied; false drops it.
    virtual bool AcceptCopy(XObj* /*project*/) { return true; }

protected:
    ~XSaveChoice() override = default;
};

}  // namespace ywx
