/*
 * Checks how a form of cells is sized: a width pass measures the items and sets column widths,
 * then a height pass sets row heights from what was measured. Besides the grid a form has two
 * strips, addressed by negative columns: -4 and -3 are the left and right halves of strip 1, -2
 * and -1 those of strip 0. Results land in the box, where -1 marks a size not yet known. The tests
 * before the fixture use fakes with chosen natural sizes; the fixture runs the same sizer over a
 * real layout.
 */
#include <gtest/gtest.h>

#include <vector>

#include "FormSizerFakes.h"
#include "boxes/L6RootFixture.h"
#include "boxes/content/CFormSizer.h"

using nsLayoutBox::CFormSizer;
using qvtest::CFakeBox;
using qvtest::CFakeForm;
using qvtest::CFakeTerm;

namespace {

constexpr double kEps = 1e-9;

// Runs the passes in their normal order with no layout information. A height of 0 asks for no more
// than the content needs.
void Size(CFakeForm& form, CFakeBox& box, double width, double height = 0.0)
{
    CFormSizer sizer(&form, &box, nullptr);
    sizer.SizeWidth(width);
    sizer.SizeHeight(height);
}

}  // namespace

TEST(FormSizerTest, ASpanningCellWidensTheColumnsItCoversInProportion)
{
    CFakeForm form(2, 2);
    form.Add(0, 0, 1.0, 0.2);
    form.Add(0, 1, 1.0, 0.2);
    form.Cell(1, 0).columns = 2;
    CFakeTerm* wide = form.Add(1, 0, 3.0, 0.2);
    form.Cell(1, 1).columns = 0;  // covered by the span
    CFakeBox box(form, 0.2);

    Size(form, box, 0.5);

    // Need 3 - 0.2 = 2.8 over widths 2: both columns 1.4; the spanning item gets the span.
    EXPECT_NEAR(box.columns[0], 1.4, kEps);
    EXPECT_NEAR(box.columns[1], 1.4, kEps);
    EXPECT_NEAR(box.width, 3.0, kEps);
    EXPECT_NEAR(wide->width, 3.0, kEps);
    EXPECT_NEAR(wide->x, 0.0, kEps);
}

TEST(FormSizerTest, ColumnWidthsFollowTheRequestedWidth)
{
    // One column takes at least the width asked for.
    {
        CFakeForm form(1, 1);
        CFakeTerm* item = form.Add(0, 0, 0.5, 0.2);
        CFakeBox box(form);
        Size(form, box, 2.0);
        EXPECT_NEAR(box.columns[0], 2.0, kEps);
        EXPECT_NEAR(item->width, 2.0, kEps);
    }
    // Columns with nothing to measure share the width equally.
    {
        CFakeForm form(1, 3);
        CFakeBox box(form, 0.1);
        // 3.2 less two gaps of 0.1 leaves 3.0, or 1.0 for each of three.
        Size(form, box, 3.2);
        for (const double w : box.columns) {
            EXPECT_NEAR(w, 1.0, kEps);
        }
        EXPECT_NEAR(box.width, 3.2, kEps);
    }
    // Spare width is spread over measured columns in proportion.
    {
        CFakeForm form(1, 2);
        form.Add(0, 0, 1.0, 0.2);
        form.Add(0, 1, 3.0, 0.2);
        CFakeBox box(form, 0.2);
        // 8.2 less the gap is 8 for measured widths of 1 and 3, so both double.
        Size(form, box, 8.2);
        EXPECT_NEAR(box.columns[0], 2.0, kEps);
        EXPECT_NEAR(box.columns[1], 6.0, kEps);
    }
}

TEST(FormSizerTest, PresetWidthsAreMinimumsInWidthMode0)
{
    CFakeForm form(1, 3);
    form.widthMode = 0;
    // 1.5 raises its column, -1 sets no minimum, and 0.1 stays below the measured 1.0 and has no
    // effect.
    form.presets = {1.5, -1, 0.1};
    form.Add(0, 0, 1.0, 0.2);
    form.Add(0, 1, 1.0, 0.2);
    form.Add(0, 2, 1.0, 0.2);
    CFakeBox box(form);

    Size(form, box, 0.0);

    EXPECT_NEAR(box.columns[0], 1.5, kEps);
    EXPECT_NEAR(box.columns[1], 1.0, kEps);
    EXPECT_NEAR(box.columns[2], 1.0, kEps);
    EXPECT_FALSE(box.presetMode);
}

