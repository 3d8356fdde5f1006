#pragma once

#include "core/CDataFactory.h"
#include "undo/XAction.h"

namespace ywx {

// A data object held by a factory: the layer under every entity. It gives the object the
// protocol by which an action walks it: references, properties, the end mark, children.
class CDataHolded : public CDataUnknown {
public:
    void AcceptAction(XAction& action) override;

    // Each hook hands part of the object to the action. An override that adds to a hook calls
    // the inherited hook at its end, so that base-class data follows the subclass's own.
    virtual void WriteReferences(XAction& /*action*/) {}
    virtual void WriteProperties(XAction& /*action*/) {}
    virtual void WriteChildren(XAction& /*action*/) {}

    // The object of (type, id) found in the project that owns this object's factory, as T.
    // It hides the lookup among the object's own children, which the free FindObjectTyped
    // (owner, type, id, out) answers.
    template <class T>
    bool FindObjectTyped(int32_t typeCode, int32_t id, XPtr<T>& out)
    {
        out.ResetObjectPtr();
        CDataFactory* factory = GetDataFactory();
        CDataUnknown* project = factory ? factory->GetRootObject() : nullptr;
        return project && project->FindObjectTyped(typeCode, id, out);
    }

protected:
    CDataHolded(CDataUnknown* owner, int32_t id) : CDataUnknown(owner, id) {}
    ~CDataHolded() override = default;
};

}  // namespace ywx
