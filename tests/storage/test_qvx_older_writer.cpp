/*
 * Checks the helpers that turn styles and box layouts into records of the older format. The tests
 * need no project and no file: they fill a style, call a QVX function and compare the returned
 * numbers or bytes. Lengths in inches become units of 1/144 inch and shadow colours are replaced
 * by palette colours, and the later record tests build on both rules. For the box layouts a small
 * set of in-memory classes plays the layout, from grid through cells and rows down to items, and
 * CodeOf passes it to the encoder.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/XObj.h"
#include "core/XPtr.h"
#include "definitions/XChFieldDef.h"
#include "storage/qvx/OlderWriteSupport.h"
#include "styles/CLSBoxLayoutStyle.h"
#include "styles/CLineStyle.h"
#include "styles/CPictureStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/CSubChartStyle.h"
#include "styles/CTextStyle.h"
#include "styles/ILSBoxLayout.h"
#include "styles/ILSItemsRow.h"
#include "styles/ILSLegacyCell.h"
#include "styles/ILSLegacyField.h"
#include "styles/ILSLine.h"

namespace {

using ywx::XPtr;

TEST(OlderWriteSupportTest, LengthsAreWholeUnitsWithHalvesUpAndClampedToTheirField)
{
    struct SCase {
        double inches;
        int32_t wide;
        int16_t word;
    };
    // The expected values follow the floor of inches times 144 plus a half: -0.05 inch is -7.2
    // units and gives -7, while -1/288 inch is exactly -0.5 and gives 0. The word form is limited
    // on top of that: 300 inches are 43200 units, which do not fit 16 bits, so it stops at 32767.
    const SCase cases[] = {
        {0.5, 72, 72},
        {0.25, 36, 36},
        {1.0 / 288, 1, 1},   // a half unit rounds up
        {-1.0 / 288, 0, 0},  // and so does a negative half
        {-0.05, -7, -7},
        {std::nan(""), 0, 0},  // no number is no length
        {300.0, 43200, 32767},
        {-300.0, -43200, -32768},
        {1e30, std::numeric_limits<int32_t>::max(), 32767},
        {-1e30, std::numeric_limits<int32_t>::min(), -32768},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(QVX::LengthTo144(c.inches), c.wide) << c.inches;
        EXPECT_EQ(QVX::LengthTo144Word(c.inches), c.word) << c.inches;
    }
}

// Colours hold red in the lowest byte. In the tie, 0x606060 is 0x20 away from both greys in each
// channel, so only the rule of the lowest index decides for 19.
TEST(OlderWriteSupportTest, ColoursSnapToTheNearestPaletteColourLowestIndexFirst)
{
    struct SCase {
        ywx::COLORREF colour;
        int index;
        ywx::COLORREF snapped;
    };
    const SCase cases[] = {
        {0xFFFFFF, 59, 0xFFFFFF},
        {0x000000, 9, 0x000000},
        {0x000001, 9, 0x000000},
        {0xFEFEFE, 59, 0xFFFFFF},
        // Red 0x0000FF is index 20; 0x0000F0 lies nearer it than anything else.
        {0x0000F0, 20, 0x0000FF},
        // A tie between two entries keeps the lower index: 0x404040 (19) and 0x808080 (29).
        {0x606060, 19, 0x404040},
    };
    for (const SCase& c : cases) {
        // The function returns the index and also overwrites its argument with the palette colour,
        // so it needs a copy of the constant case.
        ywx::COLORREF colour = c.colour;
        EXPECT_EQ(QVX::SnapToPalette(colour), c.index) << std::hex << c.colour;
        EXPECT_EQ(colour, c.snapped) << std::hex << c.colour;
    }
    EXPECT_EQ(QVX::kOlderPalette[0], 0x000080U);
    EXPECT_EQ(QVX::kOlderPalette[68], 0xE0C0F8U);
}

TEST(OlderWriteSupportTest, FramePenAndShapeCodes)
{
    // Frame styles 0 to 12, and 13: the chart's default writes 0 for it, a box 1.
    const uint16_t frames[] = {0, 10, 1, 12, 13, 14, 4, 31, 41, 51, 22, 23, 24};
    // Up to style 12 the flag for the chart's default must make no difference. It matters only
    // from 13 on, which the loop leaves out.
    for (int32_t style = 0; style < 13; ++style) {
        EXPECT_EQ(QVX::OlderFrameCode(style, true), frames[style]) << style;
        EXPECT_EQ(QVX::OlderFrameCode(style, false), frames[style]) << style;
    }
    EXPECT_EQ(QVX::OlderFrameCode(13, true), 0);
    EXPECT_EQ(QVX::OlderFrameCode(13, false), 1);
    // A style below the known range gets the same code 1 for a box as 13 does.
    EXPECT_EQ(QVX::OlderFrameCode(-1, false), 1);
    EXPECT_EQ(QVX::OlderShapeCode(2), 1);
    EXPECT_EQ(QVX::OlderShapeCode(3), 2);
    EXPECT_EQ(QVX::OlderShapeCode(1), 0);
    EXPECT_EQ(QVX::OlderPenCode(ywx::kPenDashed), 4);
    EXPECT_EQ(QVX::OlderPenCode(ywx::kPenDotted), 3);
    EXPECT_EQ(QVX::OlderPenCode(ywx::kPenSolid), 1);
}

TEST(OlderWriteSupportTest, ShadowRecordsNegateByDirectionAndSnapTheirColours)
{
    ywx::CShadowStyle shadow(ywx::CShadowStyle::kAllFieldsMask);
    shadow.style = ywx::CShadowStyle::kShadowDrop;
    shadow.offsetX = 0.05;
    shadow.offsetY = 0.05;
    shadow.direction = ywx::CShadowStyle::kDirectionBothNegated;
    shadow.shadowColor = 0x000001;  // snaps to black
    shadow.hiliteColor = 0x0000F0;  // snaps to red 0x0000FF
    // The record starts with its own size, 16, and the kind. At offset 4 stands the vertical
    // offset and at 6 the horizontal one, then the shadow colour at 8 and the highlight colour at
    // 12. An offset of 0.05 inch is 7.2 units and rounds to 7; negated it is -7, stored as F9 FF.
    const std::vector<uint8_t> record = QVX::OlderShadowRecord(shadow);
    ASSERT_EQ(record.size(), 16U);
    const std::vector<uint8_t> expected = {16, 0, 1, 0, 0xF9, 0xFF, 0xF9, 0xFF,
                                           0,  0, 0, 0, 0xFF, 0,    0,    0};
    EXPECT_EQ(record, expected);

    // Direction 1 negates only the horizontal offset, 3 only the vertical one.
    shadow.direction = ywx::CShadowStyle::kDirectionXNegated;
    std::vector<uint8_t> x = QVX::OlderShadowRecord(shadow);
    // Offset 4 keeps 7 while offset 6 turns into 0xF9, the low byte of -7. This shows that the
    // vertical value comes first in the record.
    EXPECT_EQ(x[4], 7);
    EXPECT_EQ(x[6], 0xF9);
    shadow.direction = ywx::CShadowStyle::kDirectionYNegated;
    std::vector<uint8_t> y = QVX::OlderShadowRecord(shadow);
    EXPECT_EQ(y[4], 0xF9);
    EXPECT_EQ(y[6], 7);
    // A kind outside 1 to 9 is none.
    shadow.style = 10;
    EXPECT_EQ(QVX::OlderShadowRecord(shadow)[2], 0);
}

TEST(OlderWriteSupportTest, TextAttributesInTheirOrderWithBoldFrom550)
{
    ywx::CTextStyle text(ywx::CTextStyle::kAllFieldsMask);
    text.logFont.lfWeight = 549;
    text.logFont.lfHeight = -12;
    text.logFont.lfItalic = 1;
    text.logFont.lfStrikeOut = 1;
    text.color = 0x123456;
    text.wordWrap = 1;
    text.align = 2;
    ywx::CShadowStyle shadow(ywx::CShadowStyle::kAllFieldsMask);
    shadow.style = 12;  // none: kind 14 is 0 and the shadow kinds stay out
    using A = QVX::SOlderAttribute;
    // Each entry starts with a kind and its value, and the order is part of what is checked.
    // Height -12 is written as 12 without its sign, and weight 549 stays just under bold, so the
    // style bits 0x402 hold only italic and strikeout. The text colour 0x123456 goes in as it is;
    // unlike the shadow colours it is not moved to the palette.
    std::vector<A> expected = {{6, 1, 0},     {7, 2, 0},        {2, 3, 0}, {9, 12, 0},
                               {1, 0x402, 0}, {3, 0x123456, 0}, {14, 0, 0}};
    EXPECT_EQ(QVX::FullTextAttributes(text, shadow, 3), expected);

    text.logFont.lfWeight = 550;
    // One more unit of weight sets bit 1 for bold, which turns 0x402 into 0x403.
    EXPECT_EQ(QVX::OlderStyleBits(text), 0x403U);
    // An alignment of 5 comes out as 1, whereas the 2 above was written unchanged.
    text.align = 5;
    EXPECT_EQ(QVX::OlderAlignment(text), 1U);

    // With a shadow: 13, 12, 11, 10 follow, offsets negated by direction, colours snapped.
    shadow.style = ywx::CShadowStyle::kShadowDrop;
    shadow.offsetX = 0.5;
    shadow.offsetY = 0.25;
    shadow.direction = ywx::CShadowStyle::kDirectionXNegated;
    shadow.shadowColor = 0x000001;
    shadow.hiliteColor = 0xFEFEFE;
    const std::vector<A> all = QVX::FullTextAttributes(text, shadow, -1);
    // Seven entries as before and four for the shadow. Horizontally 0.5 inch is 72 units, written
    // as -72 because of the direction; vertically 0.25 inch is 36 and keeps its sign.
    ASSERT_EQ(all.size(), 11U);
    // The third argument is written as given, so -1 becomes the unsigned value with all bits set.
    EXPECT_EQ(all[2], (A{2, 0xFFFFFFFF, 0}));
    EXPECT_EQ(all[6], (A{14, 1, 0}));
    EXPECT_EQ(all[7], (A{13, static_cast<uint32_t>(-72), 0}));
    EXPECT_EQ(all[8], (A{12, 36, 0}));
    // The highlight colour stands before the shadow colour, both already moved to the palette:
    // 0xFEFEFE became white and 0x000001 black.
    EXPECT_EQ(all[9], (A{11, 0xFFFFFF, 0}));
    EXPECT_EQ(all[10], (A{10, 0x000000, 0}));
}

TEST(OlderWriteSupportTest, PageCountAndPageSetupRecords)
{
    ywx::CSubChartStyle page(ywx::CSubChartStyle::kAllFieldsMask);
    // Left 0.5, top 0.75, right 0.25 and bottom 1.0. Four different values make a mix-up of two
    // sides visible in the setup record.
    page.pageMargins = ywx::CQuadD{0.5, 0.75, 0.25, 1.0};
    // The other margins are not the page setup's.
    page.margins = ywx::CQuadD{2, 2, 2, 2};
    page.pageOverlap = 0.25;
    page.orientation = ywx::CSubChartStyle::kOrientationLandscape;
    page.paperSize = 9;
    page.pageAcross = 3;
    page.pageDown = 2;
    page.options = 0x40 | 0x01;
    const std::vector<uint8_t> count = QVX::OlderPageCountRecord(page);
    // Size 10, the word at offset 2 that depends on the print scale, a zero word, then 3 pages
    // across and 2 down.
    EXPECT_EQ(count, (std::vector<uint8_t>{10, 0, 1, 0, 0, 0, 3, 0, 2, 0}));
    // With the print scale in force offset 2 is 0.
    page.options |= 0x80;
    EXPECT_EQ(QVX::OlderPageCountRecord(page)[2], 0);

    const std::vector<uint8_t> setup = QVX::OlderPageSetupRecord(page);
    ASSERT_EQ(setup.size(), 45U);
    // Both helpers put values together from the lowest byte up, the byte order of the records.
    const auto word = [&](size_t at) { return setup[at] | (setup[at + 1] << 8); };
    const auto dword = [&](size_t at) { return word(at) | (word(at + 2) << 16); };
    // The size word says 44 although the record has 45 bytes: the closing byte at offset 44 is not
    // counted.
    EXPECT_EQ(word(0), 44);
    EXPECT_EQ(word(2), 0);
    EXPECT_EQ(word(4), 1);   // landscape
    EXPECT_EQ(word(6), 1);   // down, then over
    EXPECT_EQ(word(8), 0);   // not centred vertically
    EXPECT_EQ(word(10), 1);  // centred horizontally
    // The record holds left, right, top, bottom, an order unlike that of the style: 72, 36, 108
    // and 144 units. Had the other margins been taken, these would all be 288.
    EXPECT_EQ(dword(12), 72);
    EXPECT_EQ(dword(16), 36);
    EXPECT_EQ(dword(20), 108);
    EXPECT_EQ(dword(24), 144);
    // The page overlap: 0.25 inch is 36 units.
    EXPECT_EQ(dword(28), 36);
    EXPECT_EQ(word(32), 9);
    // The page origin at the left and top margins.
    EXPECT_EQ(dword(36), 72);
    EXPECT_EQ(dword(40), 108);
    EXPECT_EQ(setup[44], 0);
    page.orientation = ywx::CSubChartStyle::kOrientationPortrait;
    EXPECT_EQ(QVX::OlderPageSetupRecord(page)[4], 0);
}

TEST(OlderWriteSupportTest, LongBytesGoIntoPiecesAndPicturesCountTheirs)
{
    // One byte more than a piece can hold, which forces a second piece of a single byte.
    const std::vector<uint8_t> bytes(65281, 0x5A);
    const auto chunks = QVX::OlderChunks(bytes.data(), bytes.size());
    ASSERT_EQ(chunks.size(), 2U);
    EXPECT_EQ(chunks[0].size(), 65280U);
    EXPECT_EQ(chunks[1].size(), 1U);
    // No bytes give no pieces at all, not one empty piece.
    EXPECT_TRUE(QVX::OlderChunks(bytes.data(), 0).empty());

    const auto pictures = QVX::OlderPictureRecords(bytes.data(), bytes.size(), false, 30, 20);
    ASSERT_EQ(pictures.size(), 2U);
    // Each piece carries its own head of 16 bytes, so the records are 65296 and 17 bytes long.
    ASSERT_EQ(pictures[0].size(), 16U + 65280U);
    ASSERT_EQ(pictures[1].size(), 16U + 1U);
    const std::vector<uint8_t> firstHead(pictures[0].begin(), pictures[0].begin() + 16);
    // The length 65280 stands at offset 2 as 00 FF, the number of pieces 2 at offset 4, and the
    // size of 30 by 20 at offsets 12 and 14.
    EXPECT_EQ(firstHead,
              (std::vector<uint8_t>{0, 0, 0x00, 0xFF, 2, 0, 0, 0, 0, 0, 0, 0, 30, 0, 20, 0}));
    // The length in the second head is that of its own piece, not of the whole picture.
    EXPECT_EQ(pictures[1][2], 1);
    EXPECT_EQ(pictures[1][4], 0);  // only the first head counts the pieces
    EXPECT_EQ(pictures[1][16], 0x5A);
    // The flag passed as true shows up at offset 6, which is 0 in the first head above.
    EXPECT_EQ(QVX::OlderPictureRecords(bytes.data(), 3, true, 0, 0)[0][6], 1);
}

TEST(OlderWriteSupportTest, PlacementRecordsTakeALeastSize)
{
    const auto dword = [](const std::vector<uint8_t>& d, size_t at) {
        return static_cast<uint32_t>(d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) |
                                     (d[at + 3] << 24));
    };
    ywx::CPictureStyle placement(ywx::CPictureStyle::kAllFieldsMask);
    // A target size of zero is raised to a least size of 40 by 50 units. The size of 500 by 400
    // that is passed in does not replace it, as the placement does not size itself.
    placement.targetSize = ywx::CPairD{0, 0};
    placement.SetAutoSize(false);
    std::vector<uint8_t> record = QVX::OlderPlacementRecord(placement, 500, 400);
    ASSERT_EQ(record.size(), 40U);
    EXPECT_EQ(dword(record, 10), 40U);
    EXPECT_EQ(dword(record, 14), 50U);
    EXPECT_EQ(dword(record, 26), 40U);
    EXPECT_EQ(record[34], 1);
    // A negative size is too small as well; a given size is taken in 1/144 inch.
    placement.targetSize = ywx::CPairD{-1, 1};
    record = QVX::OlderPlacementRecord(placement, 0, 0);
    EXPECT_EQ(dword(record, 10), 40U);
    EXPECT_EQ(dword(record, 14), 144U);
    // A placement that sizes itself takes the picture's own size; alignment and stretching.
    placement.SetAutoSize(true);
    placement.SetNoAspectRatio(true);
    placement.SetAlign(26);
    record = QVX::OlderPlacementRecord(placement, 500, 400);
    // The picture's size goes into offsets 2 and 6 unchanged, without a conversion from inches.
    EXPECT_EQ(dword(record, 2), 500U);
    EXPECT_EQ(dword(record, 6), 400U);
    EXPECT_EQ(record[36], 1);
    // The alignment is translated, not copied: 26 is written as 2, 24 as 0 and 30 as 1.
    EXPECT_EQ(record[38], 2);
    placement.SetAlign(24);
    EXPECT_EQ(QVX::OlderPlacementRecord(placement, 5, 5)[38], 0);
    placement.SetAlign(30);
    EXPECT_EQ(QVX::OlderPlacementRecord(placement, 5, 5)[38], 1);
}

// A small older box layout in memory: a grid of cells holding rows of field items, header and
// footer cells in rows -2 and -1, and the lines below the grid rows.
class CCodeTestField final : public ywx::CObj, public ywx::XChFieldDef {
public:
    // Only the id matters to these tests, as the number function given to the encoder asks for
    // nothing else. The other answers are neutral.
    explicit CCodeTestField(int32_t id) : m_id(id) {}
    int32_t GetId() override { return m_id; }
    uint32_t GetTypeWord() override { return 0; }
    int32_t GetBaseType() override { return 0; }
    int32_t GetKind() override { return 0; }
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override { out.clear(); }

private:
    int32_t m_id;
};

class CCodeTestItem final : public ywx::CObj, public ywxls::ILSField {
public:
    // A negative id leaves the definition null, and this alone makes the item a label: GetItemKind
    // and GetFieldDef both go by it.
    explicit CCodeTestItem(int32_t id) : m_def(id >= 0 ? new CCodeTestField(id) : nullptr) {}
    int32_t GetInfoKind() override { return kInfoItem; }
    bool IsEqual(ywxls::ILSInfo*) override { return false; }
    bool AssignFrom(ywxls::ILSInfo*) override { return false; }
    int32_t GetItemKind() override { return m_def ? kItemField : kItemLabel; }
    bool GetLine1Style(ywx::CLineStyle&) override { return false; }
    bool GetLine2Style(ywx::CLineStyle&) override { return false; }
    bool GetItemStyle(ywx::CLSItemStyle&) override { return false; }
    void GetText(ywx::XVariant&) override {}
    bool GetParentRow(XPtr<ywxls::ILSItemsRow>* out) override { return ywx::XQueryFail(out); }
    int32_t GetFieldDef(XPtr<ywx::XChFieldDef>* out) override
    {
        // The caller may pass null if it wants only the id. A label hands out a null definition
        // and returns -1.
        if (out) {
            *out = m_def;
        }
        return m_def ? m_def->GetId() : -1;
    }
    bool GetCaption(ywx::XVariant&) override { return false; }

private:
    XPtr<ywx::XChFieldDef> m_def;
};

class CCodeTestRow final : public ywx::CObj, public ywxls::ILSItemsRow {
public:
    // Ids below 0 are labels.
    explicit CCodeTestRow(const std::vector<int32_t>& ids)
    {
        for (const int32_t id : ids) {
            m_items.emplace_back(new CCodeTestItem(id));
        }
    }
    int32_t GetInfoKind() override { return kInfoRow; }
    bool IsEqual(ywxls::ILSInfo*) override { return false; }
    bool AssignFrom(ywxls::ILSInfo*) override { return false; }
    int32_t GetRowKind() override { return kRowItems; }
    bool IsWeighted() override { return false; }
    int32_t GetItemWeight(int32_t) override { return 0; }
    int32_t GetItemCount() override { return static_cast<int32_t>(m_items.size()); }
    bool GetItem(int32_t index, XPtr<ywxls::ILSItem>* out) override
    {
        // The index is checked before it is converted to an unsigned type, since a negative one
        // would otherwise become a huge position.
        if (index < 0 || index >= GetItemCount()) {
            return ywx::XQueryFail(out);
        }
        *out = XPtr<ywxls::ILSItem>(m_items[static_cast<size_t>(index)].Get());
        return true;
    }
    bool InsertItem(int32_t, int32_t, XPtr<ywxls::ILSItem>* out) override
    {
        return ywx::XQueryFail(out);
    }
    int32_t RemoveItem(int32_t) override { return -1; }
    bool IsEmpty() override { return m_items.empty(); }

private:
    std::vector<XPtr<CCodeTestItem>> m_items;
};

class CCodeTestCell final : public ywx::CObj, public ywxls::ILSCell {
public:
    // The outer list holds the rows of the cell and the inner lists the ids of their items. An
    // empty outer list makes a cell without rows, while a list with one empty entry makes a cell
    // with one row and no items.
    explicit CCodeTestCell(const std::vector<std::vector<int32_t>>& rows)
    {
        for (const auto& ids : rows) {
            m_rows.emplace_back(new CCodeTestRow(ids));
        }
    }
    int32_t GetInfoKind() override { return kInfoCell; }
    bool IsEqual(ywxls::ILSInfo*) override { return false; }
    bool AssignFrom(ywxls::ILSInfo*) override { return false; }
    int32_t GetRowCount() override { return static_cast<int32_t>(m_rows.size()); }
    bool IsEmpty() override { return m_rows.empty(); }
    bool GetRow(int32_t index, XPtr<ywxls::ILSRow>* out) override
    {
        if (index < 0 || index >= GetRowCount()) {
            return ywx::XQueryFail(out);
        }
        *out = XPtr<ywxls::ILSRow>(m_rows[static_cast<size_t>(index)].Get());
        return true;
    }
    bool InsertRow(int32_t, int32_t, XPtr<ywxls::ILSRow>* out) override
    {
        return ywx::XQueryFail(out);
    }
    int32_t RemoveRow(int32_t) override { return -1; }

private:
    std::vector<XPtr<CCodeTestRow>> m_rows;
};

class CCodeTestLine final : public ywx::CObj, public ywxls::ILSLine {
public:
    CCodeTestLine(uint32_t pen, bool option) : m_pen(pen), m_option(option) {}
    int32_t GetInfoKind() override { return kInfoGridLine; }
    bool IsEqual(ywxls::ILSInfo*) override { return false; }
    bool AssignFrom(ywxls::ILSInfo*) override { return false; }
    bool GetLineStyle(ywx::CLineStyle& style) override
    {
        // Only the pen is filled in; the other members of the style stay as the caller had them.
        style.style = m_pen;
        return true;
    }
    // Returns the option as given and does not look at the pen. The two are independent, so the
    // tests can pair a solid pen with a cleared option and an absent pen with a set one.
    bool IsVisible() override { return m_option; }

private:
    uint32_t m_pen;
    bool m_option;
};

using CodeCell = std::vector<std::vector<int32_t>>;

class CCodeTestLayout final : public ywx::CObj, public ywxls::ILSBoxLayout {
public:
    // grid[row][column]; header and footer: two cells each.
    CCodeTestLayout(const std::vector<std::vector<CodeCell>>& grid, const CodeCell& headerA,
                    const CodeCell& headerB, const CodeCell& footerA, const CodeCell& footerB)
        : m_rows(static_cast<int32_t>(grid.size())),
          m_columns(grid.empty() ? 0 : static_cast<int32_t>(grid.front().size()))
    {
        // The cells go row by row into one flat list, which GetCell indexes with the column count
        // of the first row. All rows of the grid must therefore have as many cells as the first.
        for (const auto& row : grid) {
            for (const CodeCell& cell : row) {
                m_grid.emplace_back(new CCodeTestCell(cell));
            }
        }
        m_sides = {XPtr<CCodeTestCell>(new CCodeTestCell(headerA)),
                   XPtr<CCodeTestCell>(new CCodeTestCell(headerB)),
                   XPtr<CCodeTestCell>(new CCodeTestCell(footerA)),
                   XPtr<CCodeTestCell>(new CCodeTestCell(footerB))};
    }
    void SetLineBelow(int32_t row, uint32_t pen, bool option)
    {
        // The list gets one place for each grid row on the first call, and later calls keep what
        // is there. Rows without a line stay null. The row must lie within the grid.
        m_lines.resize(static_cast<size_t>(m_rows));
        m_lines[static_cast<size_t>(row)] = XPtr<CCodeTestLine>(new CCodeTestLine(pen, option));
    }
    bool GetLayoutStyle(ywx::CLSBoxLayoutStyle& style) override
    {
        style.rowCount = m_rows;
        style.columnCount = m_columns;
        return true;
    }
    bool GetHorizontalLine(int32_t index, XPtr<ywxls::ILSLine>* out) override
    {
        // Fails for an index outside the list and for a row that was given no line. Before the
        // first SetLineBelow the list is empty, so every index fails.
        if (index < 0 || static_cast<size_t>(index) >= m_lines.size() ||
            !m_lines[static_cast<size_t>(index)]) {
            return ywx::XQueryFail(out);
        }
        *out = XPtr<ywxls::ILSLine>(m_lines[static_cast<size_t>(index)].Get());
        return true;
    }
    bool GetCell(int32_t row, int32_t column, XPtr<ywxls::ILSCell>* out) override
    {
        CCodeTestCell* cell = nullptr;
        if (row < 0 && column >= 0 && column < 2) {
            // Row -2 gives positions 0 and 1, the header cells, and row -1 gives 2 and 3, the
            // footer cells. The sum works for these two negative rows only.
            cell = m_sides[static_cast<size_t>((row + 2) * 2 + column)].Get();
        } else if (row >= 0 && row < m_rows && column >= 0 && column < m_columns) {
            // In a grid of two columns, row 1 and column 0 give position 2.
            cell = m_grid[static_cast<size_t>(row * m_columns + column)].Get();
        }
        if (!cell) {
            return ywx::XQueryFail(out);
        }
        *out = XPtr<ywxls::ILSCell>(cell);
        return true;
    }

private:
    int32_t m_rows;
    int32_t m_columns;
    std::vector<XPtr<CCodeTestCell>> m_grid;
    std::vector<XPtr<CCodeTestCell>> m_sides;
    std::vector<XPtr<CCodeTestLine>> m_lines;
};

using CodeGrid = std::vector<std::vector<CodeCell>>;

XPtr<CCodeTestLayout> MakeCodeLayout(const CodeGrid& grid, const CodeCell& headerA = {},
                                     const CodeCell& headerB = {}, const CodeCell& footerA = {},
                                     const CodeCell& footerB = {})
{
    return XPtr<CCodeTestLayout>(new CCodeTestLayout(grid, headerA, headerB, footerA, footerB));
}

std::vector<uint8_t> CodeOf(ywxls::ILSBoxLayout& layout)
{
    // Field ids are their numbers, except 90 and up, which stand for fields of number 40.
    return QVX::EncodeBoxLayout(
        layout, [](ywx::XChFieldDef* def) { return def->GetId() >= 90 ? 40 : def->GetId(); });
}

TEST(OlderBoxLayoutCodeTest, HeaderBodyAndFooterRows)
{
    struct SCase {
        const char* what;
        XPtr<CCodeTestLayout> layout;
        std::vector<uint8_t> code;
    };
    // The lines have to be added before the table of cases is built, so these two layouts are made
    // on their own and not inside it.
    XPtr<CCodeTestLayout> grid(MakeCodeLayout({{{{1}}, {{2}}}, {{{3}}, {{4}}}}));
    grid->SetLineBelow(0, ywx::kPenSolid, true);
    XPtr<CCodeTestLayout> clearOption(MakeCodeLayout({{{{1}}}, {{{3}}}, {{{4}}}}));
    clearOption->SetLineBelow(0, ywx::kPenSolid, false);
    // This line must leave no trace in the code because its pen draws nothing, even though its
    // option is set.
    clearOption->SetLineBelow(1, ywx::kPenNone, true);
    // Comparing the cases shows the pattern. A header cell holding 1 and 2 beside a cell with 5 is
    // spread over two rows, 1 with 5 and then 2 alone. An empty cell is written as 255. A line
    // below a row adds 3 after the row's first cell, followed by 0 if its option is set and by 1
    // if it is clear.
    const SCase cases[] = {
        {"one cell with field 3", (MakeCodeLayout({{{{3}}}})), {4, 1, 3, 6, 5, 0}},
        {"header fields 1 and 2 beside 5",
         (MakeCodeLayout({{{{3}}}}, {{1, 2}}, {{5}})),
         {1, 1, 1, 5, 6, 1, 2, 6, 4, 1, 3, 6, 5, 0}},
        {"an empty first header cell",
         (MakeCodeLayout({{{{3}}}}, {}, {{4}})),
         {1, 255, 1, 4, 6, 4, 1, 3, 6, 5, 0}},
        {"a two by two grid with a line below row 0",
         grid,
         {4, 1, 1, 3, 0, 1, 2, 6, 1, 3, 1, 4, 6, 5, 0}},
        {"a clear option and an invisible pen",
         clearOption,
         {4, 1, 1, 3, 1, 6, 1, 3, 6, 1, 4, 6, 5, 0}},
        {"no field in the grid", (MakeCodeLayout({{{{-1}}, {}}})), {4, 1, 255, 6, 5, 0}},
        {"rows of different lengths lose their trailing empty cells",
         (MakeCodeLayout({{{{1, 2}}, {}}, {{}, {{3}}}})),
         {4, 1, 1, 1, 2, 6, 1, 255, 1, 3, 6, 5, 0}},
        {"rows of one length keep their empty cells",
         (MakeCodeLayout({{{{1}}, {}}, {{}, {{3}}}})),
         {4, 1, 1, 1, 255, 6, 1, 255, 1, 3, 6, 5, 0}},
        {"numbers of 30 and more: none in the header, left out of the body",
         (MakeCodeLayout({{{{90, 2}}}}, {{90}}, {{7}}, {{8}})),
         {1, 255, 1, 7, 6, 4, 1, 2, 6, 5, 1, 8, 6, 0}},
        {"an empty row is dropped",
         (MakeCodeLayout({{{{1}}}, {{}}, {{{2}}}})),
         {4, 1, 1, 6, 1, 2, 6, 5, 0}},
    };
    for (const SCase& c : cases) {
        // The label is printed with a mismatch, since the bytes alone would not tell which layout
        // failed.
        EXPECT_EQ(CodeOf(*c.layout), c.code) << c.what;
    }
}

}  // namespace