TEST(FormSizerTest, WidthMode1UsesTheBoxPresetsOnlyWithLayoutInformation)
{
    CFakeForm form(1, 2);
    form.widthMode = 1;
    form.Add(0, 0, 1.0, 0.2);
    form.Add(0, 1, 1.0, 0.2);
    {
        CFakeBox box(form);
        box.presetWidths = {2.0, 0.5};
        Size(form, box, 0.0);
        EXPECT_TRUE(box.presetMode);
        EXPECT_NEAR(box.columns[0], 1.0, kEps);
    }
    {
        CFakeBox box(form);
        box.presetWidths = {2.0, 0.5};
        // The sizer only passes the layout information on; any non-null pointer does.
        auto* info = reinterpret_cast<ywx::CLayoutInfo*>(&box);
        CFormSizer sizer(&form, &box, info);
        sizer.SizeWidth(0.0);
        // The preset 2.0 raises the first column; 0.5 is below the measured 1.0 and loses.
        EXPECT_NEAR(box.columns[0], 2.0, kEps);
        EXPECT_NEAR(box.columns[1], 1.0, kEps);
    }
}

TEST(FormSizerTest, AScaleLockedBoxInPresetModeKeepsItsColumnWidths)
{
    CFakeForm form(1, 2);
    form.Add(0, 0, 1.0, 0.2);
    form.Add(0, 1, 1.0, 0.2);
    for (const bool forced : {false, true}) {
        CFakeBox box(form);
        box.scaleLocked = true;
        box.presetMode = true;
        box.scaleForced = forced;
        Size(form, box, 4.0);
        // Locked columns stay at 1.0 and so fill half of the box's 4.0; scaleForced lifts the lock
        // and they grow to 2.0.
        EXPECT_NEAR(box.columns[0], forced ? 2.0 : 1.0, kEps) << forced;
        EXPECT_NEAR(box.width, 4.0, kEps);
    }
}

TEST(FormSizerTest, TheWidthCoversStripsDecorationAndTheMinimumSize)
{
    CFakeForm form(1, 1, 1, 1);
    form.Add(0, -4, 1.5, 0.2);
    form.Add(0, -1, 0.5, 0.2);
    form.Add(0, 0, 0.5, 0.2);
    CFakeBox box(form);
    box.halfGap = 0.1;
    Size(form, box, 0.0);
    // Strip 1 needs both halves as wide as its wider one plus the half gap.
    EXPECT_NEAR(box.width, 3.1, kEps);

    CFakeBox decorated(form);
    decorated.decoration = {2.0, 0.1};
    // Twice the decoration's 2.0 plus this 0.5 gives 4.5, more than the strip asks for.
    decorated.decorationExtra = 0.5;
    Size(form, decorated, 0.0);
    EXPECT_NEAR(decorated.width, 4.5, kEps);

    CFakeBox minimum(form);
    minimum.minimumSize = {5.0, 0.0};
    Size(form, minimum, 0.0);
    EXPECT_NEAR(minimum.width, 5.0, kEps);
}

// One cell's items and their expected widths. widths, fixed and expected run in parallel, one
// element per item, so they must be equally long.
struct SArrangeCase {
    const char* name;
    std::vector<double> widths;
    std::vector<bool> fixed;
    bool justified;
    int32_t alignment;
    double width;
    std::vector<double> expected;
};

// Unjustified items: fixed ones keep their width and free ones take the rest, 4 - 1 = 3; if the
// items are all fixed or all free, they scale together, so 1 and 3 in 8 become 2 and 6. Justified
// items keep their widths and the slack, 6 - 3 = 3, goes to one end by alignment or is halved
// between the first and last, 1 + 1.5 = 2.5.
TEST(FormSizerTest, ItemsOfACellShareItsWidth)
{
    const SArrangeCase cases[] = {
        {"fixed keeps, free takes the rest", {1, 1}, {true, false}, false, 0, 4, {1, 3}},
        {"exactly as wide as the items: kept", {2, 2}, {true, false}, false, 0, 4, {2, 2}},
        {"no fixed item: scaled", {1, 3}, {false, false}, false, 0, 8, {2, 6}},
        {"all fixed: scaled", {1, 1}, {true, true}, false, 0, 4, {2, 2}},
        {"nothing measured: equal shares",
         {0, 0, 0},
         {false, false, false},
         false,
         0,
         3,
         {1, 1, 1}},
        {"free items of no width share the rest",
         {1, 0, 0},
         {true, false, false},
         false,
         0,
         5,
         {1, 2, 2}},
        {"justified, slack to the last", {1, 1, 1}, {false, false, false}, true, 0, 6, {1, 1, 4}},
        {"justified, slack to the first", {1, 1, 1}, {false, false, false}, true, 2, 6, {4, 1, 1}},
        {"justified, slack halved", {1, 1, 1}, {false, false, false}, true, 4, 6, {2.5, 1, 2.5}},
        {"justified, alignment 6 halves too", {1, 1}, {false, false}, true, 6 | 8, 6, {3, 3}},
        {"one item is never justified", {1}, {false}, true, 2, 4, {4}},
    };
    for (const SArrangeCase& c : cases) {
        CFakeForm form(1, 1);
        std::vector<CFakeTerm*> items;
        for (size_t i = 0; i < c.widths.size(); ++i) {
            items.push_back(form.Add(0, 0, c.widths[i], 0.2, c.fixed[i], c.alignment));
        }
        CFakeBox box(form);
        box.justified = c.justified;
        Size(form, box, c.width);
        double x = 0;
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_NEAR(items[i]->width, c.expected[i], kEps) << c.name << " item " << i;
            EXPECT_NEAR(items[i]->x, x, kEps) << c.name << " item " << i;
            x += c.expected[i];
        }
    }
}

