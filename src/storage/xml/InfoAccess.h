#pragma once

#include <QString>
#include <QStringView>
#include <string_view>

#include "core/ExactCast.h"
#include "core/XPtr.h"
#include "storage/xml/CInfoHolder.h"

namespace QVML {

// Typed access to the infos of a read. An entry or default of another class counts as none.

// The info of class T under the id (or the table's default, with useDefault); null when there
// is none or it is of another class. The table keeps the result alive for the whole read.
template <class T>
T* LookupInfo(const CInfoHolder& table, QStringView id, bool useDefault)
{
    return ywx::ExactCast<T>(table.Lookup(id, useDefault));
}
// The same for an id given as the document's UTF-8 bytes.
template <class T>
T* LookupInfoUtf8(const CInfoHolder& table, std::string_view id, bool useDefault)
{
    return ywx::ExactCast<T>(table.LookupUtf8(id, useDefault));
}

// Whether the object is an info of class T; with out, also an owning reference to it (null
// when it is not).
template <class T>
bool CastInfo(ywx::XObj* object, ywx::XPtr<T>* out = nullptr)
{
    T* typed = object ? dynamic_cast<T*>(object) : nullptr;
    if (out) {
        *out = ywx::XPtr<T>(typed);
    }
    return typed != nullptr;
}

// An owning reference to an info of class T, filled by CastInfo.
template <class T>
using InfoRef = ywx::XPtr<T>;

}  // namespace QVML
