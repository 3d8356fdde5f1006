/*
 * Checks how expressions are written to bytes and read back in two formats. Most tests build a
 * tree, store it, sometimes change the bytes or the project, load it again and compare the text
 * forms. Loading reports three separate things: whether the data was sound, whether the cursor
 * reached the end, and the expression that could be recovered. Fields and constants are looked up
 * in the project while loading, so the project passed in decides what a stored reference turns
 * into.
 */
#include <gtest/gtest.h>

#include "expressions/ExprFakes.h"

using namespace qvtest;
using namespace expression;
using ywx::CExpression;

namespace {

// Also used as a single element of the expected byte list, so it has to stay below 256 to compile
// there.
constexpr int32_t kNameId = 7;
constexpr int32_t kSalaryId = 8;
constexpr int32_t kBonusConstantId = 40;

class StoredFormTest : public ::testing::Test {
protected:
    StoredFormTest()
    {
        m_name = m_project.AddField(kNameId, 0x0101, QStringLiteral("Name"));
        m_salary = m_project.AddField(kSalaryId, 0x0904, QStringLiteral("Salary"));
        m_bonus = m_project.AddConstant(kBonusConstantId, QStringLiteral("Bonus"),
                                        XVariant::InitTypedDouble(2.5, ywx::kVarNumber));
    }

    // Writes the expression, checks that the writer fills exactly the announced size, reads it
    // back and answers the re-read expression's text.
    QString RoundTrip(const XPtr<CExpression>& e, int32_t format, uint8_t* ok = nullptr)
    {
        // Each format has a size function of its own, and the same tree can differ in size between
        // them, so the one that matches the writer must be asked.
        const int32_t size =
            format == kFormat0 ? e->GetStoredSizeFormat0() : e->GetStoredSizeFormat1();
        const std::vector<uint8_t> bytes = Store(*e, format);
        EXPECT_EQ(static_cast<size_t>(size), bytes.size());
        const CReadResult read = Load(bytes, &m_project);
        // Owners may store more data behind an expression, so stopping short or running over would
        // spoil whatever is read next.
        EXPECT_TRUE(read.cursorAtEnd);
        if (ok) {
            *ok = read.ok;
        }
        // A missing expression becomes a marker text, so the caller's comparison fails readably
        // instead of reaching through a null pointer.
        return read.expression ? TextOf(read.expression) : QStringLiteral("<none>");
    }

