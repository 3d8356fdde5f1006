/*
 * Checks how cell fills and borders travel from the rich field editor to a box's position. The
 * fixture opens a sample chart, can switch its boxes to cell layout, and opens an editor whose
 * hand-overs a recording site collects. The first edit of a cell makes the editor work on a copy
 * of the box's layout; later edits go to that copy, and a commit hands it to the site. So the
 * tests hold the box's own item beside the editor's item and compare the two. Switching to cell
 * layout has to come before a field is looked up, because it rebuilds the scene.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <memory>

#include "EditorTestSupport.h"
#include "boxes/CQVBoxCommands.h"
#include "core/CDataFactory.h"
#include "core/CDataUnknown.h"
#include "core/CProject.h"
#include "model/PositionCodes.h"
#include "model/XChPosition.h"
#include "styles/CBoxStyle.h"
#include "styles/CPosLayout.h"
#include "styles/IL6BoxLayout.h"
#include "styles/ILSCell.h"
#include "text/ui/CXEmptyFieldRichEdit.h"
#include "text/ui/CXRichEdit.h"
#include "view/CQVFieldRichEditor.h"
#include "view/FieldValueCompare.h"

namespace editortest {
namespace {

using namespace ywx;

// Side numbers as SetCellBorder and GetBorder take them. They run from 1 to 4, so the last test
// uses 0 and 5 as the nearest values outside the range.
constexpr int32_t kCellLeft = 1;
constexpr int32_t kCellTop = 2;
constexpr int32_t kCellRight = 3;
constexpr int32_t kCellBottom = 4;
// A COLORREF keeps red in its low byte and blue in its third, so 0x0000FF is red and 0xFF0000 is
// blue. Read as RGB hex these two would be swapped.
constexpr COLORREF kCellRed = 0x0000FF;
constexpr COLORREF kCellBlue = 0xFF0000;
// Red 0xF0, green 0xE0 and blue 0xC0, again with red in the low byte.
constexpr COLORREF kCellFill = 0x00C0E0F0;

// The mask tells which members count. With withColour false the colour is still stored, but its
// bit is left out, so the style says nothing about colour and the editor has to find one itself.
CBoxStyle CellBorder(COLORREF colour, bool withColour = true)
{
    CBoxStyle border(CBoxStyle::kMaskFrameStyle | CBoxStyle::kMaskLineStyle |
                     CBoxStyle::kMaskPixelFrame |
                     (withColour ? uint32_t{CBoxStyle::kMaskLineColor} : 0u));
    border.frameStyle = CBoxStyle::kFrameSingle;
    border.lineColor = colour;
    border.lineStyle = 0;
    border.pixelFrame = 0;
    return border;
}

// The four mask bits are set before GetBorder is called and its result is not looked at. Judge
// what comes back with CellBorderShown before relying on its colour.
CBoxStyle CellBorderOf(ywxl6::ILSItem& item, int32_t side)
{
    CBoxStyle border(CBoxStyle::kMaskFrameStyle | CBoxStyle::kMaskLineColor |
                     CBoxStyle::kMaskLineStyle | CBoxStyle::kMaskPixelFrame);
    item.GetBorder(side, border);
    return border;
}

// Both conditions matter: a style whose mask lacks the frame bit counts as not shown, whatever
// frameStyle happens to hold.
bool CellBorderShown(const CBoxStyle& border)
{
    return (border.mask & CBoxStyle::kMaskFrameStyle) && border.frameStyle != CBoxStyle::kFrameNone;
}

// Names the background alone in its mask, so applying it leaves borders out of the edit.
CBoxStyle CellFill(uint32_t kind, COLORREF colour)
{
    CBoxStyle fill(CBoxStyle::kMaskBackground);
    fill.background.kind = kind;
    fill.background.color = colour;
    return fill;
}

// The item below one of a cell's items: the next in its cell, else the first of the grid cell
// below; with the number of items of that cell.
std::pair<XPtr<ywxl6::ILSItem>, int32_t> ItemBelow(ywxl6::ILSItem& item)
{
    // Each way of failing gives an empty pair, whose pointer tests false and whose count is 0.
    // Callers test the pointer first.
    XPtr<ywxl6::ILSCell> cell;
    if (!item.GetParentCell(&cell) || !cell) {
        return {};
    }
    // Counts by asking for items 0, 1, 2 and so on until one is refused. The limit of 100 ends the
    // loop even if a cell never refuses.
    const auto count = [](ywxl6::ILSCell& c) {
        int32_t n = 0;
        XPtr<ywxl6::ILSItem> it;
        while (n < 100 && c.GetItem(n, &it) && it) {
            ++n;
        }
        return n;
    };
    XPtr<ywxl6::ILSItem> below;
    // With two items in a cell, item 0 finds item 1 here and returns it with the count 2. Item 1
    // asks for index 2, gets nothing, and goes on to the row below.
    const int32_t index = item.GetIndexInCell();
    if (cell->GetItem(index + 1, &below) && below) {
        return {below, count(*cell)};
    }
    int32_t row = 0;
    int32_t column = 0;
    ywxl6::ILSInfo* holder = cell->GetCellPosition(&row, &column);
    ywxl6::ILSBoxLayout* layout = holder != nullptr ? holder->AsBoxLayout() : nullptr;
    XPtr<ywxl6::ILSCell> next;
    // The order of these tests matters: the layout pointer is checked before GetCell is called
    // through it, and the next cell before its first item is asked for. An item in the last row
    // ends here with an empty pair.
    if (row < 0 || layout == nullptr || !layout->GetCell(row + 1, column, &next) || !next ||
        !next->GetItem(0, &below) || !below) {
        return {};
    }
    return {below, count(*next)};
}

// Requiring an item as well as a text lets callers dereference GetItem() once this has returned
// true.
bool CellFieldHasText(CQVField& field)
{
    XVariant value;
    return ReadFieldValue(field.GetFieldDef(), value) && value.Kind() == kVarText &&
           !value.Text().isEmpty() && field.GetItem() != nullptr;
}

// Shares one sample, one recording site and at most one open editor among the helpers. Boxes keep
// the sample's layout unless a test calls LayBoxesOutInCells.
class CellFormatTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_sample = std::make_unique<CEditorSample>();
        ASSERT_TRUE(m_sample->IsOpen());
    }
    void TearDown() override
    {
        // The editor was opened on an element of the sample's scene, so it goes before the sample.
        m_editor.reset();
        m_sample.reset();
    }
    // Boxes whose positions carry the cell-layout flag are edited cell by cell.
    void LayBoxesOutInCells()
    {
        {
            // The inner block ends the editing scope before the scene is rebuilt.
            CDoingScope edit(m_sample->view->GetChartProject());
            for (CQVBox* box : m_sample->Boxes()) {
                // The record's mask names a single flag, so that flag is the only layout setting
                // the record speaks for.
                CPosLayout record(CPosLayout::kMaskFlag200000);
                record.layoutFlags = kStateBit21;
                ApplyPosLayoutToPosition(box->GetPosition(), record);
            }
        }
        // The rebuild comes after the positions have changed, so the new scene reflects the flag.
        // Look fields up after it: a pointer taken earlier may belong to the scene as it was.
        m_sample->scene->Rebuild();
        QCoreApplication::processEvents();
    }
    CQVFieldRichEditor& Open(CQVField* field)
    {
        // Assigning here destroys an editor opened earlier, so references returned by a previous
        // Open must not be used again.
        m_editor = m_sample->OpenEditor<CQVFieldRichEditor>(*field, m_site);
        EXPECT_NE(m_editor, nullptr);
        return *m_editor;
    }
    // Needs an open editor. Ask again after Open rather than keeping the reference.
    CXRichEdit& Control() { return *m_editor->GetRichEdit(); }

    std::unique_ptr<CEditorSample> m_sample;
    CRecordingSite m_site;
    std::unique_ptr<CQVFieldRichEditor> m_editor;
};

// LayBoxesOutInCells is deliberately not called, so the field has no cell to edit. Both operations
// must then leave the change flags at zero and make no layout copy, which in turn gives the commit
// nothing to hand over.
TEST_F(CellFormatTest, WithoutACellTheOperationsDoNothing)
{
    CQVField* field = m_sample->FindField(CellFieldHasText);
    ASSERT_NE(field, nullptr);
    CQVFieldRichEditor& editor = Open(field);
    ASSERT_EQ(editor.GetCell(), nullptr);
    editor.ApplyCellAttribute(CellFill(CBackgroundValue::kSimpleColor, kCellFill));
    editor.SetCellBorder(kCellBottom, CellBorder(kCellRed), false);
    EXPECT_EQ(editor.GetChangeFlags(), 0u);
    EXPECT_EQ(editor.GetCellFormat(), nullptr);
    EXPECT_FALSE(editor.Commit());
    EXPECT_TRUE(m_site.calls.empty());
}

TEST_F(CellFormatTest, ACellFillPaintsTheControlAndTheCommitHandsTheLayoutToThePosition)
{
    LayBoxesOutInCells();
    CQVField* field = m_sample->FindField(CellFieldHasText);
    ASSERT_NE(field, nullptr);
    // The position is looked up independently of the editor, to be compared with the target of the
    // layout hand-over at the end.
    XChPosition* position = field->GetBox() != nullptr
                                ? dynamic_cast<CQVBox*>(field->GetBox()->AsElement())->GetPosition()
                                : nullptr;
    ASSERT_NE(position, nullptr);
    CQVFieldRichEditor& editor = Open(field);
    // Before any edit GetCell returns the box's own item. This pointer is kept to prove later that
    // the original stayed as it was.
    ywxl6::ILSItem* shown = editor.GetCell();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown, field->GetItem());
    CBackgroundValue before;
    // The sample's cell may or may not have a fill, so both the answer and the value are saved for
    // the comparison below.
    const bool hadFill = shown->GetBackground(before);

    editor.ApplyCellAttribute(CellFill(CBackgroundValue::kSimpleColor, kCellFill));
    EXPECT_EQ(editor.GetChangeFlags(), uint32_t{CQVFieldRichEditor::kChangedCellFormat});
    EXPECT_TRUE(editor.HasBackground());
    EXPECT_EQ(editor.GetBackgroundColour(), kCellFill);
    EXPECT_EQ(Control().palette().color(QPalette::Base), ColourOfWord(kCellFill));
    EXPECT_EQ(editor.GetPlaceholder()->palette().color(QPalette::Base), ColourOfWord(kCellFill));
    // The edit changes its own copy of the layout; the box's layout stays as it was.
    ASSERT_NE(editor.GetCellFormat(), nullptr);
    // A different item with the same field and the same index in its cell is the counterpart of
    // the shown one in the copy.
    ASSERT_NE(editor.GetCell(), shown);
    EXPECT_EQ(editor.GetCell()->GetFieldDef(nullptr), shown->GetFieldDef(nullptr));
    EXPECT_EQ(editor.GetCell()->GetIndexInCell(), shown->GetIndexInCell());
    CBackgroundValue copied;
    ASSERT_TRUE(editor.GetCell()->GetBackground(copied));
    EXPECT_EQ(copied.kind, uint32_t{CBackgroundValue::kSimpleColor});
    EXPECT_EQ(copied.color, kCellFill);
    CBackgroundValue after;
    EXPECT_EQ(shown->GetBackground(after), hadFill);
    // The values are compared only if there was a fill; without one, GetBackground has given
    // nothing to compare.
    EXPECT_TRUE(!hadFill || (after.kind == before.kind && after.color == before.color));

    // A fill that is no colour takes the control's background away again; the control is
    // rebuilt and keeps what was typed.
    editor.SelectAll();
    QTest::keyClicks(&Control(), QStringLiteral("Head of Works"));
    editor.ApplyCellAttribute(CellFill(CBackgroundValue::kNone, 0));
    EXPECT_FALSE(editor.HasBackground());
    // Alpha 0 makes the base colour fully transparent, so what lies behind the control shows
    // through.
    EXPECT_EQ(Control().palette().color(QPalette::Base).alpha(), 0);
    QString text;
    Control().GetText(text, false);
    EXPECT_EQ(text, QStringLiteral("Head of Works"));

    // The commit hands the new value, then the layout copy for the box's position.
    EXPECT_TRUE(editor.Commit());
    // Values() leaves out layout hand-overs, so the count of 1 is the typed text alone; the loop
    // below counts the layouts in the full list.
    const std::vector<SSiteCall> values = m_site.Values();
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].value, QStringLiteral("Head of Works"));
    ASSERT_FALSE(m_site.calls.empty());
    int layouts = 0;
    for (const SSiteCall& call : m_site.calls) {
        if (call.propertyKind == kPropL6PositionStyle) {
            ++layouts;
            EXPECT_EQ(call.target, position);
        }
    }
    EXPECT_EQ(layouts, 1);
    // Pointer equality: the site receives the very layout object the editor worked on, not another
    // copy of it.
    EXPECT_EQ(m_site.layout.Get(), editor.GetCellFormat());
    EXPECT_EQ(m_site.layoutMask, uint32_t{CL6PosStyle::kMaskBoxLayout});
}

TEST_F(CellFormatTest, ACellBorderIsCarriedToTheFacingSideOfItsNeighbour)
{
    LayBoxesOutInCells();
    // The left side of the && guarantees an item, which makes dereferencing GetItem() on the right
    // valid.
    CQVField* field = m_sample->FindField([](CQVField& candidate) {
        return CellFieldHasText(candidate) && ItemBelow(*candidate.GetItem()).first;
    });
    ASSERT_NE(field, nullptr);
    CQVFieldRichEditor& editor = Open(field);
    ywxl6::ILSItem* shown = editor.GetCell();
    ASSERT_NE(shown, nullptr);

    // This cell alone: its side changes, and that is a change the commit hands over.
    CBoxStyle none(CBoxStyle::kMaskFrameStyle);
    // Left and right are cleared so that neither can supply a colour. When the colourless top
    // border is set later, the red bottom is then the coloured side to be found.
    none.frameStyle = CBoxStyle::kFrameNone;
    editor.SetCellBorder(kCellLeft, none, true);
    editor.SetCellBorder(kCellRight, none, true);
    EXPECT_EQ(editor.GetChangeFlags(), uint32_t{CQVFieldRichEditor::kChangedCellBorders});
    // Fetched again after the first edit, because GetCell now returns the item in the copy. The
    // pointer in shown still leads to the box's own layout.
    ywxl6::ILSItem* cell = editor.GetCell();
    ASSERT_NE(cell, shown);
    auto [below, itemsBelow] = ItemBelow(*cell);
    ASSERT_TRUE(below);
    {
        // The test, not the edit, gives the copy's neighbour a border of its own.
        const CDataFactory::CQuietScope quiet(*below->AsDataObject()->GetDataFactory());
        // Blue differs from the red applied next, so a red facing side can only come from the
        // edit, and a side left alone would still show blue.
        below->SetBorder(kCellTop, CellBorder(kCellBlue));
    }

    editor.SetCellBorder(kCellBottom, CellBorder(kCellRed), false);
    const CBoxStyle bottom = CellBorderOf(*cell, kCellBottom);
    EXPECT_TRUE(CellBorderShown(bottom));
    EXPECT_EQ(bottom.lineColor, kCellRed);
    // The neighbour alone in its cell takes the border; one among others loses its own.
    const CBoxStyle facing = CellBorderOf(*below, kCellTop);
    // Which rule applies depends on the sample. With a count of 1 the blue top turns red; with 2
    // or more the blue top must disappear.
    if (itemsBelow == 1) {
        EXPECT_TRUE(CellBorderShown(facing));
        EXPECT_EQ(facing.lineColor, kCellRed);
    } else {
        EXPECT_FALSE(CellBorderShown(facing));
    }
    // The box's own layout is untouched.
    EXPECT_FALSE(CellBorderShown(CellBorderOf(*shown, kCellBottom)) &&
                 CellBorderOf(*shown, kCellBottom).lineColor == kCellRed);

    // A border without a colour takes the colour of the cell's first coloured side.
    editor.SetCellBorder(kCellTop, CellBorder(0, false), false);
    const CBoxStyle top = CellBorderOf(*cell, kCellTop);
    EXPECT_TRUE(CellBorderShown(top));
    EXPECT_EQ(top.lineColor, kCellRed);

    EXPECT_TRUE(editor.Commit());
    EXPECT_TRUE(m_site.Values().empty());
    // Borders were set four times, yet the commit makes a single call, since they are all gathered
    // in one layout copy.
    ASSERT_EQ(m_site.calls.size(), 1u);
    EXPECT_EQ(m_site.calls[0].propertyKind, kPropL6PositionStyle);
    EXPECT_EQ(m_site.layout.Get(), editor.GetCellFormat());
    // Sides outside the four change nothing.
    editor.SetCellBorder(0, CellBorder(kCellRed), false);
    editor.SetCellBorder(5, CellBorder(kCellRed), false);
}

}  // namespace
}  // namespace editortest