TEST(FormSizerTest, StripsReportTheirEmptyRuns)
{
    // Strip 1 (empty, full, empty) on the left; strip 0 (empty, full, empty, empty).
    CFakeForm form(1, 1, 3, 4);
    const double strip1Heights[] = {0.5, 0.6, 0.7};
    const double strip0Heights[] = {0.1, 0.2, 0.3, 0.4};
    for (int32_t k = 0; k < 3; ++k) {
        form.Add(k, -3, 1.0, strip1Heights[k]);
        // No item is added here, so the left half stays empty but for row 1, filled after the
        // loop.
        form.Cell(k, -4);
    }
    form.Add(1, -4, 0.5, 0.1);
    for (int32_t k = 0; k < 4; ++k) {
        form.Add(k, -1, 1.0, strip0Heights[k]);
        form.Cell(k, -2);
    }
    CFakeTerm* left0 = form.Add(1, -2, 0.5, 0.1);
    CFakeBox box(form);

    Size(form, box, 1.0, 0.0);

    // Strip 1 counts its empty run from the first row: 0.5, with the empty third row left out
    // because row 1 is filled.
    EXPECT_NEAR(box.extent1.left, 0.5, kEps);
    EXPECT_NEAR(box.extent1.right, 0.0, kEps);
    // Strip 0 counts from the last row up, 0.4 + 0.3, and stops at the filled row 1.
    EXPECT_NEAR(box.extent0.left, 0.7, kEps);
    EXPECT_NEAR(box.extent0.right, 0.0, kEps);
    // A fixed 1/72 is added once for the strip, not per row; strip 0 gets 4/72 in the same way.
    EXPECT_NEAR(box.total1, 1.8 + 1.0 / 72, kEps);
    EXPECT_NEAR(box.total0, 1.0 + 4.0 / 72, kEps);
    EXPECT_EQ(box.strip0Rows, (std::vector<double>{0.1, 0.2, 0.3, 0.4}));
    // The items of a strip row take the row's height.
    EXPECT_NEAR(left0->height, 0.2, kEps);
}

TEST(FormSizerTest, RowsTakeTheirTallestCellAndSpansWidenThem)
{
    CFakeForm form(3, 2);
    form.Add(0, 0, 1, 0.2);
    form.Add(1, 0, 1, 0.3);
    form.Add(2, 0, 1, 0.1);
    form.Cell(0, 1).rows = 2;
    CFakeTerm* tall = form.Add(0, 1, 1, 1.0);
    form.Cell(1, 1).rows = 0;
    CFakeTerm* short2 = form.Add(2, 1, 1, 0.15);
    CFakeBox box(form, 0.0, 0.1);

    Size(form, box, 0.0, 0.0);

    // Need 1.0 - 0.1 = 0.9 over heights 0.5: rows 0.36 and 0.54.
    EXPECT_NEAR(box.rows[0], 0.36, kEps);
    EXPECT_NEAR(box.rows[1], 0.54, kEps);
    EXPECT_NEAR(box.rows[2], 0.15, kEps);
    EXPECT_NEAR(box.height, 0.36 + 0.54 + 0.15 + 0.2, kEps);
    EXPECT_NEAR(tall->height, 1.0, kEps);
    EXPECT_NEAR(short2->height, 0.15, kEps);
}

