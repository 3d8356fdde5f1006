#pragma once

// What the shared format records have in common: finding the style property a variant refers
// to, the version word of the format written, the marked mask they set, and the hashes by which
// the value cache finds an equal record without comparing every record.

#include <QString>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/XVariant.h"
#include "styles/XPropT.h"
#include "undo/XAction.h"

namespace ywx {

// The id of a cache's default record of a type.
constexpr int32_t kDefaultRecordId = 0;

// Version words of the formats a record may be written for; compared as integers.
enum EFormatVersion : int32_t {
    kFormatVersion6 = 0x000600F2,
    kFormatVersion7 = 0x000700F2,
    kFormatVersion71 = 0x000710F2,
    kFormatVersion8 = 0x000800F2,
    kFormatVersion82 = 0x000820F2,
    kFormatVersion9 = 0x000900F2,
    kFormatVersion10 = 0x000A00F2,
    kFormatVersionCurrent = 0x000B00F2,
};

// The version word of the format an action writes; the current one when it names none.
inline int32_t WrittenFormatVersion(XAction& action)
{
    const int32_t* version = action.GetFormatVersion();
    return version ? *version : kFormatVersionCurrent;
}

// The property over the record class T that a variant refers to, or null.
template <class T>
XPropT<T>* StylePropertyOf(const XVariant& value)
{
    XObj* object = value.Kind() == kVarObject ? value.GetObject() : nullptr;
    XProperty* property = object ? object->AsProperty() : nullptr;
    return PropertyOver<T>(property);
}

// The property of one kind over T (CPropT<T, Kind>) that a property refers to, or null. The kind
// is compared first: readers try one kind after another, and a cast that fails costs far more
// than one that succeeds.
template <class T, int Kind>
XPropT<T>* KindPropertyOf(XProperty* property)
{
    if (!property || property->GetPropId() != Kind) {
        return nullptr;
    }
    return PropertyOver<T>(property);
}

// The same for the property a variant refers to.
template <class T, int Kind>
XPropT<T>* KindPropertyOf(const XVariant& value)
{
    XObj* object = value.Kind() == kVarObject ? value.GetObject() : nullptr;
    return KindPropertyOf<T, Kind>(object ? object->AsProperty() : nullptr);
}

// Replaces a property's marked mask.
inline void SetMarkedMask(XProperty& property, uint32_t marked)
{
    property.ClearFieldMask(~0u);
    property.OrFieldMask(marked);
}

// One stored value of type T; the reader's buffer need not be aligned.
template <class T>
T LoadValue(const void* value)
{
    T result;
    std::memcpy(&result, value, sizeof result);
    return result;
}

// The first count elements of a stored array into a buffer of N; false when the stored array
// is missing or shorter than wanted.
template <class T, size_t N>
bool LoadArray(T (&out)[N], const void* value, int32_t count, size_t wanted = N)
{
    if (!value || count < 0 || static_cast<size_t>(count) < wanted || wanted > N) {
        return false;
    }
    std::memcpy(out, value, wanted * sizeof(T));
    return true;
}

// Sign-extends the low byte of a word.
inline int32_t LowByteSigned(int32_t value)
{
    return static_cast<int8_t>(static_cast<uint8_t>(value & 0xFF));
}

// Accumulates the hash of a value. Doubles that the records compare with a tolerance are
// hashed on a grid far coarser than the tolerance, so values that went through single precision
// still land in the same bucket (except in the rare case where they straddle a grid line, which
// only costs a second record).
// Values read from a file may be NaN or infinite; a record must still equal the value it was
// made from, so NaN equals NaN and a value itself before the usual tolerance.
inline bool SameStoredValue(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b)) || IsNearlyEqual(a, b);
}

class CValueHash {
public:
    CValueHash& Add(uint64_t value)
    {
        // splitmix64 step over the running state.
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull ^ value);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        m_state = z ^ (z >> 31);
        return *this;
    }
    CValueHash& AddInt(int64_t value) { return Add(static_cast<uint64_t>(value)); }
    static constexpr uint64_t kNanKey = 0x7FF8000000000000ull;
    CValueHash& AddLength(double value)
    {
        constexpr double kGrid = 4096.0;
        constexpr double kLimit = 1e12;
        if (std::isnan(value)) {
            return Add(kNanKey);  // every NaN is one value, whatever its bits
        }
        if (!std::isfinite(value) || std::fabs(value) > kLimit) {
            uint64_t bits = 0;
            std::memcpy(&bits, &value, sizeof bits);
            return Add(bits);
        }
        return AddInt(static_cast<int64_t>(std::floor(value * kGrid + 0.5)));
    }
    CValueHash& AddBytes(const void* data, size_t size)
    {
        // FNV-1a over the bytes, folded into the state.
        uint64_t h = 0xCBF29CE484222325ull;
        const auto* p = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i) {
            h = (h ^ p[i]) * 0x100000001B3ull;
        }
        Add(size);
        return Add(h);
    }
    CValueHash& AddText(const QString& text)
    {
        return AddBytes(text.utf16(), static_cast<size_t>(text.size()) * sizeof(char16_t));
    }
    uint64_t Value() const { return m_state; }

private:
    uint64_t m_state = 0;
};

}  // namespace ywx
