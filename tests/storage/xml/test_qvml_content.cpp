/*
 * Checks the value rules of the content reader and its pass over the hierarchy. The value tests
 * call the money conversion, the text collection and the link splitter directly. The hierarchy
 * tests turn an XML string into a read context with ReadStyles, run ReadHierarchyParse on it and
 * then look at the position records. A record is found by id in the positions table and by place
 * in a children list. The two can differ, so tests ask both.
 */
#include <gtest/gtest.h>

#include <QString>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ContentReadFixture.h"
#include "XmlTestSupport.h"
#include "storage/FileResult.h"
#include "storage/xml/CPos.h"
#include "storage/xml/CPrs.h"
#include "storage/xml/ContentSupport.h"

namespace {

using namespace qvtest;
using namespace QVML;

// ---- Values ----------------------------------------------------------------------------------

TEST(QvmlMoney, CurrencyIsHalfToEvenWhenItFits)
{
    // The amount is scaled by 10000: 0.00025 becomes 2.5 and rounds to 2, 0.00035 becomes 3.5 and
    // rounds to 4. 922337203685477.625 becomes 9223372036854776250, above the int64 maximum of
    // 9223372036854775807, so the out of range value comes back, for either sign.
    const struct {
        double amount;
        int64_t currency;
    } cases[] = {
        {12.5, 125000},
        {1234567.89, 12345678900},
        // Ties go to the even neighbour.
        {0.00025, 2},
        {0.00035, 4},
        {2.00005, 20000},
        {-0.00025, -2},
        {-12.5, -125000},
        {922337203685477.625, kCurrencyOutOfRange},
        {-922337203685477.625, kCurrencyOutOfRange},
        {1e300, kCurrencyOutOfRange},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MoneyToCurrency(c.amount), c.currency) << c.amount;
    }
}

TEST(QvmlPersonTexts, IdOrderAndTheLaterTextOfAnIdWins)
{
    QV4::CFieldTexts texts;
    texts.Set(7, QStringLiteral("seven"));
    texts.Set(2, QStringLiteral("two"));
    texts.Set(7, QStringLiteral("seven again"));
    // A null text still makes an entry: Find(4) must give an empty string, while an id that was
    // not set gives a null pointer.
    texts.Set(4, QString());
    texts.Set(2, QStringLiteral("two again"));
    texts.Set(7, QStringLiteral("seven last"));
    texts.Finish();
    std::vector<std::pair<int32_t, QString>> seen(texts.begin(), texts.end());
    const std::vector<std::pair<int32_t, QString>> expected = {
        {2, QStringLiteral("two again")}, {4, QString()}, {7, QStringLiteral("seven last")}};
    EXPECT_EQ(seen, expected);
    ASSERT_NE(texts.Find(4), nullptr);
    EXPECT_TRUE(texts.Find(4)->isEmpty());
    // 3 lies between two stored ids and 8 beyond the last, so a search that settles for a
    // neighbour fails here.
    EXPECT_EQ(texts.Find(3), nullptr);
    EXPECT_EQ(texts.Find(8), nullptr);
}

// Few texts sort in place and many by merging: either way the id order, the later text of an
// id winning.
TEST(QvmlPersonTexts, AnyNumberOfTextsKeepsTheLaterOfAnId)
{
    for (const int count : {1, 2, 15, 16, 17, 40}) {
        QV4::CFieldTexts texts;
        std::map<int32_t, QString> expected;
        for (int i = 0; i < count; ++i) {
            // The ids run 0, 7, 3, 10, 6, 2, 9, 5, 1, 8, 4 and then repeat. Counts 1 and 2 hold no
            // duplicate, 15 sets the first four ids twice and 40 sets each id at least three
            // times.
            const int32_t id = (i * 7) % 11;
            texts.Set(id, QString::number(i));
            expected[id] = QString::number(i);
        }
        texts.Finish();
        const std::vector<std::pair<int32_t, QString>> seen(texts.begin(), texts.end());
        EXPECT_EQ(seen,
                  (std::vector<std::pair<int32_t, QString>>(expected.begin(), expected.end())))
            << count;
    }
}

