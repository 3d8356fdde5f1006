#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "core/XPtr.h"
#include "styles/XPropT.h"

namespace qvtest {

// One change to a fully set record and what the value operations must make of it: the mask
// bit whose values the change touches (0: no masked value), the bits IntersectWith clears and
// whether IsEqual still holds.
template <class R>
struct CRecordCase {
    const char* name;
    std::function<void(R&)> change;
    uint32_t touched;
    uint32_t clearedByIntersect;
    bool equal;
};

// Runs a table of changes against a record in which every field is set.
template <class R>
void CheckRecordCases(const std::function<R()>& makeFull, const std::vector<CRecordCase<R>>& cases)
{
    for (const CRecordCase<R>& c : cases) {
        const R base = makeFull();
        R other = makeFull();
        c.change(other);
        EXPECT_EQ(c.equal, base.IsEqual(other)) << c.name;
        EXPECT_EQ(c.equal, other.IsEqual(base)) << c.name;
        R meet = makeFull();
        meet.IntersectWith(other);
        EXPECT_EQ(base.mask & ~c.clearedByIntersect, meet.mask) << c.name;
        if (c.touched == 0) {
            continue;
        }
        // Filling a record that lacks the touched field takes exactly the other's value.
        R filled = makeFull();
        filled.mask &= ~c.touched;
        filled.FillFrom(other);
        EXPECT_EQ(base.mask, filled.mask) << c.name;
        EXPECT_TRUE(filled.IsEqual(other)) << c.name;
        // A field already present is never overwritten.
        R kept = makeFull();
        kept.FillFrom(other);
        EXPECT_TRUE(kept.IsEqual(base)) << c.name;
        // Without the touched bit the change no longer counts.
        R a = makeFull();
        a.mask &= ~c.touched;
        other.mask &= ~c.touched;
        EXPECT_TRUE(a.IsEqual(other)) << c.name;
    }
}

// Every kind of a record class creates an empty property over it, and a whole copy through
// the properties is equal to its source.
template <class R>
void CheckRecordKinds(std::initializer_list<int> kinds, const R& full)
{
    for (const int kind : kinds) {
        ywx::XPtr<ywx::XProperty> p;
        ASSERT_TRUE(ywx::CreateProperty(&p, kind)) << kind;
        EXPECT_EQ(kind, p->GetPropId());
        EXPECT_EQ(0u, p->GetMask());
        EXPECT_EQ(R::kAllFieldsMask, p->GetMarkedMask());
        EXPECT_EQ(R::kAllFieldsMask, p->GetAllFieldsMask());
        auto* typed = dynamic_cast<ywx::XPropT<R>*>(p.Get());
        ASSERT_NE(nullptr, typed) << kind;
        typed->GetRecord().CopyFrom(full);
        ywx::XPtr<ywx::XProperty> copy;
        ASSERT_TRUE(p->Clone(&copy));
        EXPECT_EQ(kind, copy->GetPropId());
        EXPECT_TRUE(copy->IsEqual(p.Root()));
        EXPECT_EQ(full.mask, copy->GetMask());
    }
}

}  // namespace qvtest
