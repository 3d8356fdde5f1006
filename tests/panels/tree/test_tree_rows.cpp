/*
 * Checks how a chart's boxes become the flat row list of the tree, and how that list is turned
 * into export text and drag data. The row tests build a small chart, run CTreeRows over it with a
 * fake value reader and compare the result as a compact outline. Rows are stored in display order
 * with a level, a parent and an end, so opening a row changes what is shown without moving any
 * row. The export and drag tests compare exact text and bytes, as other programs read them.
 */
#include <gtest/gtest.h>

#include <QString>
#include <vector>

#include "TreeFakes.h"
#include "panels/tree/CTreeRows.h"
#include "panels/tree/TreeExportText.h"
#include "panels/tree/TreeViewFormat.h"

using namespace ywx;
using qvtree::CTrChart;
using qvtree::CTrPosition;
using qvtree::CTrRecord;

namespace {

const std::vector<int32_t> kNameColumn{1};

// The cast is unchecked, so this reader fits charts made of CTrPosition boxes and nothing else.
QString ReadFake(XChPosition* position, int32_t fieldId)
{
    return static_cast<CTrPosition*>(position)->Value(fieldId);
}

// The rows as "text@level" in display order, group rows as "G@level".
std::vector<std::string> Outline(const CTreeRows& rows)
{
    // Walks the stored rows, closed ones included, so an outline does not depend on what is open.
    std::vector<std::string> out;
    for (int32_t row = 0; row < rows.RowCount(); ++row) {
        const std::string name =
            rows.IsGroupRow(row) ? std::string("G") : rows.Text(row, 0).toStdString();
        out.push_back(name + "@" + std::to_string(rows.Row(row).level));
    }
    return out;
}

// The text of a row's parent, "root" for a top row.
std::string ParentOf(const CTreeRows& rows, int32_t row)
{
    const int32_t parent = rows.Row(row).parent;
    // Tested before the number is used as a row, since a top row has no parent to look up.
    if (parent == CTreeRows::kNoRow) {
        return "root";
    }
    return rows.IsGroupRow(parent) ? "G" : rows.Text(parent, 0).toStdString();
}

}  // namespace

TEST(TreeRowsTest, AssistantsComeFirstAndUnshownKindsHandTheirBoxesUp)
{
    XPtr<CTrChart> chart(new CTrChart);
    CTrPosition* top = chart->Add(kLinkSubordinate, nullptr);    // P1
    CTrPosition* sub1 = chart->Add(kLinkSubordinate, top);       // P2
    chart->Add(kLinkAssistant, top, true);                       // P3
    CTrPosition* group = chart->Add(kLinkGroup, top);            // P4
    chart->Add(kLinkAssistant, top, true);                       // P5
    chart->Add(kLinkSubordinate, group);                         // P6
    chart->Add(kLinkSubordinate, sub1);                          // P7
    CTrPosition* unnumbered = chart->Add(kLinkUnnumbered, top);  // P8
    chart->Add(kLinkSubordinate, unnumbered);                    // P9

    CTreeRows rows;
    rows.Build(top, kNameColumn, &ReadFake);
    // The assistants P3 and P5 move ahead of P2 but keep their own order. P4 and P8 get no row,
    // and their boxes P6 and P9 rise to level 1, the level the skipped box would have had.
    EXPECT_EQ(Outline(rows),
              (std::vector<std::string>{"P1@0", "P3@1", "P5@1", "P2@1", "P7@2", "P6@1", "P9@1"}));
    EXPECT_EQ(ParentOf(rows, 5), "P1");  // under the nearest shown box above the group
    EXPECT_EQ(rows.DeepestLevel(), 2);
    EXPECT_EQ(rows.FindPositionRow(7), 4);
    EXPECT_EQ(rows.FindPositionRow(4), CTreeRows::kNoRow);
    EXPECT_EQ(rows.ChildCount(CTreeRows::kNoRow), 1);
    // The five are P3, P5, P2, P6 and P9; P7 belongs to P2.
    EXPECT_EQ(rows.ChildCount(0), 5);
    // The end is one past the last row of the branch, so P1 with rows 0 to 6 ends at 7.
    EXPECT_EQ(rows.Row(0).end, 7);
}

TEST(TreeRowsTest, CoManagedBoxesShareAGroupRowAndTheCoBoxHangsBelowTheLast)
{
    XPtr<CTrChart> chart(new CTrChart);
    CTrPosition* top = chart->Add(kLinkSubordinate, nullptr);  // P1
    chart->Add(kLinkCoManaged, top);                           // P2 (A)
    CTrPosition* b = chart->Add(kLinkCoManaged, top);          // P3 (B)
    CTrPosition* coBox = chart->Add(kLinkCoBox, top);          // P4 (C)
    chart->Add(kLinkCoManaged, coBox);                         // P5 (D)
    chart->Add(kLinkSubordinate, b);                           // P6
    CTrPosition* second = chart->Add(kLinkCoBox, top);         // P7: a second co-box
    chart->Add(kLinkSubordinate, second);                      // P8

    CTreeRows rows;
    rows.Build(top, kNameColumn, &ReadFake);
    // The group row is the parent of P2 and P3 but shares their level, so it adds no depth. The
    // co-box P4 has no row, and its box P5 goes under P3, the last co-managed box, after P3's own
    // P6. The second co-box is dropped together with P8.
    EXPECT_EQ(Outline(rows),
              (std::vector<std::string>{"P1@0", "G@1", "P2@1", "P3@1", "P6@2", "P5@2"}));
    EXPECT_EQ(ParentOf(rows, 2), "G");
    EXPECT_EQ(ParentOf(rows, 5), "P3");
    EXPECT_EQ(rows.FindPositionRow(8), CTreeRows::kNoRow);
}

