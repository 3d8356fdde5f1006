#pragma once

#include "core/CDataFactory.h"

namespace ywx {

// The owner's child of (type, id) cast to T. Entities reach their own children this way: their
// member FindObjectTyped asks the project (see CDataHolded).
template <class T>
bool FindObjectTyped(CDataUnknown* owner, int32_t typeCode, int32_t id, XPtr<T>& out)
{
    if (!owner) {
        out.ResetObjectPtr();
        return false;
    }
    return owner->CDataUnknown::FindObjectTyped(typeCode, id, out);
}

template <class T>
int32_t CDataUnknown::CreateObjectTyped(int32_t typeCode, XPtr<T>& out, int32_t id)
{
    out.ResetObjectPtr();
    CDataFactory* factory = GetDataFactory();
    if (!factory) {
        return kNextFreeId;
    }
    CDoingScope doing(factory);
    if (id == kNextFreeId) {
        id = factory->PeekNextId(typeCode);
    }
    CDataUnknown* made = factory->CreateObject(this, typeCode, id, nullptr);
    if (!made) {
        return kNextFreeId;
    }
    out = XPtr<T>::Cast(static_cast<XObj*>(made));
    return made->GetId();
}

}  // namespace ywx
