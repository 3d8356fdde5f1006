/*
 * Defines a small style record and its field list, then runs the shared StyleOps functions over
 * them. The list ties mask bits to members, and filling, intersecting and comparing work from it.
 * Each case changes one member of a sample record and follows it through those operations; at the
 * end the record is wrapped as a property to try merging and cloning.
 */
#include <gtest/gtest.h>

#include "styles/StyleFields.h"
#include "styles/XPropT.h"

using namespace ywx;

namespace {

// A record written the way every style record is: an array field, two members under one bit and
// a double compared with the tolerance.
class CSampleStyle : public virtual CStyle {
public:
    static constexpr uint32_t kAllFieldsMask = 0x07;
    // Bits without a field are dropped here, so 0xFF becomes 0x07.
    explicit CSampleStyle(uint32_t initialMask) : mask(initialMask & kAllFieldsMask) {}
    uint32_t GetAllFieldsMask() const override { return kAllFieldsMask; }

    CSampleStyle& CopyFrom(const CSampleStyle& src);
    CSampleStyle& FillFrom(const CSampleStyle& src);
    CSampleStyle& IntersectWith(const CSampleStyle& src);
    bool IsEqual(const CSampleStyle& src) const;

    uint32_t mask;
    int32_t codes[3] = {};
    int32_t first = 0;
    int32_t second = 0;
    double length = 0;
};

// Members that share a bit, like first and second under 0x02, are filled and dropped together; the
// array counts as one field. A member left out of the list would take no part in these operations.
const CStyleFieldList kSampleFields{
    CStyleField{0x01u, &CSampleStyle::codes},
    CStyleField{0x02u, &CSampleStyle::first},
    CStyleField{0x02u, &CSampleStyle::second},
    CStyleField{0x04u, &CSampleStyle::length},
};

CSampleStyle& CSampleStyle::CopyFrom(const CSampleStyle& src)
{
    // Copying needs no field list, unlike the three operations below.
    StyleOps::CopyFrom(*this, src);
    return *this;
}
CSampleStyle& CSampleStyle::FillFrom(const CSampleStyle& src)
{
    StyleOps::FillFrom(*this, src, kSampleFields);
    return *this;
}
CSampleStyle& CSampleStyle::IntersectWith(const CSampleStyle& src)
{
    StyleOps::IntersectWith(*this, src, kSampleFields);
    return *this;
}
bool CSampleStyle::IsEqual(const CSampleStyle& src) const
{
    return StyleOps::IsEqual(*this, src, kSampleFields);
}

CSampleStyle MakeSample()
{
    CSampleStyle s(CSampleStyle::kAllFieldsMask);
    s.codes[0] = 1;
    s.codes[2] = 3;
    s.first = 4;
    s.second = 5;
    s.length = 0.5;
    return s;
}

}  // namespace

TEST(StyleFieldsTest, FieldListDrivesTheCommonOperations)
{
    struct Case {
        const char* name;
        void (*change)(CSampleStyle&);
        // The bit the change must cost, or 0 if the records still count as equal: a length
        // difference of 1e-6 shows, one of 1e-10 does not.
        uint32_t bit;
    } const cases[] = {
        {"array element", [](CSampleStyle& s) { s.codes[2] = 9; }, 0x01},
        {"first of a shared bit", [](CSampleStyle& s) { s.first = 9; }, 0x02},
        {"second of a shared bit", [](CSampleStyle& s) { s.second = 9; }, 0x02},
        {"double beyond tolerance", [](CSampleStyle& s) { s.length += 1e-6; }, 0x04},
        {"double within tolerance", [](CSampleStyle& s) { s.length += 1e-10; }, 0},
    };
    for (const Case& c : cases) {
        const CSampleStyle base = MakeSample();
        CSampleStyle other = MakeSample();
        c.change(other);
        EXPECT_EQ(c.bit == 0, base.IsEqual(other)) << c.name;
        CSampleStyle meet = base;
        meet.IntersectWith(other);
        EXPECT_EQ(CSampleStyle::kAllFieldsMask & ~c.bit, meet.mask) << c.name;

        // Filling takes every member of a missing bit and nothing of a present one.
        CSampleStyle filled = base;
        // Taking the bit away turns the changed member into a missing one. For 0x02 both first and
        // second must come from other for the records to be equal.
        filled.mask &= ~c.bit;
        filled.FillFrom(other);
        EXPECT_EQ(CSampleStyle::kAllFieldsMask, filled.mask) << c.name;
        EXPECT_TRUE(filled.IsEqual(other)) << c.name;
    }

    // A property over the sample record works like any other.
    XPropAuto<CPropT<CSampleStyle, kPropStagingAreaItemStyle>> a(0xFF);
    EXPECT_EQ(0x07u, a.GetMask());
    XPropAuto<CPropT<CSampleStyle, kPropStagingAreaItemStyle>> b(0);
    b.GetRecord() = MakeSample();
    // Bit 0x02 is already set in a, yet Merge takes it from b, so second becomes 5.
    EXPECT_TRUE(a.Merge(&b, 0x02));
    EXPECT_EQ(0x07u, a.GetMask());
    EXPECT_EQ(5, a.second);
    XPtr<XProperty> clone;
    // The kind's creator makes a property over the staging-area record, not over this one.
    EXPECT_FALSE(a.Clone(&clone));
    EXPECT_TRUE(clone.IsNull());
}