    CFakeProject m_project;
    ywx::XChFieldDef* m_name;
    ywx::XChFieldDef* m_salary;
    ywx::XChConstant* m_bonus;
};

TEST_F(StoredFormTest, ComparisonWithTextHasTheDocumentedBytes)
{
    XPtr<CExpression> e = Expr(Bin(Field(m_name), kOpEqual, Text(QStringLiteral("Smith"))));
    // Only one of the two flags is set, so the checks after loading would show it if they were
    // swapped.
    e->SetMatchCase(true);
    const std::vector<uint8_t> expected = {0xF7, 0x00,    0x01, 0xF7, 0x00, 0x01, 0x04, 0x00,
                                           0x05, kNameId, 0,    0,    0,    0x01, 0x06, 0x03,
                                           0x05, 'S',     'm',  'i',  't',  'h',  0x01};
    // The byte list is used in both directions: the writer must produce it and the reader must
    // accept it. A round trip alone would miss a mistake that both sides share.
    EXPECT_EQ(23, e->GetBufferSize());
    EXPECT_EQ(expected, Store(*e, kFormat1));

    const CReadResult read = Load(expected, &m_project);
    EXPECT_EQ(1, read.ok);
    EXPECT_TRUE(read.cursorAtEnd);
    EXPECT_TRUE(read.expression->GetMatchCase());
    EXPECT_FALSE(read.expression->GetWholeWord());
    EXPECT_EQ(QStringLiteral("[Name] = \"Smith\""), TextOf(read.expression));
}

TEST_F(StoredFormTest, StringsAreNarrowOrWideWithShortOrLongLengths)
{
    struct Case {
        QString text;
        std::vector<uint8_t> prefix;  // the bytes before the characters
        int32_t size;
    };
    // One character outside Latin-1 is enough to store the whole text wide, including its plain
    // letter.
    const QString wide = QStringLiteral("a") + QChar(0x0416);
    const Case cases[] = {
        {QString(), {0x00}, 1},
        {QStringLiteral("\u00e9t\u00e9"), {0x03}, 4},  // Latin-1 letters stay narrow
        {QString(254, QLatin1Char('x')), {0xFE}, 255},
        {QString(255, QLatin1Char('x')), {0xFF, 0xFF, 0, 0, 0}, 260},
        {wide, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02}, 10},
        {QString(300, QChar(0x0416)), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x2C, 0x01, 0, 0}, 610},
    };
    // Sizes are prefix plus characters. 254 narrow letters take 1 + 254 = 255 bytes, but 255
    // letters need the longer prefix and take 5 + 255 = 260. Wide texts count two bytes per unit:
    // 6 + 2 * 2 = 10 for the short one and 10 + 300 * 2 = 610 for the long one.
    for (const Case& c : cases) {
        // Cut to eight characters, so that a failure in a long case does not fill the log.
        SCOPED_TRACE(c.text.left(8).toStdString());
        EXPECT_EQ(c.size, GetStringStoredSize(c.text));
        std::vector<uint8_t> bytes(static_cast<size_t>(c.size));
        uint8_t* cursor = bytes.data();
        WriteString(cursor, c.text);
        // Fatal, because reading back makes sense only if the writer filled exactly the announced
        // size.
        ASSERT_EQ(bytes.data() + bytes.size(), cursor);
        EXPECT_TRUE(std::equal(c.prefix.begin(), c.prefix.end(), bytes.begin()));

        const uint8_t* in = bytes.data();
        QString back;
        ReadString(in, bytes.data() + bytes.size(), back);
        EXPECT_EQ(c.text, back);
        EXPECT_EQ(bytes.data() + bytes.size(), in);
    }
}

TEST_F(StoredFormTest, EveryNodeClassReadsBackInBothFormats)
{
    // Constant references are left out on purpose here: the older format replaces them with their
    // value, so the text would not survive both passes. The next test covers them.
    const XExprPtr ranges = And(Bin(Level("ABSLEVEL"), kOpEqual, Number(3)),
                                Bin(Level("RELLEVEL"), kOpLessEqual, Number(1)));
    const XExprPtr tests = Or(XExprPtr(new CExprIsHiddenNode(m_name, kIsNotEmpty)),
                              Not(XExprPtr(new CExprIsCountExcludedNode(m_salary))));
    const XExprPtr more = And(XExprPtr(new CExprIsCalculateExcludedNode(m_salary)),
                              Bin(XExprPtr(new CExprToTextNode(Field(m_salary).Get())), kOpContains,
                                  Text(QStringLiteral("5"))));
    const XExprPtr values =
        Or(Bin(XExprPtr(new CExprAnyFieldNode()), kOpLike, Text(QStringLiteral("A%"))),
           Bin(XExprPtr(new CExprLevelNode()), kOpGreater, Const(XVariant::InitAmount(-25000))));
    const XPtr<CExpression> e = Expr(And(And(ranges, tests), And(more, values)));
    const QString text = TextOf(e);
    for (const int32_t format : {kFormat0, kFormat1}) {
        SCOPED_TRACE(format);
        uint8_t ok = 0;
        EXPECT_EQ(text, RoundTrip(e, format, &ok));
        EXPECT_EQ(1, ok);
    }
    // The level variables take 14 bytes in older files and 5 in current ones.
    const XPtr<CExpression> level = Expr(Level("ABSLEVEL"));
    // The 6 bytes come before the root node in both formats, so the totals are 20 and 11 bytes.
    EXPECT_EQ(6 + 14, level->GetStoredSizeFormat0());
    EXPECT_EQ(6 + 5, level->GetStoredSizeFormat1());
}

