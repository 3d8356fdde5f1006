#pragma once

#include <cstdint>
#include <cstring>
#include <optional>

#include "core/CDataCached.h"
#include "core/CDataUnknown.h"
#include "core/XVariant.h"
#include "styles/XPropT.h"

namespace ywx {

class XStyleDefaultsSource;

// A value handed to a property setter, which may stand anywhere in a reader's buffer.
template <class T>
T LoadPropertyValue(const void* value)
{
    T out{};
    std::memcpy(&out, value, sizeof out);
    return out;
}

// Lets a cached record fill the fields of the property's mask that it holds.
inline void FillFromRecord(CDataUnknown* record, XProperty& property)
{
    if (record) {
        XVariant target = XVariant::InitObject(&property);
        record->GetName(target);
    }
}

// The object's style of a kind, read as the style getters of the older layout's interfaces read
// it: a property of the kind asks for the fields of the record's mask, the object fills it and
// the record takes the result. False with an empty mask when the object answers nothing.
template <class Record>
bool GetStyleRecord(CDataUnknown& object, int32_t kind, Record& record)
{
    XPtr<XProperty> property;
    Record* typed = CreateProperty(&property, kind) ? RecordOf<Record>(property.Get()) : nullptr;
    if (!typed) {
        record.mask = 0;
        return false;
    }
    property->SetMask(record.mask);
    if (!object.GetStyle(*property, 0)) {
        record.mask = 0;
        return false;
    }
    record = *typed;
    return true;
}

// A line style (kinds 2, 20 and 21) from the line format the node holds: the requested arrows
// are emptied, the requested pen fields come from the record, the mask becomes every requested
// field and 0xD joins the marked fields. False for a property that holds no line style.
bool GetHeldLineStyle(XProperty& property, CDataUnknown* lineFormat);

// Interns the pen fields (0xD) of a line style over the held line format and hands the new
// record's id to the node's property.
void SetHeldLineStyle(CDataUnknown& node, XProperty& property, CDataUnknown* lineFormat,
                      int32_t propertyId);

// What a new line changes of its kind's registered defaults; the arrows are always emptied.
struct SLineDefaults {
    std::optional<uint32_t> pen;
    std::optional<uint32_t> colour;
    std::optional<int32_t> direction;
};

// The registered defaults of a line style kind with the given changes, interned as a line
// format record (null when the node has no factory).
XPtr<CDataCached> InternDefaultLine(CDataUnknown& node, int32_t kind,
                                    const SLineDefaults& changes = {});

// The style defaults the node's project supplies; null outside a project.
XStyleDefaultsSource* DefaultsSourceOf(CDataUnknown& node);

// A cached record of the type by id; null when the cache holds none.
CDataCached* FindCachedRecordOf(CDataUnknown& node, int32_t typeCode, int32_t id);

}  // namespace ywx
