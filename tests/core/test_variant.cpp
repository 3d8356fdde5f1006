/*
 * Checks how XVariant stores, copies, compares and converts values, and how XCommand's builders
 * pack a kind, a value and a target. Several variant tests change the source after the copy and
 * then read the copy, so storage wrongly shared between the two would show. Object ownership is
 * watched from outside, through RefCount() and an int that CCounted updates on destruction. The
 * equality and builder rules run as tables, with the case's name or kind streamed into failure
 * messages.
 */
#include <gtest/gtest.h>

#include "TestObjects.h"
#include "core/XCommand.h"
#include "core/XVariant.h"

using namespace ywx;
using qvtest::CCounted;

TEST(XVariantTest, TextsAndArraysCopyIndependently)
{
    for (const QString& text : {QStringLiteral("abcdefg"), QStringLiteral("abcdefgh")}) {
        XVariant a = XVariant::InitString(text);
        XVariant b(a);
        a.SetString(QStringLiteral("x"));
        EXPECT_EQ(text, b.Text());
        EXPECT_EQ(kVarText, b.Kind());
    }
    const double values[] = {1.0, 2.0};
    XVariant arr;
    // The two-element array is copied before arr shrinks to one element, so a size of 2 can only
    // come from copy's own contents.
    arr.SetDoubleArray(2, values);
    XVariant copy = arr;
    arr.SetDoubleArray(1, values);
    EXPECT_EQ(2, copy.Doubles().size());

    XVariant bytes = XVariant::InitBytes(3, "abc");
    XVariant bytesCopy(bytes);
    // Length 0 with a null pointer is accepted as an empty buffer, while the earlier copy still
    // holds its three bytes.
    bytes.SetBuffer(0, nullptr);
    EXPECT_EQ(QByteArray("abc"), bytesCopy.Bytes());
}

TEST(XVariantTest, ATextKeepsItsCharactersWhateverBecomesOfItsSource)
{
    // Text over memory the string does not hold, text in a block shared with the source, and
    // text in a block with room to spare: the variant's text stays what it was given.
    char16_t buffer[] = u"raw text";
    // fromRawData makes no copy: raw points straight into buffer, so the later write to buffer[0]
    // changes raw too. The 8 counts the characters without the terminating zero.
    const QString raw = QString::fromRawData(reinterpret_cast<const QChar*>(buffer), 8);
    QString owned = QStringLiteral("owned text");
    // A literal's characters sit in static data; detach() moves them to a heap block that the
    // string owns and can share.
    owned.detach();
    QString roomy = QStringLiteral("roomy");
    // With room for 64 characters, the append below fits in place when no one else shares the
    // block.
    roomy.reserve(64);
    XVariant fromRaw;
    fromRaw.SetString(raw);
    XVariant fromOwned;
    fromOwned.SetString(owned);
    XVariant fromRoomy;
    fromRoomy.SetString(roomy);
    buffer[0] = u'R';
    owned[0] = QChar(u'O');
    roomy.append(QStringLiteral(" and more"));
    EXPECT_EQ(fromRaw.Text(), QStringLiteral("raw text"));
    EXPECT_EQ(fromOwned.Text(), QStringLiteral("owned text"));
    EXPECT_EQ(fromRoomy.Text(), QStringLiteral("roomy"));
    // A text kept from a block with room to spare keeps no more than its characters.
    EXPECT_EQ(fromRoomy.Text().capacity(), fromRoomy.Text().size());
}

TEST(XVariantTest, NullTextAndClearToTextAreEmptyTexts)
{
    XVariant v = XVariant::InitInt(5);
    // The cast selects the char16_t pointer overload. Null becomes an empty text and not an empty
    // variant, so the kind still moves from integer to text.
    v.SetString(static_cast<const char16_t*>(nullptr));
    EXPECT_EQ(kVarText, v.Kind());
    EXPECT_TRUE(v.Text().isEmpty());
    v.Clear(kVarText);
    // The preset content shows that GetString overwrites its output even when the text is empty.
    QString out = QStringLiteral("junk");
    EXPECT_TRUE(v.GetString(out));
    EXPECT_TRUE(out.isEmpty());
    v.AssignInt(3);
    // GetString reports false for an integer; it doesn't format the number as text.
    EXPECT_FALSE(v.GetString(out));
}