TEST_F(StoredFormTest, ConstantReferencesAreByIdInCurrentFilesAndByValueInOlderOnes)
{
    const XPtr<CExpression> e =
        Expr(Bin(Field(m_salary), kOpGreater, XExprPtr(new CExprVarNode(m_bonus))));
    // The same tree gives two texts. The current format finds Bonus again by its id, while the
    // older one holds only the number 2.5 and the name is lost.
    EXPECT_EQ(QStringLiteral("[Salary] > [$Bonus]"), RoundTrip(e, kFormat1));
    EXPECT_EQ(QStringLiteral("[Salary] > 2.5"), RoundTrip(e, kFormat0));

    // A deleted constant leaves a variable without constant, which is no damage.
    const std::vector<uint8_t> bytes = Store(*e, kFormat1);
    // Removed after storing, so the bytes still carry an id that the project no longer knows.
    m_project.RemoveConstant(kBonusConstantId);
    const CReadResult read = Load(bytes, &m_project);
    EXPECT_EQ(1, read.ok);
    EXPECT_EQ(QStringLiteral("[Salary] > [$]"), TextOf(read.expression));
}

TEST_F(StoredFormTest, MissingFieldsTurnTheirComparisonIntoFalse)
{
    const XPtr<CExpression> e =
        Expr(And(Bin(Field(m_salary), kOpGreater, Number(10)),
                 Bin(Field(m_name), kOpEqual, Text(QStringLiteral("Smith")))));
    const std::vector<uint8_t> bytes = Store(*e, kFormat1);
    // The field goes after the bytes are made, as when a stored filter outlives one of its fields.
    m_project.RemoveField(kNameId);
    const CReadResult read = Load(bytes, &m_project);
    EXPECT_EQ(0, read.ok);
    EXPECT_TRUE(read.cursorAtEnd);
    // Only the comparison that used the missing field is replaced; the other side of the AND keeps
    // its meaning.
    EXPECT_EQ(QStringLiteral("[Salary] > 10 AND FALSE"), TextOf(read.expression));

    const CReadResult alone =
        Load(Store(*Expr(Bin(Field(m_name), kOpEqual, Text("x"))), 1), &m_project);
    EXPECT_EQ(0, alone.ok);
    EXPECT_TRUE(RootOf(alone.expression)->IsAlwaysFalse());
}

TEST_F(StoredFormTest, DamagedDataIsReportedAndNeverReadPastTheEnd)
{
    const std::vector<uint8_t> good =
        Store(*Expr(Bin(Field(m_name), kOpEqual, Text(QStringLiteral("Smith")))), kFormat1);
    // Every truncation is damage, read within the bytes that remain.
    for (size_t n = 0; n < good.size(); ++n) {
        SCOPED_TRACE(n);
        // The shortened data gets a vector of its own, so a read past its end would leave the
        // buffer instead of landing in the remaining good bytes.
        const std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(n));
        const CReadResult read = Load(cut, &m_project);
        EXPECT_EQ(0, read.ok);
        EXPECT_TRUE(read.cursorAtEnd);
    }

    std::vector<uint8_t> badHeader = good;
    badHeader[1] = 0x01;
    const CReadResult header = Load(badHeader, &m_project);
    EXPECT_EQ(0, header.ok);
    // A bad header yields no expression at all, unlike the damaged node below, where an expression
    // without a root remains.
    EXPECT_FALSE(header.expression);

    // An IS test byte of 4 is damage: the test is dropped.
    std::vector<uint8_t> isTest = Store(*Expr(XExprPtr(new CExprIsHiddenNode(m_name, 3))), 1);
    isTest[7] = 4;
    const CReadResult test = Load(isTest, &m_project);
    EXPECT_EQ(0, test.ok);
    EXPECT_TRUE(test.cursorAtEnd);
    EXPECT_FALSE(RootOf(test.expression));
}

