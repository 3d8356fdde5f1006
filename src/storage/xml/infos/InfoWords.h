#pragma once

#include <QStringView>
#include <cstdint>

#include <cstddef>

#include "storage/xml/infos/ChCqv.h"
#include "styles/CStyle.h"

namespace QV4_WRITE {

// A code and the word a chart document writes for it.
struct SInfoWord {
    int32_t code;
    const char16_t* word;
};

// The word of the code; the fallback for a code the table lacks.
template <size_t N>
QStringView InfoWord(const SInfoWord (&table)[N], int32_t code, const char16_t* fallback)
{
    for (const SInfoWord& row : table) {
        if (row.code == code) {
            return QStringView(row.word);
        }
    }
    return QStringView(fallback);
}

// Alignment codes of texts, pictures and branches: only the left and right bits count.
enum EInfoAlign : int32_t {
    kInfoAlignLeft = 0,
    kInfoAlignRight = 2,
    kInfoAlignMask = 6,
};

inline QStringView AlignWord(int32_t alignment)
{
    return alignment == kInfoAlignLeft    ? QStringView(u"left")
           : alignment == kInfoAlignRight ? QStringView(u"right")
                                          : QStringView(u"center");
}

// Pen style words of frames and lines.
inline constexpr SInfoWord kPenWords[] = {
    {0x12000, u"solid"},
    {0x12001, u"dashed"},
    {0x12002, u"dotted"},
};

inline bool NearlyEqual(double a, double b)
{
    return ywx::IsNearlyEqual(a, b);
}

// Whether the other record is of the kind, and then its values.
template <class Kind>
bool SameKindValues(const Kind& self, const ChCqv& other)
{
    const auto* typed = dynamic_cast<const Kind*>(&other);
    return typed != nullptr && self.SameValues(*typed);
}

}  // namespace QV4_WRITE