TEST(XVariantTest, ObjectsAreCountedAndSurviveSelfAssignment)
{
    int destroyed = 0;
    auto* obj = new CCounted(&destroyed);
    {
        XVariant v = XVariant::InitObject(obj);  // the only reference
        // The new value is the object already held. Releasing the old reference first would take
        // the count to zero and destroy the object before it could be stored again.
        v.SetObject(v.GetObject());
        EXPECT_EQ(0, destroyed);
        XVariant moved(std::move(v));
        // A move hands the reference over: the source becomes empty and the count stays at 1. obj
        // itself holds no reference, so it may be read only while a variant keeps the object
        // alive.
        EXPECT_EQ(kVarEmpty, v.Kind());
        EXPECT_EQ(1, obj->RefCount());
        XVariant pair;
        pair.SetObjectPair(obj, 7);
        EXPECT_EQ(2, obj->RefCount());
        EXPECT_EQ(7, pair.GetObjectWord());
    }
    EXPECT_EQ(1, destroyed);
}

TEST(XVariantTest, EqualityRulesByKind)
{
    struct Case {
        const char* name;
        XVariant a;
        XVariant b;
        bool equal;
    };
    // Kind 10 compares its doubles with a tolerance: a gap of 5e-10 passes and 1e-9 fails, whereas
    // a plain number differs even by 1e-15. An anchored span outside the valid range is unequal
    // even to an identical one, so equality isn't reflexive there. For zero-length bytes the
    // pointer plays no part.
    const Case cases[] = {
        {"empty", XVariant(), XVariant(), true},
        {"different kinds", XVariant::InitInt(1), XVariant::InitBool(true), false},
        {"text is case-sensitive", XVariant::InitString("Ab"), XVariant::InitString("ab"), false},
        {"pair", XVariant::InitPair(-18, 4), XVariant::InitPair(-18, 4), true},
        {"amount", XVariant::InitAmount(-5), XVariant::InitAmount(-5), true},
        {"number exact", XVariant::InitTypedDouble(1.0, kVarNumber),
         XVariant::InitTypedDouble(1.0 + 1e-15, kVarNumber), false},
        {"kind 10 within 5e-10", XVariant::InitIntDoubles(1, 0.0, 2.0),
         XVariant::InitIntDoubles(1, 5e-10, 2.0), true},
        {"kind 10 at 1e-9", XVariant::InitIntDoubles(1, 0.0, 2.0),
         XVariant::InitIntDoubles(1, 1e-9, 2.0), false},
        {"kind 10 integers differ", XVariant::InitIntDoubles(1, 0.0, 0.0),
         XVariant::InitIntDoubles(2, 0.0, 0.0), false},
        {"kind 13 spans differing only in months", XVariant::InitDateSpan({kSpanMonths, 0, 1}),
         XVariant::InitDateSpan({kSpanMonths, 0, 2}), false},
        {"kind 13 floating span ignores its start",
         XVariant::InitDateSpan({kSpanDays, 1, 2, 3, 10.0}),
         XVariant::InitDateSpan({kSpanDays, 1, 2, 3, 20.0}), true},
        {"kind 13 anchored span in range",
         XVariant::InitDateSpan({kSpanAnchored, 0, 0, 5, 45000.5}),
         XVariant::InitDateSpan({kSpanAnchored, 0, 0, 5, 45000.5}), true},
        {"kind 13 anchored span out of range",
         XVariant::InitDateSpan({kSpanAnchored, 0, 0, 5, 4000000.0}),
         XVariant::InitDateSpan({kSpanAnchored, 0, 0, 5, 4000000.0}), false},
        {"bytes of length 0", XVariant::InitBytes(0, nullptr), XVariant::InitBytes(0, "x"), true},
        {"bytes differ", XVariant::InitBytes(2, "ab"), XVariant::InitBytes(2, "ac"), false},
    };
    for (const Case& c : cases) {
        // Both methods are checked so that they stay exact opposites, also for the out-of-range
        // span.
        EXPECT_EQ(c.equal, c.a.IsEqual(c.b)) << c.name;
        EXPECT_EQ(!c.equal, c.a.IsNotEqual(c.b)) << c.name;
    }
    const double a[] = {1.0, 2.0};
    // Array elements are compared with a tolerance too, so 1.0 and 1.0 + 5e-10 match. Cutting vb
    // to one element then makes the arrays unequal, although that element still matches.
    const double b[] = {1.0 + 5e-10, 2.0};
    XVariant va;
    va.SetDoubleArray(2, a);
    XVariant vb;
    vb.SetDoubleArray(2, b);
    EXPECT_TRUE(va.IsEqual(vb));
    vb.SetDoubleArray(1, b);
    EXPECT_FALSE(va.IsEqual(vb));
}