TEST(FormSizerTest, ATallerBoxPlacesTheGridByItsVerticalAlignment)
{
    // The spare height is 1.5 - 0.5 = 1.0: alignment 0 gives no offset, 8 the whole of it, 16 and
    // 24 half.
    const struct {
        int32_t alignment;
        double offset;
    } cases[] = {{0, 0.0}, {8, 1.0}, {24, 0.5}, {16, 0.5}};
    for (const auto& c : cases) {
        CFakeForm form(1, 1);
        form.Add(0, 0, 1, 0.5);
        CFakeBox box(form);
        box.verticalAlignment = c.alignment;
        Size(form, box, 1.0, 1.5);
        EXPECT_NEAR(box.verticalOffset, c.offset, kEps) << c.alignment;
        EXPECT_NEAR(box.height, 1.5, kEps);
    }
}

TEST(FormSizerTest, AVerticalDecorationRaisesTheHeight)
{
    CFakeForm form(1, 1);
    form.Add(0, 0, 1, 0.5);
    CFakeBox box(form);
    box.decorationHorizontal = false;
    box.decoration = {0.3, 0.4};
    // With decorationHorizontal off the second number counts: 2 * 0.4 + 0.2 = 1.0, above the row's
    // 0.5.
    box.decorationExtra = 0.2;
    box.verticalAlignment = 0;
    Size(form, box, 1.0, 0.0);
    EXPECT_NEAR(box.height, 1.0, kEps);
}

TEST(FormSizerTest, SizingToWhatTheBoxAlreadyHasDoesNothing)
{
    CFakeForm form(1, 1);
    form.Add(0, 0, 1, 0.5);
    CFakeBox box(form);
    // Sizes that are already there make both passes return before measuring, which is why columns
    // and rows stay at their initial 0.
    box.width = 5.0;
    box.height = 2.0;
    Size(form, box, 5.0, 2.0);
    EXPECT_EQ(box.measures, 0);
    EXPECT_EQ(box.columns[0], 0.0);
    EXPECT_EQ(box.rows[0], 0.0);
}

TEST(FormSizerTest, AChangedMeasurementDropsTheHeightForAFreshRowPass)
{
    CFakeForm form(1, 1, 1, 0);
    // This item reports that measuring changed it, so the height and strip total set below are out
    // of date once the width pass has run.
    form.Add(0, 0, 1, 0.5)->reportsChange = true;
    CFakeBox box(form);
    box.height = 3.0;
    box.total1 = 2.0;
    CFormSizer sizer(&form, &box, nullptr);
    sizer.SizeWidth(1.0);
    EXPECT_EQ(box.height, -1.0);
    EXPECT_EQ(box.total1, -1.0);
    sizer.SizeHeight(0.0);
    EXPECT_NEAR(box.height, 0.5, kEps);
}

TEST(FormSizerTest, ARowPassOnAnUnmeasuredBoxRunsTheColumnPassFirst)
{
    CFakeForm form(1, 1);
    CFakeTerm* item = form.Add(0, 0, 1.2, 0.5);
    CFakeBox box(form);
    CFormSizer sizer(&form, &box, nullptr);
    // The row pass needs measured items, so an unknown width first triggers a column pass, which
    // finds 1.2.
    sizer.SizeHeight(0.0);
    EXPECT_NEAR(box.width, 1.2, kEps);
    EXPECT_NEAR(item->height, 0.5, kEps);
}

TEST(FormSizerTest, DamagedCountsAndSpansAreClamped)
{
    // A form that reports a million columns and rows: the sizer visits at most 256 of each and
    // gives the form no array to write a million widths into.
    CFakeForm form(1000000, 1000000, -5, 1000000);
    form.Add(0, 0, 1, 0.5);
    form.Cell(0, 255).columns = 1000000;
    form.Cell(0, 255).rows = 1000000;
    form.Add(0, 255, 2, 0.5);
    // Cells that claim more items than a cell holds; the last of them, past what the sizer
    // keeps, still counts.
    for (int32_t r = 1; r <= 20; ++r) {
        form.Cell(r, 0).reportedTerms = 1 << 30;
    }
    form.Add(20, 0, 3, 0.5);
    CFakeBox box(form);
    // Room for the 256 columns and rows the sizer visits; gaps lie between them, hence 255.
    box.columns.resize(256);
    box.rows.resize(256);
    box.columnGaps.assign(255, 0.0);
    box.rowGaps.assign(255, 0.0);

    Size(form, box, 0.0, 0.0);

    EXPECT_TRUE(form.widthsAsked);
    // The sizer asks about preset widths but passes no array, since the form would write as many
    // values as it has columns.
    EXPECT_FALSE(form.widthsGiven);
    // The bound is 1,310,720 requests, where a full scan of a million by a million cells would
    // take a million million.
    EXPECT_LT(form.cellRequests, 20L * 256 * 256);
    EXPECT_NEAR(box.columns[255], 2.0, kEps);
    EXPECT_NEAR(box.columns[0], 3.0, kEps);
    EXPECT_NEAR(box.rows[0], 0.5, kEps);
}

