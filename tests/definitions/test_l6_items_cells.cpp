// Items and cells of a box content layout: defaults, flag words, labels, writing by version,
// placing, moving and removing items, spans and merges, and copying a cell into another project.

#include <gtest/gtest.h>

#include <QString>
#include <utility>
#include <vector>

#include "core/CProject.h"
#include "core/ResultCodes.h"
#include "definitions/CL6Cell.h"
#include "definitions/CL6Item.h"
#include "definitions/L6LayoutFakes.h"
#include "definitions/L6TestSupport.h"
#include "styles/CBoxStyle.h"
#include "styles/CL6CellStyle.h"
#include "styles/CL6ItemStyle.h"
#include "styles/CLineStyle.h"
#include "styles/EXProperty.h"
#include "styles/IFieldIdTranslator.h"
#include "styles/Win32Values.h"
#include "styles/XPropT.h"

namespace qvtest {
namespace {

constexpr int32_t kField = 17;
constexpr int32_t kOtherField = 18;

// Creates the field definitions used in these tests, whose names follow their ids: 17 gives labels
// that begin with F17.
bool MakeNamedFieldDef(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out)
{
    out = XPtr<CDataUnknown>(new CNamedFieldDef(owner, id, kTypeFieldDef));
    return true;
}

QString Text(const XVariant& value)
{
    QString text;
    value.GetString(text);
    return text;
}

// Gives each test a project and a root layout whose palette holds items for fields 17 and 18. The
// creator of field definitions is swapped in the initializer list, before the constructor body
// makes any field, so that the palette is built from named definitions.
class L6ItemsTest : public CProjectTest {
protected:
    L6ItemsTest() : m_oldFieldMaker(BindCreateFunction(kTypeFieldDef, &MakeNamedFieldDef))
    {
        m_project = MakeProject();
        m_root = MakeRoot(*m_project, {kField, kOtherField});
    }
    ~L6ItemsTest() override
    {
        // The root is released before the project it was built on, and the previous creator is put
        // back last, so later tests do not inherit this one.
        m_root.ResetObjectPtr();
        m_project.ResetObjectPtr();
        BindCreateFunction(kTypeFieldDef, m_oldFieldMaker);
    }

    XPtr<CFakeRoot> MakeRoot(CProject& project, const std::vector<int32_t>& fieldIds)
    {
        std::vector<CDataUnknown*> fields;
        for (int32_t id : fieldIds) {
            // The definitions must exist before BuildPalette, which takes them as its input.
            fields.push_back(Create(project, kTypeFieldDef, id));
        }
        XPtr<CFakeRoot> root(new CFakeRoot(&project, 1));
        root->BuildPalette(fields);
        return root;
    }

    // Returns null when the palette has no such item, which is the case for a field while its item
    // sits in a cell.
    CL6Item* PaletteItem(int32_t id) { return dynamic_cast<CL6Item*>(m_root->Palette(id)); }

    // The counted reference ends here, so the result is a plain pointer that relies on the cell to
    // hold the item. It is null for a position without an item or for an item of another class.
    static CL6Item* ItemAt(CL6Cell* cell, int32_t position)
    {
        XPtr<ywxl6::ILSItem> item;
        return cell->GetItem(position, &item) ? dynamic_cast<CL6Item*>(item.Get()) : nullptr;
    }

    static std::vector<int32_t> ItemIds(CL6Cell* cell)
    {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < cell->ItemCount(); ++i) {
            // The cast result is used without a check, so call this only for cells in which every
            // item is a CL6Item.
            ids.push_back(ItemAt(cell, i)->GetId());
        }
        return ids;
    }

    // Use the returned item and not the palette's: a text or picture item is copied into the cell,
    // while a field item is itself moved.
    CL6Item* Place(CL6Cell* cell, int32_t id, int32_t position)
    {
        XPtr<ywxl6::ILSItem> placed;
        EXPECT_TRUE(cell->InsertItem(position, PaletteItem(id), &placed));
        return dynamic_cast<CL6Item*>(placed.Get());
    }

