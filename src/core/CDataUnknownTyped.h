#pragma once

#include "core/CDataFactory.h"

namespace ywx {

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