TEST(QvmlLinkText, CaptionAndAddressSplitAtTheFirstColonSpace)
{
    const struct {
        const char* text;
        const char* shown;
        const char* address;
    } cases[] = {
        {"cap:  addr", "cap", "addr"}, {"cap: ", "cap", ""},         {"no link", "no link", ""},
        {"a: b: c", "a", "b: c"},      {"http://x", "http://x", ""},
    };
    for (const auto& c : cases) {
        const SLinkText link = SplitLinkText(QString::fromLatin1(c.text));
        EXPECT_EQ(link.shown, QString::fromLatin1(c.shown)) << c.text;
        EXPECT_EQ(link.address, QString::fromLatin1(c.address)) << c.text;
    }
}

// ---- Hierarchy parse pass ----------------------------------------------------------------------

QV4::CPos* Position(SStyleRead& read, const char* id)
{
    return read.Info<QV4::CPos>(kTablePositions, id);
}

std::vector<std::string> ChildIds(SStyleRead& read, const QV4::CPos& record)
{
    std::vector<std::string> ids;
    for (const auto& child : record.children) {
        QString id;
        read.tree.Attribute(child->GetNode(), read.tree.FindName("", "id"), id);
        ids.push_back(id.toStdString());
    }
    return ids;
}

TEST(QvmlHierarchyParse, GroupsCoBoxesAndFlags)
{
    auto read =
        ReadStyles("",
                   "<hierarchy><company id='c'>"
                   "<position id='a'>"
                   "<group id='empty' type='department'/>"
                   "<position id='a1'/>"
                   "<group id='as1' type='assistants'><position id='x1'/></group>"
                   "<group id='as2' type='assistants'><position id='x2'/></group>"
                   "<group id='dep' type='department'><position id='d1'/></group>"
                   "</position>"
                   "<position id='m'>"
                   "<group id='co' type='comanagers'><position id='c1'/><position id='c2'/></group>"
                   "<position id='cb' type='cobox'><position id='r1'/></position>"
                   "</position>"
                   "<position id='a1'/>"
                   "<position><position id='lost'/></position>"
                   "<position id='f' type='odd'><boxView autoWidth='False' autoHeight='false' "
                   "hidden='true' collapseAt='true' selected='true' breakAt='true'/></position>"
                   "</company></hierarchy>");
    ASSERT_EQ(ReadHierarchyParse(*read->context), ywx::kFileOk);
    auto* root = read->Default<QV4::CPos>(kTablePositions);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(ChildIds(*read, *root), (std::vector<std::string>{"a", "m", "f"}));
    // A childless department stays out of the tree; assistants groups go to the front, the
    // later first.
    auto* a = Position(*read, "a");
    // as1 goes to the front first and as2 then in front of it, while a1 and dep keep their file
    // order behind them.
    EXPECT_EQ(ChildIds(*read, *a), (std::vector<std::string>{"as2", "as1", "a1", "dep"}));
    EXPECT_NE(Position(*read, "empty"), nullptr);
    EXPECT_EQ(Position(*read, "x1")->parentId, QStringLiteral("as1"));
    // The parent id is the company's, although the record itself hangs under the table's default
    // record.
    EXPECT_EQ(a->parentId, QStringLiteral("c"));
    // The co-box joins the co-managers group before it, at the front.
    auto* m = Position(*read, "m");
    EXPECT_EQ(ChildIds(*read, *m), (std::vector<std::string>{"co"}));
    EXPECT_EQ(ChildIds(*read, *Position(*read, "co")),
              (std::vector<std::string>{"cb", "c1", "c2"}));
    EXPECT_EQ(Position(*read, "cb")->kind, QV4::CPos::kKindCoBox);
    // Elements without an id, or with a taken one, are skipped with their subtrees.
    EXPECT_EQ(Position(*read, "lost"), nullptr);
    // Flags: only the exact word "false" turns automatic sizing off.
    auto* f = Position(*read, "f");
    EXPECT_EQ(f->kind, QV4::CPos::kKindBox);
    // An unknown type word falls back to a plain box, but the word itself is kept.
    EXPECT_EQ(f->typeWord, QStringLiteral("odd"));
    // 0x100 and 0x200 come from hidden and collapseAt. 'False' is not the exact word, so automatic
    // width keeps 0x800; 'false' drops 0x1000, which the box a1 without a view has.
    EXPECT_EQ(f->layoutFlags, 0x100u | 0x200u | 0x800u);
    EXPECT_TRUE(f->selected);
    EXPECT_TRUE(f->startsSubChart);
    EXPECT_NE(f->chart, nullptr);
    // A box without a view: automatic size, shown, default styles.
    auto* a1 = Position(*read, "a1");
    EXPECT_EQ(a1->layoutFlags, 0x800u | 0x1000u);
    EXPECT_NE(a1->box, nullptr);
    EXPECT_EQ(a1->person, nullptr);
}

