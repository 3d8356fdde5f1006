/*
 * Lets tests check as text which properties are written to an object, in what order and with what
 * values. CLoggedObject adds one line to the log for each write, and DescribeValue turns the
 * untyped value into words by the form its property id implies. The log belongs to the test and
 * must outlive the objects that write to it.
 */
#pragma once

#include <QString>
#include <cstring>
#include <string>

#include "core/DataFixture.h"
#include "core/StructureValues.h"
#include "undo/CDataHolded.h"
#include "undo/ChangeRecordFormat.h"

namespace qvtest {

using namespace ywx;

// A property id whose values the tests read as start values (an XVariant).
constexpr int32_t kStartValueProperty = 0x7A;

// Describes a value handed to set-property-by-id, by the form its property id gives it.
inline std::string DescribeValue(int32_t id, const void* value, int32_t extra)
{
    // For these ids the pointer is the object itself and not the address of a value. They are
    // handled before the null check, so a null object is left to Describe.
    if (id == kStructureLinkObject || id == kStructureOwner || id == kStructureLink) {
        return Describe(static_cast<CDataUnknown*>(const_cast<void*>(value)));
    }
    if (id == kStructureAfter || id == kStructureBefore) {
        // The pair is read without a null check, so these ids need a real pair; the start value
        // below needs a real variant in the same way.
        const auto* pair = static_cast<const SObjectPair*>(value);
        return "(" + Describe(pair->object) + "," + Describe(pair->reference) + ")";
    }
    if (id == kStartValueProperty) {
        const auto* variant = static_cast<const XVariant*>(value);
        return "variant " + std::to_string(variant->Kind());
    }
    if (!value) {
        return "null";
    }
    switch (ValueKindOf(id)) {
        case kValueShorts:
            // For text, extra is the number of 16-bit units to read; -1 makes Qt read up to the
            // terminating zero.
            return QString::fromUtf16(static_cast<const char16_t*>(value), extra).toStdString();
        case kValueLong:
        case kValueLongs:
        case kValueObjectId:
            // For a list of longs just the first element is shown.
            return std::to_string(*static_cast<const int32_t*>(value));
        case kValueDouble:
            return std::to_string(*static_cast<const double*>(value));
        default:
            return std::to_string(*static_cast<const uint8_t*>(value));
    }
}

// A held data object of any type code that logs every property set on it.
class CLoggedObject final : public CDataHolded {
public:
    CLoggedObject(CDataUnknown* owner, int32_t id, int32_t typeCode, EventLog* log)
        : CDataHolded(owner, id), m_typeCode(typeCode), m_log(log)
    {
    }

    int32_t GetTypeCode() override { return m_typeCode; }
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override { out.clear(); }
    bool AttachChild(CDataUnknown*) override { return true; }
    int32_t SetPropertyById(int32_t id, const void* value, int32_t extra) override
    {
        // Setting property 12 to the long 5 with extra 0 logs the object's description followed by
        // " set 12 5 0".
        m_log->push_back(Describe(this) + " set " + std::to_string(id) + " " +
                         DescribeValue(id, value, extra) + " " + std::to_string(extra));
        return 0;
    }

private:
    int32_t m_typeCode;
    // Not owned.
    EventLog* m_log;
};

inline XPtr<CLoggedObject> MakeLogged(CDataUnknown* owner, int32_t id, int32_t typeCode,
                                      EventLog* log)
{
    return XPtr<CLoggedObject>(new CLoggedObject(owner, id, typeCode, log));
}

}  // namespace qvtest
