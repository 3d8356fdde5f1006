#pragma once

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <tuple>
#include <type_traits>

#include "styles/CStyle.h"

namespace ywx {

// Equality of one field value inside the record comparisons: integers, colours and flags bit for
// bit, doubles with the tolerance. Value types with their own rule add an overload in their
// namespace (found by argument-dependent lookup).
template <class V>
bool StyleValueEqual(const V& a, const V& b)
{
    if constexpr (std::is_array_v<V>) {
        return std::equal(std::begin(a), std::end(a), std::begin(b));
    } else {
        return a == b;
    }
}
inline bool StyleValueEqual(double a, double b)
{
    return IsNearlyEqual(a, b);
}

// One field of record class R: its mask bit and the member. Several members may share a bit.
template <class R, class V>
struct CStyleField {
    uint32_t bit;
    V R::*member;
};

// Spelled out because not every compiler deduces aggregate templates by itself.
template <class R, class V>
CStyleField(uint32_t, V R::*) -> CStyleField<R, V>;

// The masked fields of a record class, from which the common value operations are made. Fields
// with special rules may be left out and handled by the record itself.
template <class R, class... V>
class CStyleFieldList {
public:
    constexpr explicit CStyleFieldList(CStyleField<R, V>... fields) : m_fields(fields...) {}

    // Copies the fields whose bit is in bits.
    void Copy(R& dst, const R& src, uint32_t bits) const
    {
        std::apply([&](const auto&... f) { (CopyOne(f, dst, src, bits), ...); }, m_fields);
    }

    // The bits, among bits, of the fields whose values differ.
    uint32_t Differing(const R& a, const R& b, uint32_t bits) const
    {
        uint32_t result = 0;
        std::apply(
            [&](const auto&... f) {
                ((result |=
                  (bits & f.bit) != 0 && !StyleValueEqual(a.*f.member, b.*f.member) ? f.bit : 0u),
                 ...);
            },
            m_fields);
        return result;
    }

private:
    template <class F>
    static void CopyOne(const F& f, R& dst, const R& src, uint32_t bits)
    {
        if ((bits & f.bit) == 0) {
            return;
        }
        auto& to = dst.*f.member;
        const auto& from = src.*f.member;
        if constexpr (std::is_array_v<std::remove_reference_t<decltype(to)>>) {
            std::copy(std::begin(from), std::end(from), std::begin(to));
        } else {
            to = from;
        }
    }

    std::tuple<CStyleField<R, V>...> m_fields;
};

// The common value operations over a record's field list. The record class has a public
// `mask` and a `kAllFieldsMask`.
namespace StyleOps {

// Copies every field, set or not; the mask is limited to the record's fields.
template <class R>
void CopyFrom(R& self, const R& src)
{
    if (&self == &src) {
        self.mask &= R::kAllFieldsMask;
        return;
    }
    self = src;
    self.mask = src.mask & R::kAllFieldsMask;
}

// Takes the fields that src has and self lacks; never overwrites a field self has.
template <class R, class List>
void FillFrom(R& self, const R& src, const List& fields)
{
    const uint32_t add = src.mask & ~self.mask;
    fields.Copy(self, src, add);
    self.mask |= add & R::kAllFieldsMask;
}

// Keeps the fields that both have with equal values.
template <class R, class List>
void IntersectWith(R& self, const R& src, const List& fields)
{
    self.mask &= src.mask & R::kAllFieldsMask;
    self.mask &= ~fields.Differing(self, src, self.mask);
}

// Equal masks and equal values in every set field.
template <class R, class List>
bool IsEqual(const R& self, const R& src, const List& fields)
{
    return self.mask == src.mask && fields.Differing(self, src, self.mask) == 0;
}

}  // namespace StyleOps

}  // namespace ywx
