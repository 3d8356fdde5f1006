#pragma once

// Small value types and field-list helpers shared by the style records: pairs and rectangles of
// doubles compared with the tolerance, fixed-size texts as files store them, and parts of a flag
// word that belong to different mask bits.

#include <QString>
#include <QStringView>
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "styles/CStyle.h"

namespace ywx {

// Two doubles (a point, a size or a range), in inches where they are lengths.
struct CPairD {
    double first = 0;
    double second = 0;
};

inline bool StyleValueEqual(const CPairD& a, const CPairD& b)
{
    return IsNearlyEqual(a.first, b.first) && IsNearlyEqual(a.second, b.second);
}

// Four doubles: left, top, right and bottom, in inches.
struct CQuadD {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

inline bool StyleValueEqual(const CQuadD& a, const CQuadD& b)
{
    return IsNearlyEqual(a.left, b.left) && IsNearlyEqual(a.top, b.top) &&
           IsNearlyEqual(a.right, b.right) && IsNearlyEqual(a.bottom, b.bottom);
}

// The text of a fixed character buffer up to its terminator (the whole buffer when it has none,
// as a damaged file may leave it).
template <size_t N>
QString FixedText(const char16_t (&buffer)[N])
{
    const char16_t* end = std::find(buffer, buffer + N, u'\0');
    return QString::fromUtf16(buffer, static_cast<qsizetype>(end - buffer));
}

// Stores a text in a fixed character buffer, cut so that it stays terminated; the rest of the
// buffer is cleared.
template <size_t N>
void SetFixedText(char16_t (&buffer)[N], QStringView text)
{
    std::fill(buffer, buffer + N, u'\0');
    const size_t n = std::min(static_cast<size_t>(text.size()), N - 1);
    std::copy_n(text.utf16(), n, buffer);
}

// Bits of a record's word member that one mask bit owns.
template <class R, class W>
struct CStyleWordPart {
    uint32_t bit;
    W R::*word;
    W parts;
};

// The parts of words that a record splits over its mask bits, with the Copy and Differing of a
// field list (StyleFields.h), so that the common operations work over them.
template <class R, class W, size_t N>
class CStyleWordParts {
public:
    constexpr explicit CStyleWordParts(const CStyleWordPart<R, W> (&parts)[N])
    {
        std::copy(parts, parts + N, m_parts);
    }

    // Replaces the parts whose bit is in bits with the source's.
    void Copy(R& dst, const R& src, uint32_t bits) const
    {
        for (const auto& p : m_parts) {
            if ((bits & p.bit) != 0) {
                dst.*p.word = static_cast<W>((dst.*p.word & ~p.parts) | (src.*p.word & p.parts));
            }
        }
    }

    // The bits, among bits, of the parts that differ.
    uint32_t Differing(const R& a, const R& b, uint32_t bits) const
    {
        uint32_t result = 0;
        for (const auto& p : m_parts) {
            if ((bits & p.bit) != 0 && ((a.*p.word ^ b.*p.word) & p.parts) != 0) {
                result |= p.bit;
            }
        }
        return result;
    }

private:
    CStyleWordPart<R, W> m_parts[N]{};
};

// Two field lists used as one.
template <class A, class B>
class CStyleFieldsJoin {
public:
    constexpr CStyleFieldsJoin(const A& a, const B& b) : m_a(a), m_b(b) {}

    template <class R>
    void Copy(R& dst, const R& src, uint32_t bits) const
    {
        m_a.Copy(dst, src, bits);
        m_b.Copy(dst, src, bits);
    }

    template <class R>
    uint32_t Differing(const R& a, const R& b, uint32_t bits) const
    {
        return m_a.Differing(a, b, bits) | m_b.Differing(a, b, bits);
    }

private:
    const A& m_a;
    const B& m_b;
};

}  // namespace ywx
