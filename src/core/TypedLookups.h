#pragma once

#include <type_traits>

#include "core/CDataFactory.h"
#include "definitions/XChFieldDef.h"
#include "styles/XPropT.h"

namespace ywx {

// The project's children of a type; the out pointer always receives an iterator, empty when
// the project holds none of the type.
inline void GetObjectsOfType(CDataUnknown* project, int32_t typeCode, XPtr<XIterator>* out)
{
    if (!out) {
        return;
    }
    out->ResetObjectPtr();
    if (project) {
        project->GetObjects(typeCode, out);
    }
    if (!*out) {
        *out = XPtr<XIterator>(new CFakeIterator);
    }
}

namespace detail {
template <class I>
bool ConvertFound(CDataUnknown* found, XPtr<I>* out)
{
    XPtr<I> converted;
    if constexpr (std::is_same_v<I, XChFieldDef>) {
        XQueryFieldDef(found, &converted);
    } else if constexpr (std::is_same_v<I, CDataUnknown>) {
        XObjGetObject(found, &converted);
    } else {
        converted = XPtr<I>::Cast(static_cast<XObj*>(found));
    }
    const bool ok = static_cast<bool>(converted);
    if (out) {
        *out = std::move(converted);
    }
    return ok;
}
}  // namespace detail

// The project's child of (type, id) as interface I (field definitions through AsFieldDef).
// False, with the out pointer emptied, when there is none or it is no I.
template <class I>
bool FindObjectOfType(CDataUnknown* project, int32_t typeCode, int32_t id, XPtr<I>* out)
{
    XPtr<CDataUnknown> found;
    if (!project || !project->FindObject(typeCode, id, &found) || !found) {
        if (out) {
            out->ResetObjectPtr();
        }
        return false;
    }
    return detail::ConvertFound(found.Get(), out);
}

// Creates a child of the project as one undoable edit; -1 takes the next free id of the type.
// The new object goes to out as interface I; false when nothing was created or it is no I.
template <class I>
bool CreateTypedObject(CDataFactory* project, int32_t typeCode, XPtr<I>* out, int32_t id)
{
    if (out) {
        out->ResetObjectPtr();
    }
    if (!project) {
        return false;
    }
    CDoingScope doing(project);
    if (id == kNextFreeId) {
        id = project->PeekNextId(typeCode);
    }
    // The factory's own data object is the project.
    CDataUnknown* made = project->CreateObject(project, typeCode, id, nullptr);
    return made && detail::ConvertFound(made, out);
}

// The object's style of a kind as a record of class T. The record's field mask names the
// fields asked for; false, with the record's mask 0, when the object gives no such style.
template <class T>
bool GetTypedStyle(CDataUnknown& object, T& record, int32_t kind, uint8_t flag)
{
    XPtr<XProperty> property;
    auto* typed =
        CreateProperty(&property, kind) ? dynamic_cast<XPropT<T>*>(property.Get()) : nullptr;
    if (!typed) {
        record.mask = 0;
        return false;
    }
    typed->SetMask(record.mask);
    if (!object.GetObjectStyle(flag, *property)) {
        record.mask = 0;
        return false;
    }
    record.CopyFrom(typed->GetRecord());
    return true;
}

}  // namespace ywx
