/*
 * Tests for the value map, which turns a source value into a result value, and for the conversions
 * it relies on. The map tests add entries, look them up, change the key or result type so that
 * stored entries get converted, and send an entry through its packed byte form. The conversion
 * tests change one value in place and check both its kind and its content. The small helpers build
 * typed values and turn a lookup into plain text for comparing.
 */
#include <gtest/gtest.h>

#include <QByteArray>

#include "definitions/CMapsTo6.h"
#include "definitions/ValueConversions.h"

using namespace ywx;

namespace {

// The low byte is the base type that picks a converter: 4 here and 3 for money, just as 0x0707
// below is refused for base type 7.
constexpr int32_t kNumberType = 0x0904;
constexpr int32_t kMoneyType = 0x0A03;

XVariant Text(const char* text)
{
    return XVariant::InitString(QString::fromLatin1(text));
}
// Dates and numbers are both kept as doubles, so only the kind passed here tells them apart.
XVariant Date(double value)
{
    return XVariant::InitTypedDouble(value, kVarDate);
}
XVariant Number(double value)
{
    return XVariant::InitTypedDouble(value, kVarNumber);
}

QString LookupText(const CMapsTo6& map, const XVariant& source, bool useDefault)
{
    XVariant out;
    if (!map.Lookup(source, out, useDefault)) {
        return QStringLiteral("<none>");
    }
    QString text;
    out.GetString(text);
    return text;
}

TEST(ValueMap, KeysIgnoreCaseUnlessAsked)
{
    XPtr<CMapsTo6> map(new CMapsTo6(nullptr));
    EXPECT_TRUE(map->AddMapping(Text("ABC"), Text("upper"), false));
    EXPECT_TRUE(map->AddMapping(Text("abc"), Text("lower"), false));
    EXPECT_EQ(map->GetCount(), 1) << "a key equal ignoring case replaces the old one";
    EXPECT_EQ(LookupText(*map, Text("aBc"), false), QStringLiteral("lower"));
    EXPECT_FALSE(map->SetCaseSensitive(true)) << "only while empty";

    XPtr<CMapsTo6> exact(new CMapsTo6(nullptr));
    EXPECT_TRUE(exact->SetCaseSensitive(true));
    exact->AddMapping(Text("ABC"), Text("upper"), false);
    exact->AddMapping(Text("abc"), Text("lower"), true);
    EXPECT_EQ(exact->GetCount(), 2);
    EXPECT_EQ(LookupText(*exact, Text("ABC"), false), QStringLiteral("upper"));
    EXPECT_EQ(LookupText(*exact, Text("Abc"), false), QStringLiteral("<none>"));
    // No key matches "Abc" exactly, so the entry added with the default flag answers, but only
    // because the last argument allows it.
    EXPECT_EQ(LookupText(*exact, Text("Abc"), true), QStringLiteral("lower"));
    EXPECT_TRUE(exact->IsDefaultKey(Text("abc")));
    EXPECT_FALSE(exact->IsDefaultKey(Text("ABC")));
    // Neither entry of the first map was added as the default, so even a key that is present is
    // not the default key.
    EXPECT_TRUE(map->IsEmpty() == false && !map->IsDefaultKey(Text("abc")));
}

TEST(ValueMap, RefusesValuesOfOtherTypes)
{
    XPtr<CMapsTo6> map(new CMapsTo6(nullptr));
    // A new map takes text on both sides, so a number is refused as key and as result until the
    // type is changed.
    EXPECT_FALSE(map->AddMapping(Number(1), Text("x"), false));
    EXPECT_FALSE(map->AddMapping(Text("a"), Number(1), false));
    EXPECT_TRUE(map->SetResultType(kNumberType));
    EXPECT_TRUE(map->AddMapping(Text("a"), Number(1), false));
    EXPECT_FALSE(map->SetKeyType(0x0707)) << "no converter for base type 7";
    // A refused type change leaves the old key type, text (0x0101), and the entries as they were.
    EXPECT_EQ(map->GetKeyType(), 0x0101);
    EXPECT_TRUE(map->IsEmpty() == false);
}

TEST(ValueMap, ChangingTypesConvertsTheEntries)
{
    XPtr<CMapsTo6> map(new CMapsTo6(nullptr));
    map->AddMapping(Text("2.5"), Text("7"), true);
    map->AddMapping(Text("text"), Text("8"), false);
    EXPECT_TRUE(map->SetKeyType(kNumberType));
    EXPECT_EQ(map->GetCount(), 1) << "a key that is no number is dropped";
    // The entry keeps its default flag while its key turns from the text "2.5" into the number
    // 2.5.
    EXPECT_TRUE(map->IsDefaultKey(Number(2.5)));
    EXPECT_TRUE(map->SetResultType(kMoneyType | 0x10000));
    XVariant out;
    ASSERT_TRUE(map->Lookup(Number(2.5), out, false));
    EXPECT_EQ(out.Kind(), kVarAmount);
    // Amounts count ten-thousandths, so the text "7" becomes 7 * 10000 = 70000.
    EXPECT_EQ(out.GetAmount(), 70000);
    // This type is accepted but reads back as text, 0x0101; the extra bit 0x10000 survives the
    // replacement.
    EXPECT_TRUE(map->SetResultType(0x0702 | 0x10000));
    EXPECT_EQ(map->GetResultType(), 0x0101 | 0x10000);

    // Clone(false) takes over the types without the entries, while Copy brings the entries too.
    XPtr<CMapsTo6> shape = map->Clone(false);
    EXPECT_TRUE(shape->IsEmpty());
    EXPECT_EQ(shape->GetKeyType(), kNumberType);
    EXPECT_EQ(map->Copy()->GetCount(), 1);
}

TEST(ValueMap, StoredEntriesRoundTripAndRefuseDamage)
{
    const CValueMapEntry entry{Text("ab"), Number(3.5), true};
    const QByteArray bytes = CMapsTo6::PackEntry(entry);
    // The same total as 1 + 12 + 12 for the amount and date entry below.
    EXPECT_EQ(bytes.size(), 25);
    CValueMapEntry read;
    ASSERT_TRUE(CMapsTo6::UnpackEntry(reinterpret_cast<const uint8_t*>(bytes.data()),
                                      static_cast<int32_t>(bytes.size()), nullptr, read));
    EXPECT_EQ(read.source.Text(), QStringLiteral("ab"));
    EXPECT_EQ(read.result.GetDouble(), 3.5);
    EXPECT_TRUE(read.isDefault);
    EXPECT_EQ(CMapsTo6::PackEntry({XVariant::InitAmount(5), Date(2), false}).size(), 1 + 12 + 12);

    XPtr<CMapsTo6> map(new CMapsTo6(nullptr));
    // The packed result is a number, so the map must expect numbers before it can take the
    // undamaged bytes at the end.
    map->SetResultType(kNumberType);
    QByteArray bad = bytes;
    bad[5] = 0x7F;  // a text length beyond the bytes
    // One byte too few, one too many, and a wrong length inside: the size has to fit exactly.
    for (const QByteArray& damaged : {bytes.left(24), bytes + QByteArray(1, '\0'), bad}) {
        EXPECT_FALSE(CMapsTo6::UnpackEntry(reinterpret_cast<const uint8_t*>(damaged.data()),
                                           static_cast<int32_t>(damaged.size()), nullptr, read));
        EXPECT_FALSE(map->AddPackedEntry(reinterpret_cast<const uint8_t*>(damaged.data()),
                                         static_cast<int32_t>(damaged.size())));
    }
    EXPECT_TRUE(map->IsEmpty());
    EXPECT_TRUE(map->AddPackedEntry(reinterpret_cast<const uint8_t*>(bytes.data()),
                                    static_cast<int32_t>(bytes.size())));
    // The default flag came through the bytes, and "AB" finds "ab" because this map ignores case.
    EXPECT_TRUE(map->IsDefaultKey(Text("AB")));
}

TEST(ValueConversions, NumbersMoneyAndDates)
{
    // A value a hair short of a whole day counts as that day, on either side of zero, while 2.99
    // is too far off and loses its fraction.
    EXPECT_EQ(WholeDaysOf(2.9999999), 3);
    EXPECT_EQ(WholeDaysOf(2.99), 2);
    EXPECT_EQ(WholeDaysOf(-1.9999999), -2);

    XVariant value = Number(kMaxMoneyNumber * 2);
    EXPECT_FALSE(ToMoney(value, nullptr));
    // A failed conversion also empties the value, so the input is gone afterwards.
    EXPECT_EQ(value.Kind(), kVarEmpty);
    value = Number(1.25);
    ASSERT_TRUE(ToMoney(value, nullptr));
    EXPECT_EQ(value.GetAmount(), 12500);

    value = Number(5);
    ASSERT_TRUE(ToDate(value, nullptr));
    EXPECT_EQ(value.Kind(), kVarDate);
    // Numbers and dates lie one day apart: 5 becomes date 6, and the way back takes the day off
    // again.
    EXPECT_EQ(value.GetDouble(), 6);
    ASSERT_TRUE(ToNumber(value, nullptr));
    EXPECT_EQ(value.GetDouble(), 5);

    value = Text("31.12.1899");
    ASSERT_TRUE(ToDate(value, nullptr));
    // Day 0 is 30.12.1899, so the next day is 1.
    EXPECT_EQ(value.GetDouble(), 1);
    value = Text("not a number");
    EXPECT_FALSE(ToNumber(value, nullptr));
    EXPECT_EQ(value.Kind(), kVarEmpty);
    value = Number(1.5);
    ASSERT_TRUE(ValueToText(value, nullptr));
    EXPECT_EQ(value.Text(), QStringLiteral("1.5"));
    EXPECT_EQ(ConverterForBaseType(2), nullptr);
}

}  // namespace