TEST(TreeRowsTest, CoBoxesOfNestedManagersStayWithTheirOwnManagers)
{
    // B heads co-managed boxes of its own; the top's co-box still goes under B, not into B's
    // group.
    XPtr<CTrChart> chart(new CTrChart);
    CTrPosition* top = chart->Add(kLinkSubordinate, nullptr);  // P1
    CTrPosition* b = chart->Add(kLinkCoManaged, top);          // P2
    chart->Add(kLinkCoManaged, b);                             // P3
    chart->Add(kLinkCoBox, b);                                 // P4
    CTrPosition* coBox = chart->Add(kLinkCoBox, top);          // P5
    chart->Add(kLinkSubordinate, coBox);                       // P6

    CTreeRows rows;
    rows.Build(top, kNameColumn, &ReadFake);
    const int32_t p6 = rows.FindPositionRow(6);
    // ParentOf uses the number as a row, so the test must stop here if P6 was not placed.
    ASSERT_NE(p6, CTreeRows::kNoRow);
    // P3 is the last co-managed box of the inner manager and would be the wrong parent; P2 is the
    // last one of the top itself.
    EXPECT_EQ(ParentOf(rows, p6), "P2");
}

TEST(TreeRowsTest, NoColumnsOrNoTopMakeNoRowsAndALoopIsCut)
{
    XPtr<CTrChart> chart(new CTrChart);
    CTrPosition* top = chart->Add(kLinkSubordinate, nullptr);
    CTrPosition* child = chart->Add(kLinkSubordinate, top);
    CTreeRows rows;
    rows.Build(top, {}, &ReadFake);
    EXPECT_EQ(rows.RowCount(), 0);
    rows.Build(nullptr, kNameColumn, &ReadFake);
    EXPECT_EQ(rows.RowCount(), 0);
    // Level 0 is a real level, so -1 says that there are no rows.
    EXPECT_EQ(rows.DeepestLevel(), -1);

    // A damaged chart that lists the top below its own child.
    child->m_children.emplace_back(top);
    rows.Build(top, kNameColumn, &ReadFake);
    // The walk stops when it meets P1 for the second time, which leaves one row each for P1 and
    // P2.
    EXPECT_EQ(rows.RowCount(), 2);
    // Takes the ring apart before the chart is released at the end of the test.
    child->m_children.clear();
}

TEST(TreeRowsTest, LineBreaksInValuesBecomeSpaces)
{
    XPtr<CTrChart> chart(new CTrChart);
    CTrPosition* top = chart->Add(kLinkSubordinate, nullptr);
    top->m_values[2] = QStringLiteral("a\r\nb\rc\nd");
    CTreeRows rows;
    rows.Build(top, {1, 2}, &ReadFake);
    // A carriage return with its line feed counts as one break and gives one space, not two.
    EXPECT_EQ(rows.Text(0, 1), QStringLiteral("a b c d"));
    // Column 7 lies beyond the two that were built and reads as empty text.
    EXPECT_EQ(rows.Text(0, 7), QString());
}

