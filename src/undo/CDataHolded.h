#pragma once

#include "core/CDataFactory.h"
#include "styles/XPropT.h"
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

    // The object's style of a kind as a record of class T. The record's field mask names the
    // fields asked for; false, with the record's mask 0, when the object has no such style.
    template <class T>
    bool GetRecordStyle(T& record, int32_t kind, uint8_t flag)
    {
        XPtr<XProperty> property;
        auto* typed =
            CreateProperty(&property, kind) ? dynamic_cast<XPropT<T>*>(property.Get()) : nullptr;
        if (!typed) {
            record.mask = 0;
            return false;
        }
        typed->SetMask(record.mask);
        if (!GetStyle(*property, flag)) {
            record.mask = 0;
            return false;
        }
        record.CopyFrom(typed->GetRecord());
        return true;
    }

protected:
    CDataHolded(CDataUnknown* owner, int32_t id) : CDataUnknown(owner, id) {}
    ~CDataHolded() override = default;
};

}  // namespace ywx