TEST(XVariantTest, AssignKeepsOrChangesKinds)
{
    XVariant v = XVariant::InitTypedDouble(1.5, kVarDate);
    // Assigning a double keeps the date kind, but on an integer variant it switches the kind to
    // number.
    v.AssignQword(2.5);
    EXPECT_EQ(kVarDate, v.Kind());
    v.AssignInt(1);
    v.AssignQword(3.0);
    EXPECT_EQ(kVarNumber, v.Kind());
    // The amount is built from two 32-bit halves; with all 64 bits set, the signed result is -1.
    v.AssignAmount(0xFFFFFFFFu, 0xFFFFFFFFu);
    EXPECT_EQ(-1, v.GetAmount());
}

TEST(XVariantTest, FieldTypesGiveValueKinds)
{
    // The index is the field type: 0 to 2 give text, 3 amount, 4 number, 5 object, 6 date and 7
    // empty.
    const int expected[] = {kVarText, kVarText, kVarText, kVarAmount, kVarNumber,
                            kVarObject, kVarDate, kVarEmpty};
    for (int type = 0; type < 8; ++type) {
        EXPECT_EQ(expected[type], FieldTypeToValueKind(type)) << type;
    }
    // The low byte is 3, and the result is the same as for plain type 3 despite the higher bits.
    EXPECT_EQ(kVarAmount, GetFieldValueKind(0x20103));
    EXPECT_EQ(7, kVarNumber);  // the stored numbers
    EXPECT_EQ(8, kVarDate);
}

TEST(XCommandTest, BuildersFillKindValueAndTarget)
{
    int destroyed = 0;
    XPtr<XObj> target(new CCounted(&destroyed));
    XPtr<XObj> object(new CCounted(&destroyed));
    struct Case {
        XCommand cmd;
        int kind;
        int valueKind;
    };
    const Case cases[] = {
        {XCommand(42), 42, kVarEmpty},
        {XCommand::XCommandWithObject(7, object.Get(), target.Get()), 7, kVarObject},
        {XCommand::InitKind3ForKey(target.Get(), -23, 5), kCmdCreateObjects, kVarPair},
        {XCommand::InitKind4ForObject(target.Get()), kCmdDeleteObjects, kVarEmpty},
        {XCommand::InitKind5WithValue(XVariant::InitString("n"), target.Get()), kCmdSetNames,
         kVarText},
        {XCommand::InitKind6WithObject(object.Get(), target.Get()), kCmdApplyStyles, kVarObject},
        {XCommand::InitKind10Sort(object.Get(), target.Get()), kCmdSortObjects, kVarObject},
        {XCommand::InitKind13WithInt(9, target.Get()), kCmdChartOperation, kVarInt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.kind, c.cmd.Kind());
        EXPECT_EQ(c.valueKind, c.cmd.Value().Kind()) << c.kind;
        // Command 42 is built from a kind alone, so it has no target to compare.
        if (c.kind != 42) {
            EXPECT_EQ(target.Get(), c.cmd.Target()) << c.kind;
        }
    }
    const XCommand key = XCommand::InitKind3ForKey(target.Get(), -23, 5);
    // The pair's first number lands in the high half and is read back unsigned: -23 becomes
    // 4294967273.
    EXPECT_EQ(static_cast<uint32_t>(-23), key.Value().High());
    EXPECT_EQ(5u, key.Value().Low());
    EXPECT_EQ(0, destroyed);
}

TEST(XCommandTest, CopyHoldsItsOwnTargetReference)
{
    int destroyed = 0;
    auto* target = new CCounted(&destroyed);
    XPtr<XObj> keep(target);
    // The temporary command is gone once this statement ends, leaving two references: one in keep
    // and one in *first. The copy below raises that to three.
    auto first = std::make_unique<XCommand>(XCommand::InitKind4ForObject(target));
    {
        XCommand copy(*first);
        EXPECT_EQ(3, target->RefCount());
    }
    EXPECT_EQ(2, target->RefCount());
    first.reset();
    // keep still holds the last reference, which is why target can be read after the command is
    // gone.
    EXPECT_EQ(1, target->RefCount());
    EXPECT_EQ(0, destroyed);
}