    CreateFunction m_oldFieldMaker;
    XPtr<CProject> m_project;
    XPtr<CFakeRoot> m_root;
};

TEST_F(L6ItemsTest, NewItemsCarryTheirFlagWordsAndAFileSetsTheWordInTwoSteps)
{
    CSetUpScope setUp(*m_project);
    EXPECT_EQ(PaletteItem(kField)->GetFlags(), 0x9000u);
    EXPECT_EQ(PaletteItem(CL6Item::kTextItemId)->GetFlags(), 0x9000u);
    EXPECT_EQ(PaletteItem(CL6Item::kPictureItemId)->GetFlags(), 0x2000u);
    EXPECT_EQ(PaletteItem(kField)->GetItemKind(), 0);
    EXPECT_EQ(PaletteItem(CL6Item::kTextItemId)->GetItemKind(), -1);

    CL6ItemStyle style(CL6ItemStyle::kMaskOption10000);
    ASSERT_TRUE(PaletteItem(kField)->GetStyle(style));
    EXPECT_EQ(style.mask, CL6ItemStyle::kMaskOption10000);
    EXPECT_TRUE(style.GetOption10000());

    CL6Item* item = PaletteItem(kField);
    const int32_t all = -1;
    // Even with all bits given, this property only fills the top four bits of the low 16: 0x9000
    // becomes 0xF000 and the lower bits stay clear.
    item->SetProperty(kL6ItemPropFlagsHigh, &all, 0);
    EXPECT_EQ(item->GetFlags(), 0xF000u);
    const int32_t word = 0x12345;
    // The second property replaces the whole word, so nothing of 0xF000 is left in 0x12345.
    item->SetProperty(kL6ItemPropFlags, &word, 0);
    EXPECT_EQ(item->GetFlags(), 0x12345u);
}

TEST_F(L6ItemsTest, EveryFormatReferenceHoldsARecordAndUnknownIdsKeepTheDefault)
{
    CL6Item* item = PaletteItem(CL6Item::kTextItemId);
    // Writing the item out is how the test reads the record ids behind its formats; a second
    // writer after the changes gives the values to compare.
    CKeepingWriter before;
    item->AcceptAction(before);
    const int32_t background = before.Last(kL6ItemPropBackground);
    const int32_t pictureBackground = before.Last(kL6ItemPropPictureBck);
    EXPECT_EQ(before.Last(kL6ItemPropPicture), 0);

    // No record has this id, so each property set with it must keep the reference it had, and the
    // picture must stay 0.
    const int32_t missing = 9999;
    for (int32_t id : {kL6ItemPropBackground, kL6ItemPropPictureBck, kL6ItemPropPicture,
                       kL6ItemPropFont, kL6ItemPropBorder3}) {
        item->SetProperty(id, &missing, 0);
    }
    CKeepingWriter after;
    item->AcceptAction(after);
    EXPECT_EQ(after.Last(kL6ItemPropBackground), background);
    EXPECT_EQ(after.Last(kL6ItemPropPictureBck), pictureBackground);
    EXPECT_EQ(after.Last(kL6ItemPropPicture), 0);
    EXPECT_EQ(after.Last(kL6ItemPropFont), before.Last(kL6ItemPropFont));
    EXPECT_EQ(after.Last(kL6ItemPropBorder3), before.Last(kL6ItemPropBorder3));
    // Two items with the same formats share the records, so they compare equal.
    CL6Cell* cell = m_root->AddCell(0, 0);
    CL6Item* first = Place(cell, CL6Item::kTextItemId, 0);
    CL6Item* second = Place(cell, CL6Item::kTextItemId, 1);
    EXPECT_TRUE(first->IsEqual(second));
}

TEST_F(L6ItemsTest, WritesThePictureFormatsAndTheCriteriaOnlyForVersionsThatKnowThem)
{
    CSetUpScope setUp(*m_project);
    // The criteria record is created first so that the id set on the item below refers to
    // something that exists.
    Create(*m_project, kTypeCriteria, 5);
    CL6Item* item = PaletteItem(CL6Item::kPictureItemId);
    const int32_t criteria = 5;
    item->SetProperty(kL6ItemPropCriteria, &criteria, 0);
    struct SCase {
        int32_t version;
        bool pictureFormats;
        bool criteria;
    };
    // The versions sit on the two limits: 0x700F1 gets neither group, 0x700F2 adds the picture
    // formats, and 0x800F2 adds the criteria as well.
    for (const SCase& c :
         {SCase{0x700F1, false, false}, SCase{0x700F2, true, false}, SCase{0x800F2, true, true}}) {
        CKeepingWriter writer(&c.version);
        item->AcceptAction(writer);
        const std::vector<int32_t> ids = writer.Ids();
        // Guards the fixed positions read below.
        ASSERT_GE(ids.size(), 3u);
        // The high bits are written before the full word. Read back in this order, the full word
        // is set last and its value stands.
        EXPECT_EQ(ids[0], kL6ItemPropFlagsHigh);
        EXPECT_EQ(ids[1], kL6ItemPropFlags);
        EXPECT_EQ(ids.back(), XAction::kEndOfProperties);
        for (int32_t id :
             {kL6ItemPropPictureBck, kL6ItemPropPictureFrame, kL6ItemPropPictureShadow}) {
            EXPECT_EQ(writer.Find(id) != nullptr, c.pictureFormats) << c.version << " " << id;
        }
        EXPECT_EQ(writer.Find(kL6ItemPropCriteria) != nullptr, c.criteria) << c.version;
    }
}

TEST_F(L6ItemsTest, LabelsAndCaptionsComeFromTheFieldDefinition)
{
    CSetUpScope setUp(*m_project);
    CL6Item* field = PaletteItem(kField);
    XVariant text;
    // The initial flags 0x9000 lack the show-label bit, so the call reports false and gives an
    // empty text.
    EXPECT_FALSE(field->GetLabelText(text));
    EXPECT_EQ(Text(text), QString());
    // The bit is added to the initial flags, because setting this property replaces the whole
    // word.
    const int32_t withLabel = 0x9000 | kL6ItemShowLabel;
    field->SetProperty(kL6ItemPropFlags, &withLabel, 0);
    EXPECT_TRUE(field->GetLabelText(text));
    EXPECT_EQ(Text(text), QStringLiteral("F17: "));

    CL6Item* caption = PaletteItem(CL6Item::kTextItemId);
    caption->SetProperty(kL6ItemPropCaption, &kField, 0);
    caption->GetDisplayText(text);
    // A caption ends at the colon, whereas the field's own label above has a space after it.
    EXPECT_EQ(Text(text), QStringLiteral("F17:"));
    // A caption of a field the project lacks shows nothing, not the stale name.
    const QString name = QStringLiteral("F99:");
    // The text is stored before the unknown caption is set, so the empty result shows that the
    // stored text is not used as a fallback.
    caption->SetProperty(kL6ItemPropText, name.utf16(), static_cast<int32_t>(name.size()));
    const int32_t unknown = 99;
    caption->SetProperty(kL6ItemPropCaption, &unknown, 0);
    caption->GetDisplayText(text);
    EXPECT_EQ(Text(text), QString());
}

TEST_F(L6ItemsTest, CustomLabelsKeepOnlyWhatDiffersFromTheDefault)
{
    CSetUpScope setUp(*m_project);
    CL6Cell* cell = m_root->AddCell(0, 0);
    // The item is placed first because only an item in a cell is editable and takes a custom
    // label.
    CL6Item* field = Place(cell, kField, 0);
    ASSERT_TRUE(field && field->IsEditable());
    struct SStep {
        const char16_t* given;  // null clears
        const char16_t* own;
    };
    // Giving the default F17: stores nothing, just as null does. The repeated Boss checks that
    // setting the same label twice keeps it, and the later F17: checks that the default also
    // clears a label already stored.
    const SStep steps[] = {
        {u"F17:", u""}, {u"Boss", u"Boss"},   {u"Boss", u"Boss"},
        {u"F17:", u""}, {u"Chief", u"Chief"}, {nullptr, u""},
    };
    for (const SStep& step : steps) {
        const QString given = step.given ? QString::fromUtf16(step.given) : QString();
        field->SetCustomLabel(step.given ? &given : nullptr);
        EXPECT_EQ(field->GetOwnLabel(), QString::fromUtf16(step.own)) << given.toStdString();
    }
    XVariant label;
    // The last step cleared the own label, so the reading falls back to the default from the
    // field.
    field->GetCustomLabel(label);
    EXPECT_EQ(Text(label), QStringLiteral("F17:"));
    // A catalogue item is not live: it takes no label.
    const QString boss = QStringLiteral("Boss");
    PaletteItem(kOtherField)->SetCustomLabel(&boss);
    EXPECT_EQ(PaletteItem(kOtherField)->GetOwnLabel(), QString());
}

TEST_F(L6ItemsTest, ACellPlacesCopiesOfStaticItemsAndMovesFieldItems)
{
    CL6Cell* cell = m_root->AddCell(0, 0);
    EXPECT_TRUE(cell->IsEmpty());
    // An empty cell still counts one term, a placeholder of kind -1, although IsEmpty is true.
    EXPECT_EQ(cell->GetTermCount(), 1);
    nsLayoutBox::ITerm* term = cell->GetTerm(0);
    ASSERT_NE(term, nullptr);
    EXPECT_EQ(term->GetInfo()->GetItemKind(), -1);

    CL6Item* first = Place(cell, CL6Item::kTextItemId, 0);
    CL6Item* second = Place(cell, CL6Item::kTextItemId, 1);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_NE(first, PaletteItem(CL6Item::kTextItemId));
    EXPECT_EQ(ItemIds(cell), (std::vector<int32_t>{0, 1}));

    CL6Item* catalogueField = PaletteItem(kField);
    CL6Item* field = Place(cell, kField, 2);
    // The palette's own object moves into the cell, so its palette slot becomes empty and its id
    // changes from 17 to its position, 2.
    EXPECT_EQ(field, catalogueField);
    EXPECT_EQ(m_root->Palette(kField), nullptr);
    EXPECT_EQ(field->GetId(), 2);

    XPtr<ywxl6::ILSItem> moved;
    // The item is already in this cell, so inserting it reorders the cell: first, second, field
    // becomes field, first, second. The count stays at three and the ids are numbered again from
    // 0.
    ASSERT_TRUE(cell->InsertItem(0, field, &moved));
    EXPECT_EQ(ItemIds(cell), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(ItemAt(cell, 0), field);
    EXPECT_EQ(ItemAt(cell, 1), first);
    EXPECT_EQ(ItemAt(cell, 2), second);

    // Back to the catalogue under its field's id.
    ASSERT_TRUE(field->RemoveFromCell());
    EXPECT_EQ(m_root->Palette(kField), field);
    EXPECT_EQ(field->GetId(), kField);
    EXPECT_FALSE(field->IsEditable());
    EXPECT_EQ(ItemIds(cell), (std::vector<int32_t>{0, 1}));

    // A second cell takes an item from the first.
    CL6Cell* other = m_root->AddCell(1, 0);
    ASSERT_TRUE(other->InsertItem(0, second, nullptr));
    EXPECT_EQ(ItemAt(other, 0), second);
    // Taking the second item away leaves one in the first cell, with id 0.
    EXPECT_EQ(ItemIds(cell), (std::vector<int32_t>{0}));

    // The cell holds one item, so position 5 lies beyond its end and is refused, as is removing
    // position 3.
    EXPECT_FALSE(cell->InsertItem(5, PaletteItem(CL6Item::kTextItemId), nullptr));
    EXPECT_FALSE(cell->RemoveItem(3));

    // With a span of 0 the cell counts as empty although it held an item. It then has no
    // placeholder term either, and it takes no new item.
    cell->SetCellSpans(0, 1);
    EXPECT_TRUE(cell->IsEmpty());
    EXPECT_EQ(cell->GetTermCount(), 0);
    EXPECT_FALSE(cell->InsertItem(0, PaletteItem(CL6Item::kTextItemId), nullptr));
}

// The sizer and the arrangements ask every cell of every box for its terms, on several threads
// at once: the cell lends them, the items it holds or its placeholder, without counting them.
TEST_F(L6ItemsTest, ACellLendsItsItemsAsTermsWithoutCountingThem)
{
    CL6Cell* cell = m_root->AddCell(0, 0);
    ASSERT_EQ(cell->GetTermCount(), 1);
    nsLayoutBox::ITerm* placeholder = cell->GetTerm(0);
    ASSERT_NE(placeholder, nullptr);
    // ItemAt also returns the placeholder, so position 0 of an empty cell is not null here, while
    // position 1 has no term.
    EXPECT_EQ(placeholder->GetInfo(), cell->ItemAt(0));
    EXPECT_EQ(cell->GetTerm(1), nullptr);

    CL6Item* text = Place(cell, CL6Item::kTextItemId, 0);
    CL6Item* field = Place(cell, kField, 1);
    ASSERT_TRUE(text && field);
    // Positions -1 and 2 lie just outside the two items. There the counted and the uncounted
    // lookups must agree that nothing is found.
    for (int32_t position : {-1, 0, 1, 2}) {
        SCOPED_TRACE(position);
        XPtr<ywxl6::ILSItem> counted;
        const bool found = cell->GetItem(position, &counted);
        EXPECT_EQ(cell->ItemAt(position), counted.Get());
        nsLayoutBox::ITerm* term = cell->GetTerm(position);
        EXPECT_EQ(found, term != nullptr);
        if (term != nullptr) {
            EXPECT_EQ(term->GetInfo(), counted.Get());
        }
    }
    // The counts are taken after the loop, when its counted references have ended. Three rounds of
    // GetTerm that kept a reference would leave each count three higher.
    const int textCount = text->RefCount();
    const int fieldCount = field->RefCount();
    for (int i = 0; i < 3; ++i) {
        cell->GetTerm(0);
        cell->GetTerm(1);
    }
    EXPECT_EQ(text->RefCount(), textCount);
    EXPECT_EQ(field->RefCount(), fieldCount);
}

TEST_F(L6ItemsTest, ACellWritesItsSpansAndItemIdsBeforeItsItems)
{
    CL6Cell* cell = m_root->AddCell(0, 0);
    Place(cell, kField, 0);
    Place(cell, CL6Item::kTextItemId, 1);
    Place(cell, CL6Item::kPictureItemId, 2);
    CKeepingWriter writer;
    cell->AcceptAction(writer);
    EXPECT_EQ(writer.Ids(), (std::vector<int32_t>{kL6CellPropColumnSpan, kL6CellPropRowSpan,
                                                  kL6CellPropItems, XAction::kEndOfProperties}));
    // The field item is stored under its field id 17, not under its id 0 in the cell. The text and
    // the picture item are both stored as -1, so this list alone does not tell them apart.
    EXPECT_EQ(writer.Find(kL6CellPropItems)->numbers, (std::vector<int32_t>{kField, -1, -1}));
    // The items themselves follow as children, in the order of their positions.
    ASSERT_EQ(writer.m_children.size(), 3u);
    EXPECT_EQ(writer.m_children[0], ItemAt(cell, 0));
    EXPECT_EQ(writer.m_children[2], ItemAt(cell, 2));

    // Read back into a fresh cell: the ids place the catalogue's items again.
    CL6Cell* copy = m_root->AddCell(1, 0);
    const std::vector<int32_t>& ids = writer.Find(kL6CellPropItems)->numbers;
    copy->SetProperty(kL6CellPropItems, ids.data(), static_cast<int32_t>(ids.size()));
    // A field shows once in a layout: its item moves over from the first cell.
    EXPECT_EQ(copy->ItemCount(), 3);
    EXPECT_EQ(cell->ItemCount(), 2);
    // Counts a file cannot mean place nothing.
    CL6Cell* bad = m_root->AddCell(2, 0);
    // The buffer holds three numbers, while the counts are -1 and one above the limit. Expecting
    // no items means that the whole list is refused, not cut to a usable length.
    for (int32_t count : {-1, CL6Cell::kMaxStoredItems + 1}) {
        bad->SetProperty(kL6CellPropItems, ids.data(), count);
        EXPECT_EQ(bad->ItemCount(), 0) << count;
    }
}

TEST_F(L6ItemsTest, SpansDecideMergesAndSetBothAskTheLayoutToMerge)
{
    struct SCase {
        int32_t column;
        int32_t columnSpan;
        int32_t rowSpan;
        bool merged;
    };
    int32_t row = 0;
    // A wider or taller span makes a merged cell, as with 2 by 1 in column 0 and a row span of 3
    // in column -2. The same column span of 2 in column -4 does not, and neither do spans of 0.
    for (const SCase& c : {SCase{-2, 1, 3, true}, SCase{0, 1, 1, false}, SCase{0, 2, 1, true},
                           SCase{-4, 2, 1, false}, SCase{1, 0, 0, false}}) {
        // Each case gets its own row, so that no two cells share a place.
        CL6Cell* cell = m_root->AddCell(row++, c.column);
        cell->SetProperty(kL6CellPropColumnSpan, &c.columnSpan, 0);
        cell->SetProperty(kL6CellPropRowSpan, &c.rowSpan, 0);
        EXPECT_EQ(cell->IsMergedCell(), c.merged) << c.column << " " << c.columnSpan;
    }
    const int32_t wild = 70000;
    CL6Cell* cell = m_root->AddCell(10, 0);
    cell->SetProperty(kL6CellPropRowSpan, &wild, 0);
    int32_t rowSpan = 0;
    int32_t columnSpan = 0;
    cell->GetCellSpans(rowSpan, columnSpan);
    // The value 70000 is not taken over; the row span reads 1.
    EXPECT_EQ(rowSpan, 1);

    // With just one extent in the mask, the style asks for no merge.
    CL6CellStyle one(CL6CellStyle::kMaskFirstExtent);
    one.firstExtent = 2;
    cell->SetStyle(one);
    EXPECT_TRUE(m_root->m_merges.empty());
    CL6CellStyle both(CL6CellStyle::kMaskFirstExtent | CL6CellStyle::kMaskSecondExtent);
    both.firstExtent = 2;
    both.secondExtent = 1;
    cell->SetStyle(both);
    // The cell is at column 0, row 10. The first request has -1 for its ends and splits; the
    // second ends at column 0 + 2 = 2 and row 10 + 1 = 11, so the end values lie one past the
    // merged cells.
    EXPECT_EQ(m_root->m_merges, (std::vector<ywxl6::MergeRect>{{0, 10, -1, -1}, {0, 10, 2, 11}}));
    both.firstExtent = 1;
    m_root->m_merges.clear();
    cell->SetStyle(both);  // one cell: only the split
    EXPECT_EQ(m_root->m_merges.size(), 1u);
}

TEST_F(L6ItemsTest, ASubBoxDoesNotNestInASubBox)
{
    XPtr<CFakeRoot> nested(new CFakeRoot(m_root.Get(), -2));
    nested->Attach();
    CL6Cell* inner = nested->AddCell(0, 0);
    // The cell's own box already sits inside the root, so putting another box into it would nest
    // two levels deep. The call fails and leaves its reason in the project's last error.
    XPtr<CFakeRoot> deeper(new CFakeRoot(nested.Get(), -2));
    EXPECT_FALSE(inner->InsertItem(0, deeper.Get(), nullptr));
    EXPECT_EQ(m_project->GetLastError(), kErrValueRejected);
    // The top layout's sub-box moves into a cell and back.
    CL6Cell* cell = m_root->AddCell(0, 0);
    ASSERT_TRUE(cell->InsertItem(0, nested.Get(), nullptr));
    EXPECT_EQ(nested->GetIndexInCell(), 0);
    ASSERT_TRUE(cell->RemoveItem(0));
    // A removed sub-box returns to the palette under its own id, as a removed field item does.
    EXPECT_EQ(m_root->Palette(-2), nested.Get());
}

TEST_F(L6ItemsTest, ALegacySeparatorBecomesTheBottomBorderAndTheNextItemsTopBorder)
{
    CSetUpScope setUp(*m_project);
    CL6Cell* cell = m_root->AddCell(0, 0);
    CL6Item* upper = Place(cell, CL6Item::kTextItemId, 0);
    CL6Item* lower = Place(cell, CL6Item::kTextItemId, 1);
    // Builds a line record with the given pen and interns it in the project. The returned id is
    // what the separator property expects.
    auto lineFormat = [&](uint32_t pen) {
        XPtr<XProperty> line;
        EXPECT_TRUE(CreateProperty(&line, kPropLineStyle));
        dynamic_cast<XPropT<CLineStyle>&>(*line).GetRecord().style = pen;
        line->SetMask(CLineStyle::kAllFieldsMask);
        return static_cast<CDataUnknown&>(*m_project).InternValue(line.Get(), kTypeLineFmt);
    };
    // Both items start with the no-separator flag set, so that its clearing on each of them can be
    // seen.
    const int32_t withoutSeparator = 0x9000 | kL6ItemNoSeparator;
    upper->SetProperty(kL6ItemPropFlags, &withoutSeparator, 0);
    lower->SetProperty(kL6ItemPropFlags, &withoutSeparator, 0);
    const int32_t none = lineFormat(kPenNone);
    upper->SetProperty(kL6ItemPropSeparator, &none, 0);
    EXPECT_NE(upper->GetFlags() & kL6ItemNoSeparator, 0u);  // a separator that draws nothing

    const int32_t solid = lineFormat(kPenSolid);
    // Set on the upper item alone, this also changes the item below it: the flag is cleared on
    // both, and the line appears as side 3 of the upper and side 1 of the lower.
    upper->SetProperty(kL6ItemPropSeparator, &solid, 0);
    EXPECT_EQ(upper->GetFlags() & kL6ItemNoSeparator, 0u);
    EXPECT_EQ(lower->GetFlags() & kL6ItemNoSeparator, 0u);
    for (auto [item, side] : {std::pair{upper, 3}, std::pair{lower, 1}}) {
        CBoxStyle border(0x3C);
        item->GetBorder(side, border);
        EXPECT_EQ(border.frameStyle, CBoxStyle::kFrameSingle) << side;
        EXPECT_EQ(border.lineStyle, kPenSolid) << side;
    }
    CBoxStyle untouched(0x3C);
    // Side 1 of the upper item keeps no frame, so the separator reaches only the edge between the
    // two items.
    upper->GetBorder(1, untouched);
    EXPECT_EQ(untouched.frameStyle, CBoxStyle::kFrameNone);
}

// Maps field 17 of the source to 30 of the target; the target has no field 18.
class CTranslator final : public ywxl6::IFieldIdTranslator {
public:
    // The result -1 means that the target has no matching field. A field item with that result is
    // left out of the copy, while a caption is kept.
    int32_t Translate(int32_t id) override { return id == kField ? 30 : -1; }
};

TEST_F(L6ItemsTest, CopyingACellIntoAnotherProjectTranslatesFieldsAndKeepsTexts)
{
    CSetUpScope setUp(*m_project);
    CL6Cell* source = m_root->AddCell(0, 0);
    CL6Item* field = Place(source, kField, 0);
    const QString boss = QStringLiteral("Boss");
    field->SetCustomLabel(&boss);
    CL6Item* text = Place(source, CL6Item::kTextItemId, 1);
    const QString hello = QStringLiteral("Hello");
    text->SetProperty(kL6ItemPropText, hello.utf16(), static_cast<int32_t>(hello.size()));
    CL6Item* caption = Place(source, CL6Item::kTextItemId, 2);
    caption->SetProperty(kL6ItemPropCaption, &kOtherField, 0);
    // The fourth item shows field 18, which the translator cannot map, so it is the one missing
    // from the three copied items.
    Place(source, kOtherField, 3);
    const int32_t twoColumns = 2;
    source->SetProperty(kL6CellPropColumnSpan, &twoColumns, 0);

    XPtr<CProject> other = MakeProject();
    XPtr<CFakeRoot> target = MakeRoot(*other, {30});
    CL6Cell* copy = target->AddCell(0, 0);
    Place(copy, CL6Item::kTextItemId, 0);  // replaced by the copy
    CTranslator translator;
    {
        // The copy writes into the other project, so that project needs its own set-up scope
        // besides the one opened above for the source.
        CSetUpScope setUpOther(*other);
        source->CopyCellContent(copy, &translator);
    }

    // Four source items less the one for field 18 leave three; the text item placed in the target
    // beforehand is gone.
    ASSERT_EQ(copy->ItemCount(), 3);
    int32_t rowSpan = 0;
    int32_t columnSpan = 0;
    copy->GetCellSpans(rowSpan, columnSpan);
    EXPECT_EQ(columnSpan, 2);
    CL6Item* copiedField = ItemAt(copy, 0);
    // Field 17 arrives as 30 and keeps its custom label, and the new item belongs to the target
    // project.
    EXPECT_EQ(copiedField->GetFieldDef(nullptr), 30);
    EXPECT_EQ(copiedField->GetOwnLabel(), boss);
    EXPECT_EQ(copiedField->GetDataFactory(), other.Get());
    XVariant shown;
    ItemAt(copy, 1)->GetDisplayText(shown);
    EXPECT_EQ(Text(shown), hello);
    ItemAt(copy, 2)->GetDisplayText(shown);
    // The target has no field 18, yet the caption still shows the name it had in the source.
    EXPECT_EQ(Text(shown), QStringLiteral("F18:"));
    EXPECT_EQ(ItemAt(copy, 2)->GetDataFactory(), other.Get());

    // The root goes before its project, as in the fixture's destructor. The plain pointers to the
    // copied cell and its items must not be used after this.
    target.ResetObjectPtr();
    other.ResetObjectPtr();
}

}  // namespace
}  // namespace qvtest
