/*
 * Checks the unit conversions and the two numeric edits used for page setup: one for whole numbers
 * within a range, one for lengths with decimals. Units convert through twips, 1440 to the inch.
 * The whole-number edit keeps its last good value apart from the typed text, so the tests look at
 * both. Messages and beeps are read from a scope object, and a global environment creates the
 * application before the first test runs.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "PageSetupTestSupport.h"
#include "print/CDblEd.h"
#include "print/CDigitalEdit.h"
#include "print/CUnit.h"

namespace {

using namespace ywx;

// The widget application has to exist before any test of this program makes a GUI one.
class CPageSetupAppEnvironment final : public ::testing::Environment {
public:
    // Runs before the first fixture is constructed, so a fixture that holds a widget as a member
    // finds the application in place.
    void SetUp() override { qvtest::EnsurePageSetupApp(); }
};
// Registration has to happen before RUN_ALL_TESTS, which static initialisation achieves. The
// framework then owns and deletes the object; the pointer exists just to have something to
// initialise.
[[maybe_unused]] const ::testing::Environment* const kPageSetupAppEnvironment =
    ::testing::AddGlobalTestEnvironment(new CPageSetupAppEnvironment);

TEST(UnitTest, ConvertsByTwipsAndRoundsToItsSteps)
{
    // Indexed by kind, so the entries must follow the order of the constants. A centimetre is 1440
    // / 2.54 = 566.93 twips.
    const double twips[] = {1440, 566.9291338582677, 240, 20, 56.69291338582678};
    for (int kind = CUnit::kInch; kind <= CUnit::kMillimetre; ++kind) {
        EXPECT_DOUBLE_EQ(CUnit(kind).TwipsPerUnit(), twips[kind]) << kind;
    }
    double value = 1.0;
    // One centimetre is 566.93 twips, and at 20 twips a point that gives 28.35 points; the way
    // back must restore 1.
    EXPECT_TRUE(CUnit(CUnit::kCentimetre).ConvertTo(value, CUnit::kPoint));
    EXPECT_DOUBLE_EQ(value, 28.346456692913385);
    EXPECT_TRUE(CUnit(CUnit::kCentimetre).ConvertFrom(value, CUnit::kPoint));
    EXPECT_DOUBLE_EQ(value, 1.0);
    EXPECT_EQ(CUnit(CUnit::kInch).ToTwips(1.5), 2160);
    EXPECT_EQ(CUnit(CUnit::kInch).ToTwips(-0.9999), -1439);  // toward zero
    // The product is far beyond an int, where a plain cast is undefined, so the result stops at
    // the largest int.
    EXPECT_EQ(CUnit(CUnit::kInch).ToTwips(1e300), std::numeric_limits<int>::max());
    EXPECT_DOUBLE_EQ(CUnit(CUnit::kPoint).FromTwips(30), 1.5);

    EXPECT_EQ(CUnit(CUnit::kInch).RoundUpToStep(3), 4);
    EXPECT_EQ(CUnit(CUnit::kInch).RoundUpToStep(5000), 5000);
    EXPECT_EQ(CUnit(CUnit::kCentimetre).RoundUpToStep(1000.5), 1001);
    // With 0.2 the answer is 4, parts of 0.25 each; with 0.6 not even halves of 0.5 would be that
    // large, and the answer is 0.
    EXPECT_EQ(CUnit(CUnit::kInch).PickSubdivision(1.0, 0.2), 4);
    EXPECT_EQ(CUnit(CUnit::kInch).PickSubdivision(1.0, 0.6), 0);

    EXPECT_EQ(CUnit(CUnit::kCentimetre).GetName(), QStringLiteral("cm"));
    EXPECT_EQ(CUnit(CUnit::kInch).GetName(CUnit::kMillimetre), QStringLiteral("mm"));
    EXPECT_EQ(CUnit(CUnit::kPoint).GetPrecision(), 1);
}

// An unknown kind falls back to the label "in" and two decimals, while its numbers are 0 and its
// conversions fail. A failed conversion must not touch the value passed by reference, so 2.0 is
// still there after all three.
TEST(UnitTest, AnUnknownKindIsNoUnit)
{
    const CUnit none(7);
    EXPECT_EQ(none.Kind(), CUnit::kNone);
    EXPECT_EQ(none.GetName(), QStringLiteral("in"));
    EXPECT_EQ(none.GetPrecision(), 2);
    EXPECT_EQ(none.TwipsPerUnit(), 0.0);
    EXPECT_EQ(none.FromTwips(1440), 0.0);
    EXPECT_EQ(none.ToTwips(1.0), 0);
    EXPECT_EQ(none.RoundUpToStep(3), 0);
    EXPECT_EQ(none.PickSubdivision(1.0, 0.1), 0);
    double value = 2.0;
    EXPECT_FALSE(none.ConvertTo(value, CUnit::kInch));
    EXPECT_FALSE(none.ConvertFrom(value, CUnit::kInch));
    EXPECT_FALSE(CUnit(CUnit::kInch).ConvertTo(value, 9));
    EXPECT_EQ(value, 2.0);
}

TEST(DigitalEditTest, ValidatesWholeNumbersInItsRange)
{
    qvtest::CPageSetupScope scope(false);
    const QString range = QStringLiteral(
        "The number must be between 10 and 400. Try again by entering a number in this range.");
    const QString invalid = QStringLiteral("Integer is not valid.");
    // A readable number out of range takes the value to the nearer bound, 5 to 10 and 500 to 400,
    // even when it is too long for an int. Unreadable text leaves the value at 100. An empty edit
    // keeps 100 as well, but is answered with the range message.
    struct SCase {
        const char* text;
        bool valid;
        int valueAfter;  // without messages
        bool rangeMessage;
    } const cases[] = {
        {"5", false, 10, true},    {"500", false, 400, true},  {"99999999999999", false, 400, true},
        {"", false, 100, true},    {"12a", false, 100, false}, {"-3", false, 100, false},
        {" 42 ", true, 42, false}, {"+42", true, 42, false},   {"400", true, 400, false},
    };
    for (const SCase& c : cases) {
        CDigitalEdit edit(100, 10, 400);
        edit.setText(QString::fromLatin1(c.text));
        EXPECT_EQ(edit.Validate(false), c.valid) << c.text;
        EXPECT_EQ(edit.Value(), c.valueAfter) << c.text;
        EXPECT_EQ(edit.text(), QString::fromLatin1(c.text)) << "the text is never changed";
        scope.messages.clear();
        EXPECT_EQ(edit.Validate(true), c.valid) << c.text;
        if (c.valid) {
            EXPECT_TRUE(scope.messages.empty()) << c.text;
        } else {
            ASSERT_EQ(scope.messages.size(), 1u) << c.text;
            EXPECT_EQ(scope.messages[0], c.rangeMessage ? range : invalid) << c.text;
        }
    }
    // A message of the owner's own replaces the standard one.
    CDigitalEdit master(100, 1, 999);
    master.SetRangeMessage(QStringLiteral("Between %d and %d, please."));
    master.setText(QStringLiteral("0"));
    scope.messages.clear();
    EXPECT_FALSE(master.Validate(true));
    ASSERT_EQ(scope.messages.size(), 1u);
    EXPECT_EQ(scope.messages[0], QStringLiteral("Between 1 and 999, please."));
}

TEST(DigitalEditTest, SpinsStopAtTheBounds)
{
    qvtest::CPageSetupScope scope(false);
    CDigitalEdit edit(100, 10, 400);
    edit.SetValue(400);
    edit.SpinUp(1);
    EXPECT_EQ(edit.text(), QStringLiteral("400"));
    edit.SpinDown(1);
    EXPECT_EQ(edit.text(), QStringLiteral("399"));
    edit.SetValue(5);  // out of range: nothing changes
    EXPECT_EQ(edit.Value(), 399);
    // Text past a bound is brought back to that bound rather than stepped.
    edit.setText(QStringLiteral("7"));
    edit.SpinUp(1);
    EXPECT_EQ(edit.text(), QStringLiteral("10"));
    edit.SpinUp(1);
    EXPECT_EQ(edit.text(), QStringLiteral("11"));
    edit.setText(QStringLiteral("x"));
    // The value is still 11 from the last spin; the text returns to it without also stepping down
    // to 10.
    edit.SpinDown(1);
    EXPECT_EQ(edit.text(), QStringLiteral("11")) << "unreadable text falls back to the value";
}

TEST(DblEdTest, RefusedKeysBeepAndLeaveTheText)
{
    qvtest::CPageSetupScope scope(false);
    CDblEd edit;
    edit.show();
    edit.SetValue(1.0);
    EXPECT_EQ(edit.text(), QStringLiteral("1"));
    edit.SetValue(2.345678);
    const QString sep = edit.DecimalSeparator();
    EXPECT_EQ(edit.text(), QStringLiteral("2") + sep + QStringLiteral("35"));
    // The value read back has the two decimals shown, not the 2.345678 that was set.
    EXPECT_DOUBLE_EQ(edit.GetValue(), 2.35);

    edit.clear();
    QTest::keyClicks(&edit, QStringLiteral("1") + sep + QStringLiteral("5"));
    EXPECT_EQ(edit.text(), QStringLiteral("1") + sep + QStringLiteral("5"));
    EXPECT_EQ(scope.beeps, 0);
    EXPECT_DOUBLE_EQ(edit.GetValue(), 1.5);

    QTest::keyClick(&edit, Qt::Key_A, Qt::NoModifier);
    EXPECT_EQ(edit.text(), QStringLiteral("1") + sep + QStringLiteral("5"));
    EXPECT_EQ(scope.beeps, 1);

    // A minus sign in front makes a negative length: refused, text and cursor put back.
    edit.setCursorPosition(0);
    QTest::keyClick(&edit, Qt::Key_Minus, Qt::NoModifier);
    EXPECT_EQ(edit.text(), QStringLiteral("1") + sep + QStringLiteral("5"));
    EXPECT_EQ(edit.cursorPosition(), 0);
    EXPECT_EQ(scope.beeps, 2);

    // Clearing the edit is allowed; it reads as 0.
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_TRUE(edit.text().isEmpty());
    EXPECT_EQ(edit.GetValue(), 0.0);
    EXPECT_EQ(scope.beeps, 2);
}

}  // namespace