TEST_F(StoredFormTest, ImpossibleLengthsAndDepthsReadAsFalse)
{
    // A valid beginning shared by the cases below, so that each failure comes from the node bytes
    // behind it.
    const std::vector<uint8_t> head = {0xF7, 0x00, 0x01, 0xF7, 0x01, 0x01};
    auto withHead = [&](std::vector<uint8_t> tail) {
        std::vector<uint8_t> bytes = head;
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        return bytes;
    };
    const std::vector<std::vector<uint8_t>> cases = {
        // a negative narrow length
        withHead({0x06, 0x03, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x01}),
        // a wide length of 2^31-1 units behind a comparison
        withHead({0x04, 0x00, 0x0B, 0x06, 0x03, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                  0xFF, 0x7F, 0x41, 0x00}),
        // a short length whose bytes do not remain
        withHead({0x06, 0x03, 0x09, 'a', 'b', 0x01}),
    };
    for (const auto& bytes : cases) {
        const CReadResult read = Load(bytes, &m_project);
        EXPECT_EQ(0, read.ok);
        EXPECT_TRUE(read.cursorAtEnd);
        ASSERT_TRUE(read.expression);
        EXPECT_TRUE(RootOf(read.expression)->IsAlwaysFalse());
    }

    // 100,000 NOT nodes deep.
    std::vector<uint8_t> deep = head;
    // Each NOT costs one byte, so a modest input describes a tree far past the cap. The reader has
    // to stop while descending, not after building it.
    deep.insert(deep.end(), 100000, kNodeNot);
    deep.insert(deep.end(), {0x06, 0x04, 0x01, 0x01});
    const CReadResult read = Load(deep, &m_project);
    EXPECT_EQ(0, read.ok);
    EXPECT_TRUE(read.cursorAtEnd);
    EXPECT_TRUE(RootOf(read.expression)->IsAlwaysFalse());

    // At the cap a deep tree is read whole and written back; one level more is damage.
    std::vector<uint8_t> allowed = head;
    // Exactly kMaxNodeDepth NOT nodes above one boolean constant, the deepest tree that is
    // accepted.
    allowed.insert(allowed.end(), kMaxNodeDepth, kNodeNot);
    allowed.insert(allowed.end(), {0x06, 0x04, 0x01, 0x01});
    const CReadResult atCap = Load(allowed, &m_project);
    EXPECT_EQ(1, atCap.ok);
    EXPECT_EQ(allowed, Store(*atCap.expression, kFormat1));
    // One more NOT goes in right behind the header and takes the same data over the cap.
    allowed.insert(allowed.begin() + static_cast<long>(head.size()), kNodeNot);
    EXPECT_EQ(0, Load(allowed, &m_project).ok);
    // The writer keeps the same limit and throws while measuring, before any byte is written.
    EXPECT_THROW(Expr(Not(RootOf(atCap.expression)))->GetBufferSize(), CExprGeneralError);
}

TEST_F(StoredFormTest, EmptyInputAndUnstorableTrees)
{
    const std::vector<uint8_t> none;
    EXPECT_EQ(0, Load(none, &m_project).ok);
    EXPECT_FALSE(Load(none, &m_project).expression);

    // An unknown node tag gives no root, without damage.
    const CReadResult unknown = Load({0xF7, 0x00, 0x01, 0xF7, 0x01, 0x01, 0x0F}, &m_project);
    // The flag stays 1, so a caller that looks only at damage must still ask IsEmpty before using
    // the result.
    EXPECT_EQ(1, unknown.ok);
    ASSERT_TRUE(unknown.expression);
    EXPECT_TRUE(unknown.expression->IsEmpty());

    // Without a root there is nothing to store, and a pair value has no stored form; both fail at
    // the size query.
    EXPECT_THROW(CExpression().GetBufferSize(), CExprGeneralError);
    EXPECT_THROW(Expr(Const(XVariant::InitPair(1, 2)))->GetBufferSize(), CExprGeneralError);

    const XPtr<CExpression> boolean = CExpression::CreateFromBoolean(true);
    EXPECT_EQ(QStringLiteral("TRUE"), RoundTrip(boolean, kFormat1));
    // 6 bytes before the root plus 4 for the boolean constant.
    EXPECT_EQ(10, boolean->GetBufferSize());
}

}  // namespace