TEST(TreeRowsTest, LevelsOpenAndTheDeepestShownLevelFollows)
{
    XPtr<CTrChart> chart(new CTrChart);
    CTrPosition* top = chart->Add(kLinkSubordinate, nullptr);  // P1, row 0
    CTrPosition* a = chart->Add(kLinkSubordinate, top);        // P2, row 1
    CTrPosition* aa = chart->Add(kLinkSubordinate, a);         // P3, row 2
    chart->Add(kLinkSubordinate, aa);                          // P4, row 3
    CTrPosition* b = chart->Add(kLinkSubordinate, top);        // P5, row 4
    chart->Add(kLinkCoManaged, b);                             // P6, row 6 under the group
    chart->Add(kLinkCoBox, b);                                 // P7
    CTreeRows rows;
    rows.Build(top, kNameColumn, &ReadFake);
    // P5 is row 4 and its co-managed box P6 makes a group row directly after it.
    const int32_t group = 5;
    ASSERT_TRUE(rows.IsGroupRow(group));

    // A chosen level opens the box rows above it: with 2, P1 at level 0 and P2 at level 1 open,
    // while P3 at level 2 is shown closed. The group row stays open in each case, even when a
    // closed box hides it.
    const struct {
        int32_t chosen;
        std::vector<bool> open;  // P1, P2, P3, group
        int32_t deepestShown;
    } cases[] = {
        {0, {false, false, false, true}, 0},
        {2, {true, true, false, true}, 2},
        {3, {true, true, true, true}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        // The quiet call changes the open flags from row 0 on; the recount after it brings the
        // count of shown rows up to date before the deepest level is read.
        rows.ApplyLevelQuiet(0, c.chosen);
        rows.RecountVisible();
        EXPECT_EQ(rows.Row(0).expanded, c.open[0]);
        EXPECT_EQ(rows.Row(1).expanded, c.open[1]);
        EXPECT_EQ(rows.Row(2).expanded, c.open[2]);
        EXPECT_EQ(rows.Row(group).expanded, c.open[3]);
        EXPECT_EQ(rows.DeepestVisibleLevel(), c.deepestShown);
    }

    // Opening and closing one row keeps the count without a walk.
    rows.ApplyLevelQuiet(0, 1);
    rows.RecountVisible();
    EXPECT_EQ(rows.DeepestVisibleLevel(), 1);
    rows.SetExpanded(1, true);
    EXPECT_EQ(rows.DeepestVisibleLevel(), 2);
    rows.SetExpanded(2, true);
    EXPECT_EQ(rows.DeepestVisibleLevel(), 3);
    // Closing P1 hides the rest but leaves the open flags of P2 and P3 alone, so opening it again
    // brings level 3 straight back.
    rows.SetExpanded(0, false);
    EXPECT_EQ(rows.DeepestVisibleLevel(), 0);
    rows.SetExpanded(0, true);
    EXPECT_EQ(rows.DeepestVisibleLevel(), 3);
    // P1 to P5 are shown; P5 is closed and hides the group row and P6.
    EXPECT_EQ(rows.VisibleRows().size(), 5u);
}

TEST(TreeExportTest, HeaderIndentsValuesAndTheCoBoxLast)
{
    XPtr<CTrChart> chart(new CTrChart);
    CTrPosition* top = chart->Add(kLinkSubordinate, nullptr);  // P1
    CTrPosition* coBox = chart->Add(kLinkCoBox, top);          // P2
    CTrPosition* a = chart->Add(kLinkCoManaged, top);          // P3
    CTrPosition* d = chart->Add(kLinkCoManaged, coBox);        // P4
    // The tabs before a box follow the length of its record chain, not its place in the chart: no
    // record above gives none, one gives one tab, two give two.
    XPtr<CTrRecord> topRecord(new CTrRecord(nullptr));
    XPtr<CTrRecord> middle(new CTrRecord(topRecord.Get()));
    top->m_record = topRecord;
    a->m_record = middle;
    d->m_record = XPtr<CTrRecord>(new CTrRecord(middle.Get()));
    top->m_values[2] = QStringLiteral("x\ty");
    top->m_values[3] = QStringLiteral("l1\r\nl2");
    a->m_values[2] = QStringLiteral("two");

    const QString text = BuildTreeExportText(top, {1, 2, 3}, 2, &ReadFake);
    const QString nbsp(QChar(0x00A0));
    // Tabs separate the levels and line breaks the boxes, so a tab inside a value becomes a
    // no-break space and a line break a plain space. Missing values keep their comma, as in "P4, ,
    // ". The co-box has no line, and its P4 follows P3 although the co-box was added first.
    EXPECT_EQ(text, QStringLiteral("LEVEL 1\tLEVEL 2\tLEVEL 3\r\n") + QStringLiteral("P1, x") +
                        nbsp + QStringLiteral("y, l1 l2\r\n") + QStringLiteral("\tP3, two, \r\n") +
                        QStringLiteral("\t\tP4, , \r\n"));

    // Without a record a box has no tabs and the header starts at 1.
    XPtr<CTrChart> plain(new CTrChart);
    CTrPosition* alone = plain->Add(kLinkSubordinate, nullptr);
    EXPECT_EQ(BuildTreeExportText(alone, kNameColumn, 0, &ReadFake),
              QStringLiteral("LEVEL 1\r\nP1\r\n"));
}

TEST(TreeViewFormatTest, CountThenIdsLittleEndian)
{
    EXPECT_EQ(EncodeTreeViewFormat({}), QByteArray("\x00\x00", 2));
    // The length is passed explicitly because the text holds zero bytes, at which a plain C string
    // would end.
    EXPECT_EQ(EncodeTreeViewFormat({1, 0x01020304}),
              QByteArray("\x02\x00\x01\x00\x00\x00\x04\x03\x02\x01", 10));

    // 0xFFFF ids no longer fit the short count.
    const std::vector<int32_t> many(0xFFFF, 7);
    const QByteArray bytes = EncodeTreeViewFormat(many);
    ASSERT_EQ(bytes.size(), 6 + 4 * 0xFFFF);
    // The short count is filled with 0xFFFF and a four-byte count follows, here 0x0000FFFF, so the
    // ids begin at byte 6 instead of 2.
    EXPECT_EQ(bytes.left(6), QByteArray("\xFF\xFF\xFF\xFF\x00\x00", 6));
    EXPECT_EQ(bytes.mid(6, 4), QByteArray("\x07\x00\x00\x00", 4));
    EXPECT_EQ(RegisterTreeViewFormat(), QStringLiteral("application/x-quorvin-cxorgtreeview"));
}