// A box takes each of its view attributes from the first box view that has it, even an empty
// one; later views only fill what the earlier ones leave out.
TEST(QvmlHierarchyParse, EachViewAttributeComesFromTheFirstViewThatHasIt)
{
    auto read = ReadStyles("",
                           "<hierarchy><company>"
                           "<position id='a'><boxView autoWidth='false' selected=''/>"
                           "<other hidden='true'/>"
                           "<boxView selected='true' hidden='true' autoWidth='true'/>"
                           "<boxView collapseAt='true' autoHeight='false' hidden='false'/>"
                           "</position>"
                           "<group id='g' type='department'><boxView hidden='true'/>"
                           "<position id='b'/></group>"
                           "</company></hierarchy>");
    ASSERT_EQ(ReadHierarchyParse(*read->context), ywx::kFileOk);
    auto* a = Position(*read, "a");
    ASSERT_NE(a, nullptr);
    // The first view settles autoWidth as false and selected as empty, which does not select. The
    // second settles hidden as true, and the third adds collapseAt and autoHeight. Both sizing
    // bits are therefore off.
    EXPECT_EQ(a->layoutFlags, 0x100u | 0x200u);
    EXPECT_FALSE(a->selected);
    EXPECT_FALSE(a->startsSubChart);
    auto* g = Position(*read, "g");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->kind, QV4::CPos::kKindGroup);
    // A group takes no flags from its view, nor the automatic sizing bits that a box without a
    // view gets.
    EXPECT_EQ(g->layoutFlags, 0u);
}

TEST(QvmlHierarchyParse, AVeryDeepChainNeedsNoRecursion)
{
    constexpr int kDepth = 100000;
    std::string chain;
    // The longest level takes 22 characters to open and 11 to close, so 40 for each is enough to
    // avoid growing the string.
    chain.reserve(kDepth * 40);
    for (int i = 0; i < kDepth; ++i) {
        chain += "<position id='p" + std::to_string(i) + "'>";
    }
    for (int i = 0; i < kDepth; ++i) {
        chain += "</position>";
    }
    auto read = ReadStyles("", "<hierarchy><company>" + chain + "</company></hierarchy>");
    ASSERT_EQ(ReadHierarchyParse(*read->context), ywx::kFileOk);
    const QV4::CPos* record = read->Default<QV4::CPos>(kTablePositions);
    int depth = 0;
    // The walk starts at the root record, which is no box itself, so each step down counts one
    // box.
    while (record && !record->children.empty()) {
        record = record->children.front().Get();
        ++depth;
    }
    EXPECT_EQ(depth, kDepth);
}

}  // namespace