TEST(FormSizerTest, NoFormOrBoxSizesNothing)
{
    CFakeForm form(1, 1);
    CFakeBox box(form);
    CFormSizer noForm(nullptr, &box, nullptr);
    noForm.SizeWidth(2.0);
    noForm.SizeHeight(2.0);
    EXPECT_EQ(box.width, -1.0);
    CFormSizer noBox(&form, nullptr, nullptr);
    noBox.SizeWidth(2.0);
    noBox.SizeHeight(2.0);
}

namespace {

using namespace ywx;

// The sizer over a box design as the layout model gives it: a header and a footer row, two body
// rows of three columns, the first two columns of row 0 merged.
class FormSizerLayoutTest : public qvtest::L6RootTest {
protected:
    // First term of a cell, or null where the layout has no cell; negative columns reach the
    // strips here too.
    nsLayoutBox::ITerm* TermAt(CL6Root* layout, int32_t row, int32_t column)
    {
        nsLayoutBox::ICell* cell = layout->GetCell(row, column);
        return cell ? cell->GetTerm(0) : nullptr;
    }
};

}  // namespace

TEST_F(FormSizerLayoutTest, SizesTheGridAndStripsOfABoxDesign)
{
    CL6Root* layout = nullptr;
    {
        // Changes to the design are made inside this scope, which closes before the layout is
        // sized.
        qvtest::CSetUpScope setUp(*m_project);
        for (int32_t id = 1; id <= 7; ++id) {
            AddField(id);
        }
        layout = LayoutWith(1, 1, 2, 3);
        // Columns come before rows in this call, while Place takes the row first. Column 1 of row
        // 0 is covered by the merge, so no field goes there.
        layout->AddMergeRect(0, 0, 2, 1);
        ASSERT_TRUE(Place(layout, 1, 0, 0));
        ASSERT_TRUE(Place(layout, 2, 0, 2));
        ASSERT_TRUE(Place(layout, 3, 1, 0));
        ASSERT_TRUE(Place(layout, 4, 1, 1));
        ASSERT_TRUE(Place(layout, 5, 1, 2));
        ASSERT_TRUE(Place(layout, 6, 0, -4));
        ASSERT_TRUE(Place(layout, 7, 0, -1));
    }
    CFakeBox box(2, 3, 1, 1, 0.1, 0.05);
    // Items belong to the real layout here, so the natural sizes below are keyed by term pointer.
    box.realTerms = true;
    box.naturalSizes[TermAt(layout, 0, 0)] = {3.1, 0.4};
    box.naturalSizes[TermAt(layout, 0, 2)] = {0.5, 0.2};
    box.naturalSizes[TermAt(layout, 1, 2)] = {0.8, 0.2};
    box.naturalSizes[TermAt(layout, 0, -4)] = {1.0, 0.3};
    box.naturalSizes[TermAt(layout, 0, -1)] = {1.0, 0.25};

    CFormSizer sizer(layout, &box, nullptr);
    sizer.SizeWidth(1.0);
    sizer.SizeHeight(0.0);

    // The merged cell needs 3.1 - 0.1 over two columns of 1: both become 1.5.
    EXPECT_NEAR(box.columns[0], 1.5, kEps);
    EXPECT_NEAR(box.columns[1], 1.5, kEps);
    EXPECT_NEAR(box.columns[2], 0.8, kEps);
    // 1.5 + 1.5 + 0.8 and two gaps of 0.1; the 1.0 asked for is less and has no effect.
    EXPECT_NEAR(box.width, 4.0, kEps);
    EXPECT_NEAR(box.Term(TermAt(layout, 0, 0))->width, 3.1, kEps);
    EXPECT_NEAR(box.rows[0], 0.4, kEps);
    EXPECT_NEAR(box.rows[1], 0.2, kEps);
    EXPECT_NEAR(box.height, 0.65, kEps);
    EXPECT_NEAR(box.total1, 0.3 + 1.0 / 72, kEps);
    EXPECT_NEAR(box.total0, 0.25 + 4.0 / 72, kEps);
    // The header's right half and the footer's left half are empty.
    EXPECT_NEAR(box.extent1.right, 0.3, kEps);
    EXPECT_NEAR(box.extent0.left, 0.25, kEps);
    EXPECT_NEAR(box.extent1.left, 0.0, kEps);
    // Strip halves are arranged at half the width each.
    EXPECT_NEAR(box.Term(TermAt(layout, 0, -4))->width, 2.0, kEps);
}
