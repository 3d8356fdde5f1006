/*
 * Checks the columns of an index and the lines of a summary against a project with the real model
 * classes: which properties they write for a format version, how they follow their field, how they
 * are reordered, and how their style records map to single properties. A small index class keeps
 * the columns, while summaries are the real ones made by the project. Columns and lines carry the
 * id of the field they show, so tests compare lists of field ids. The fixture's change log shows
 * what was recorded, and clearing it just before the step under test keeps set-up changes out.
 * Edits are wrapped in a scope so that one Undo takes them back together.
 */
#include <gtest/gtest.h>

#include "core/ObjectContainers.h"
#include "core/StructureValues.h"
#include "definitions/CDesignMap.h"
#include "definitions/XChIndex.h"
#include "definitions/XDesignDefaults.h"
#include "reports/CIndexItem.h"
#include "reports/CSummary.h"
#include "reports/CSummaryItem.h"
#include "reports/ReportModelFixture.h"
#include "styles/CIndexItemStyle.h"
#include "styles/CQvImageStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/CSummaryItemStyle.h"
#include "styles/CSummaryStyle.h"
#include "styles/CTextStyle.h"
#include "styles/XPropT.h"

namespace qvtest {
namespace {

using namespace ywx;

// An index that only keeps its columns in order by id and moves them, standing alone under the
// project.
class CColumnHolder final : public CDataHolded, public XChIndex {
public:
    CColumnHolder(CDataUnknown* project, int32_t id) : CDataHolded(project, id) {}

    int32_t GetTypeCode() override { return kTypeIndex; }
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override { out.clear(); }
    int32_t GetItemCount() override { return static_cast<int32_t>(m_items.Size()); }
    bool AttachChild(CDataUnknown* child) override { return AttachToList(m_items, child); }
    void DetachChild(CDataUnknown* child) override { DetachFromList(m_items, child); }
    // A move arrives as a property: the id says before or after, the extra value is the type code
    // of the moved child, and the value points to the child and the neighbour it should stand next
    // to. Anything else is ignored, and the answer is 0 in both cases.
    int32_t SetPropertyById(int32_t id, const void* value, int32_t extra) override
    {
        const auto* pair = static_cast<const SObjectPair*>(value);
        auto* item = pair ? dynamic_cast<CIndexItem*>(pair->object) : nullptr;
        // A missing neighbour is let through as null; a missing or foreign item is not.
        if ((id == kStructureBefore || id == kStructureAfter) && extra == kTypeIndexItem && item) {
            auto* reference = dynamic_cast<CIndexItem*>(pair->reference);
            XPtr<CDataUnknown> previous;
            // Records only a move that the list reports as done. The former neighbour goes in as
            // the old value, and the log shows the change as "move" with the id.
            if (id == kStructureBefore ? MoveBefore(m_items, item, reference, &previous)
                                       : MoveAfter(m_items, item, reference, &previous)) {
                GetDataFactory()->RecordReferenceChangeNewFirst(item, id, reference,
                                                                previous.Get());
            }
        }
        return 0;
    }
    ~CColumnHolder() override
    {
        // The list holds one reference to each item, which is given back here.
        for (CIndexItem* item : m_items.TakeAll()) {
            item->Release();
        }
    }

    CIndexItem* Add(int32_t fieldId)
    {
        CDataFactory* factory = GetDataFactory();
        // Adding is a step of its own, so an Undo later in a test takes back the later change and
        // leaves the column.
        CDoingScope doing(factory);
        return dynamic_cast<CIndexItem*>(
            factory->CreateObject(this, kTypeIndexItem, fieldId, nullptr));
    }

    // The order of this list is the order of the columns.
    CIdList<CIndexItem> m_items;
};

class IndexItemTest : public ReportModelTest {
protected:
    XPtr<CColumnHolder> MakeIndex(int32_t id)
    {
        return XPtr<CColumnHolder>(new CColumnHolder(m_project.Get(), id));
    }

    CSummary* MakeSummary()
    {
        // No edit scope is opened here, so the summary is made in whatever state the caller has
        // put the project; the test that imitates reading a file depends on that.
        XPtr<XChSummary> made;
        m_project->CreateSummary(&made);
        auto* summary = dynamic_cast<CSummary*>(made.Get());
        EXPECT_NE(summary, nullptr);
        return summary;
    }

    static std::vector<int32_t> LineIds(CSummary* summary)
    {
        std::vector<int32_t> ids;
        for (CSummaryItem* item : summary->Items().Items()) {
            // A line has the id of its field, which is why these ids compare directly with field
            // ids.
            ids.push_back(item->GetId());
        }
        return ids;
    }

    // Without "before" the line goes to the end. If the summary already has a line for the id,
    // that line is moved and returned instead of a second one being made.
    static CSummaryItem* Line(CSummary* summary, int32_t id, XChSummaryItem* before = nullptr)
    {
        XPtr<XChSummaryItem> item;
        EXPECT_TRUE(summary->InsertItem(&item, id, before));
        return dynamic_cast<CSummaryItem*>(item.Get());
    }

    // Answers whether the object can supply a style of this kind; the values read are dropped.
    template <class R, int Kind>
    static bool Read(CDataUnknown* object, uint32_t mask = 0)
    {
        XPropAuto<CPropT<R, Kind>> style(mask);
        return object->GetStyle(style, 0);
    }
};

struct SIndexWriteCase {
    int32_t version;
    bool picture;
    std::vector<int32_t> written;
};

TEST_F(IndexItemTest, ItemsWriteWhatTheirModeAndVersionKeep)
{
    CFieldDef* text = MakeField();
    CFieldDef* picture = MakeField(kTypeWordPicture);
    XPtr<CColumnHolder> index = MakeIndex(7);
    CIndexItem* textItem = index->Add(text->GetId());
    CIndexItem* pictureItem = index->Add(picture->GetId());
    ASSERT_TRUE(textItem && pictureItem);
    ASSERT_TRUE(pictureItem->IsPictureValue());
    // The lists are compared in order, since the order is part of what is written. Both modes
    // share the start, 20 to 58. Text columns go on with 74, 90 and 170, picture columns with 106,
    // 186, 202 and 218, and both have 154. Property 224 appears at 0xB00F2 but not at the two
    // older versions, and at 0x700F1 the ids from 154 on are missing as well, apart from 224.
    const SIndexWriteCase cases[] = {
        {0xB00F2, false, {20, 122, 138, 42, 58, 224, 74, 90, 154, 170}},
        {0xB00F2, true, {20, 122, 138, 42, 58, 224, 106, 154, 186, 202, 218}},
        {0x800F1, false, {20, 122, 138, 42, 58, 74, 90, 154, 170}},
        {0x800F1, true, {20, 122, 138, 42, 58, 106, 154, 186, 202, 218}},
        {0x700F1, false, {20, 122, 138, 42, 58, 74, 90}},
        {0x700F1, true, {20, 122, 138, 42, 58, 106}},
    };
    for (const SIndexWriteCase& test : cases) {
        CModelWriteLog log(test.version);
        (test.picture ? pictureItem : textItem)->WriteProperties(log);
        EXPECT_EQ(log.m_ids, test.written) << std::hex << test.version << " " << test.picture;
    }
}

TEST_F(IndexItemTest, TheValueKindsFollowTheFieldBetweenTextAndPicture)
{
    CFieldDef* field = MakeField(kTypeWordPicture);
    XPtr<CColumnHolder> index = MakeIndex(7);
    CIndexItem* item = index->Add(field->GetId());
    ASSERT_NE(item, nullptr);
    const int32_t* kinds = nullptr;
    ASSERT_EQ(item->GetPropIds(&kinds), 4);
    // The first two kinds are common to both modes; the last two change from 6 and 55 for a
    // picture to 4 and 5 for text.
    EXPECT_EQ(std::vector<int32_t>(kinds, kinds + 4), (std::vector<int32_t>{42, 28, 6, 55}));
    // The double brackets keep the comma between the template arguments from splitting the macro's
    // argument.
    EXPECT_TRUE((Read<CQvImageStyle, kPropImageStyle>(item)));
    EXPECT_FALSE((Read<CTextStyle, kPropTextStyle>(item)));
    EXPECT_TRUE((Read<CShadowStyle, kPropTextShadow2>(item))) << "answered, not listed";

    // Has to be read before the field changes, because the item is told the old word and finds the
    // new one in the field.
    const uint32_t oldWord = field->GetTypeWord();
    {
        // The field's change and the item's reaction share one scope, so the single Undo below
        // brings back both.
        CDoingScope doing(m_project.Get());
        const uint32_t word = kTypeWordGeneral;
        field->SetProperty(kFieldPropTypeWord, &word, 0);
        item->OnFieldWordChanged(field, oldWord);
    }
    // Asked again because the call hands out a list to suit the current mode; the earlier pointer
    // was to the picture list.
    item->GetPropIds(&kinds);
    EXPECT_EQ(std::vector<int32_t>(kinds, kinds + 4), (std::vector<int32_t>{42, 28, 4, 5}));
    EXPECT_FALSE(item->IsPictureValue());
    EXPECT_TRUE((Read<CTextStyle, kPropTextStyle>(item)));
    EXPECT_FALSE((Read<CQvImageStyle, kPropImageStyle>(item)));
    // The switch touches the references of both modes: 106, 186, 202 and 218 belong to pictures,
    // 74, 90 and 170 to text. Property 154 belongs to both and is not asked for.
    for (const char* line : {"reference 106", "reference 186", "reference 202", "reference 218",
                             "reference 74", "reference 90", "reference 170"}) {
        EXPECT_TRUE(m_changes.Has(line)) << line;
    }
    Undo();
    EXPECT_TRUE(item->IsPictureValue());
}

TEST_F(IndexItemTest, PropertiesRecordAndTellTheIndexOnlyWhatChanged)
{
    CFieldDef* field = MakeField();
    XPtr<CColumnHolder> index = MakeIndex(7);
    CIndexItem* item = index->Add(field->GetId());
    ASSERT_NE(item, nullptr);
    // Setting the value an item already has must neither record nor tell the index anything.
    const int32_t value = item->Value();
    // Making the field and the column has left lines of its own.
    m_changes.m_lines.clear();
    // The scope stays open to the end of the test, and the update flags add up within it: the last
    // check finds the flag of the earlier value change still set.
    CDoingScope doing(m_project.Get());
    item->SetProperty(kIndexItemPropValue, &value, 0);
    EXPECT_TRUE(m_changes.m_lines.empty());
    EXPECT_EQ(m_project->GetUpdateInfo().GetFlags(static_cast<XObj*>(index.Get())), 0u);

    // A new background is recorded, yet the index gets no flag for it.
    const int32_t background = -1;
    item->SetProperty(kIndexItemPropFirstBackground, &background, 0);
    EXPECT_TRUE(m_changes.Has("reference 138"));
    EXPECT_EQ(m_project->GetUpdateInfo().GetFlags(static_cast<XObj*>(index.Get())), 0u);

    // One more than the current value, and below the opposite of the current flag, so both are
    // real changes whatever the item starts with.
    const int32_t other = value + 1;
    item->SetProperty(kIndexItemPropValue, &other, 0);
    EXPECT_EQ(m_project->GetUpdateInfo().GetFlags(static_cast<XObj*>(index.Get())),
              kIndexItemChangedValue);
    const uint8_t flag = item->Flag() ? 0 : 1;
    item->SetProperty(kIndexItemPropFlag, &flag, 0);
    EXPECT_EQ(m_project->GetUpdateInfo().GetFlags(static_cast<XObj*>(index.Get())),
              kIndexItemChangedValue | 4u);
}

TEST_F(IndexItemTest, TheItemStyleMapsItsFourFields)
{
    CFieldDef* field = MakeField();
    XPtr<CColumnHolder> index = MakeIndex(7);
    CIndexItem* item = index->Add(field->GetId());
    ASSERT_NE(item, nullptr);
    XPropAuto<CPropT<CIndexItemStyle, kPropIndexItemStyle>> style(0);
    // The mask names the fields that SetStyle should apply.
    style.mask = CIndexItemStyle::kAllFieldsMask;
    style.indexItemValue = 42;
    style.indexItemFlag = 1;
    style.itemBackground1.kind = CBackgroundValue::kSimpleColor;
    style.itemBackground1.color = 0x0000FF;
    style.itemBackground2.kind = CBackgroundValue::kSimpleColor;
    style.itemBackground2.color = 0x00FF00;
    m_changes.m_lines.clear();
    {
        CDoingScope doing(m_project.Get());
        item->SetStyle(&style);
    }
    // One style call becomes four property changes: the value and the flag are recorded as values
    // 20 and 224, the two backgrounds as references 122 and 138.
    for (const char* line : {"value 20", "reference 122", "reference 138", "value 224"}) {
        EXPECT_TRUE(m_changes.Has(line)) << line;
    }
    // With one bit set, that field is read and the mask comes back unchanged.
    CIndexItemStyle read(CIndexItemStyle::kMaskItemBackground1);
    ASSERT_TRUE(item->GetIndexItemStyle(read));
    EXPECT_EQ(read.mask, CIndexItemStyle::kMaskItemBackground1);
    EXPECT_EQ(read.itemBackground1.color, 0x0000FFu);
    // A mask of 0 asks for everything; on return it names all four fields.
    CIndexItemStyle all(0);
    ASSERT_TRUE(item->GetIndexItemStyle(all));
    EXPECT_EQ(all.mask, CIndexItemStyle::kAllFieldsMask);
    EXPECT_EQ(all.indexItemValue, 42);
    EXPECT_EQ(all.indexItemFlag, 1);
    EXPECT_EQ(all.itemBackground2.color, 0x00FF00u);
}

TEST_F(IndexItemTest, ColumnsOfTheSecondBuiltInIndexStartInSmallVerdana)
{
    CFieldDef* field = MakeField();
    // The columns differ only in the id of their index: -2 is the built-in one, 7 an ordinary one.
    XPtr<CColumnHolder> small = MakeIndex(-2);
    XPtr<CColumnHolder> plain = MakeIndex(7);
    CIndexItem* smallItem = small->Add(field->GetId());
    CIndexItem* plainItem = plain->Add(field->GetId());
    ASSERT_TRUE(smallItem && plainItem);
    for (int32_t kind : {kPropTextStyle2, kPropTextStyle}) {
        XPtr<XProperty> property;
        ASSERT_TRUE(CreateProperty(&property, kind));
        // Limits the reading to the face name and the height.
        property->SetMask(CTextStyle::kMaskFaceName | CTextStyle::kMaskHeight);
        ASSERT_TRUE(smallItem->GetStyle(*property, 0));
        auto* text = RecordOf<CTextStyle>(*property);
        EXPECT_EQ(QString::fromUtf16(text->logFont.lfFaceName), QStringLiteral("Verdana"));
        // A negative height is a character height, as in the Windows LOGFONT structure.
        EXPECT_EQ(text->logFont.lfHeight, -9) << kind;
        // Fills the same property again, so the values of the small column had to be checked
        // before this call.
        ASSERT_TRUE(plainItem->GetStyle(*property, 0));
        EXPECT_NE(QString::fromUtf16(RecordOf<CTextStyle>(*property)->logFont.lfFaceName),
                  QStringLiteral("Verdana"))
            << kind;
    }
    // Without a name of its own a column shows its field's.
    const QString name = QStringLiteral("Surname");
    {
        CSetUpScope setUp(*m_project);
        // The length counts UTF-16 units, which is what QString::size gives.
        field->SetProperty(kPropIdName, name.utf16(), static_cast<int32_t>(name.size()));
    }
    QString shown;
    plainItem->GetDisplayName(shown);
    EXPECT_EQ(shown, name);
}

TEST_F(IndexItemTest, ASummaryMadeWhileAFileIsReadIsNamedAndTakesTheDefaultFlag)
{
    // An open edit puts the project in the state it has while a file is read. The summary made in
    // it gets a generated name; the one made later, outside an edit, stays unnamed.
    m_project->BeginEdit();
    CSummary* read = MakeSummary();
    m_project->EndEdit();
    QString name;
    read->GetDisplayName(name);
    EXPECT_EQ(name, QStringLiteral("Directory1"));
    EXPECT_EQ(read->Flags(), 1);
    XPropAuto<CPropT<CSummaryStyle, kPropSummaryStyle>> style(0);
    ASSERT_TRUE(read->GetStyle(style, 0));
    EXPECT_EQ(style.summaryFlag, 1);
    // The reading marks one field, the flag, as supplied.
    EXPECT_EQ(style.GetMarkedMask(), 1u);

    // Without the default's flag a new summary has none.
    XPtr<CDataUnknown> defaults;
    ASSERT_TRUE(m_project->FindObject(kTypeDesignMap, kFieldCtgDefaultsId, &defaults));
    auto* map = dynamic_cast<CDesignMap*>(defaults.Get());
    // A missing map gives a null item, so the check below covers both lookups.
    CDesignItem* item = map ? map->List(-1)->Item(kPropSummaryStyle) : nullptr;
    ASSERT_NE(item, nullptr);
    // Changes the default's record in place, without recording. The next summary must take its
    // flag from here, which shows that the default is read when a summary is made.
    RecordOf<CSummaryStyle>(item->Held())->summaryFlag = 0;
    CSummary* made = MakeSummary();
    made->GetDisplayName(name);
    EXPECT_TRUE(name.isEmpty());
    EXPECT_EQ(made->Flags(), 0);
}

TEST_F(IndexItemTest, SummaryLinesMoveInsteadOfDoublingAndStayWhereTheyAre)
{
    CFieldDef* a = MakeField();
    CFieldDef* b = MakeField();
    CSummary* summary = MakeSummary();
    CSummaryItem* first = Line(summary, a->GetId());
    CSummaryItem* second = Line(summary, b->GetId());
    ASSERT_EQ(LineIds(summary), (std::vector<int32_t>{a->GetId(), b->GetId()}));
    // The second field already has a line, so the same object comes back, now in front of the
    // first.
    EXPECT_EQ(Line(summary, b->GetId(), first), second);
    EXPECT_EQ(LineIds(summary), (std::vector<int32_t>{b->GetId(), a->GetId()}));
    // Takes back the move alone; both lines stay in the summary.
    Undo();
    EXPECT_EQ(LineIds(summary), (std::vector<int32_t>{a->GetId(), b->GetId()}));

    m_changes.m_lines.clear();
    // Neither call changes anything: the first puts the line before itself, the second before the
    // neighbour it already precedes. A real move would leave "move -20" in the log.
    Line(summary, a->GetId(), first);
    Line(summary, a->GetId(), second);
    EXPECT_EQ(m_changes.Count("move -20"), 0u);
    EXPECT_EQ(LineIds(summary), (std::vector<int32_t>{a->GetId(), b->GetId()}));
}

TEST_F(IndexItemTest, SummariesAreWrittenFromTheirVersionOnly)
{
    CFieldDef* field = MakeField();
    CSummary* summary = MakeSummary();
    CSummaryItem* line = Line(summary, field->GetId());
    // Both versions lie below 0x800F2, the first that writes summaries. 0x800F1 is the one just
    // before it, and 0x700F2 has the same low digits but a smaller number, so the whole number has
    // to be compared.
    for (int32_t version : {0x700F2, 0x800F1}) {
        CModelWriteLog summaryLog(version);
        CModelWriteLog lineLog(version);
        summary->WriteProperties(summaryLog);
        line->WriteProperties(lineLog);
        EXPECT_TRUE(summaryLog.m_ids.empty()) << std::hex << version;
        EXPECT_TRUE(lineLog.m_ids.empty()) << std::hex << version;
    }
    {
        CDoingScope doing(m_project.Get());
        summary->SetProperty(kPropIdName, u"Totals", 6);
    }
    CModelWriteLog summaryLog(0x800F2);
    summary->WriteProperties(summaryLog);
    // The list is exact, so a summary may write nothing besides these two ids, in this order.
    EXPECT_EQ(summaryLog.m_ids, (std::vector<int32_t>{16, 3}));
    CModelWriteLog lineLog(0x800F2);
    line->WriteProperties(lineLog);
    EXPECT_EQ(lineLog.m_ids, (std::vector<int32_t>{42, 26, 58, 74, 90, 106, 112}));
    {
        CDoingScope doing(m_project.Get());
        // The length is given in UTF-16 units without the closing zero, as with the name above.
        line->SetProperty(kSummaryItemPropText, u"sum", 3);
    }
    CModelWriteLog withText(0xB00F2);
    line->WriteProperties(withText);
    EXPECT_TRUE(withText.Wrote(kSummaryItemPropText));
}

TEST_F(IndexItemTest, SummaryLinesFollowTheirFieldsAndMapTheirStyle)
{
    CFieldDef* gone = MakeField();
    CFieldDef* kept = MakeField();
    CSummary* summary = MakeSummary();
    CSummaryItem* line = Line(summary, kept->GetId());
    Line(summary, gone->GetId());
    // Keeps the field object alive through the deletion, because its id is read again after the
    // Undo.
    XPtr<CDataUnknown> hold(gone);
    Delete(gone);
    // Deleting a field takes its line out of the summary within the same step, so one Undo brings
    // back the field and its line at the old place.
    EXPECT_EQ(LineIds(summary), std::vector<int32_t>{kept->GetId()});
    Undo();
    EXPECT_EQ(LineIds(summary), (std::vector<int32_t>{kept->GetId(), gone->GetId()}));

    // A field that stops being a formula field leaves the summary; one that becomes one stays.
    summary->OnFieldTypeChanged(kept, kFieldDefKindPerson);
    // The second argument is the kind the field had before. Coming from a person field, nothing
    // leaves the summary.
    EXPECT_EQ(LineIds(summary).size(), 2u);
    {
        CDoingScope doing(m_project.Get());
        // With formula as the earlier kind the line is removed, inside a scope so that it can be
        // undone.
        summary->OnFieldTypeChanged(kept, kFieldDefKindFormula);
    }
    EXPECT_EQ(LineIds(summary), std::vector<int32_t>{gone->GetId()});
    // Puts the line back; the checks below go on using the same line object.
    Undo();

    const QString name = QStringLiteral("Salary");
    {
        CSetUpScope setUp(*m_project);
        kept->SetProperty(kPropIdName, name.utf16(), static_cast<int32_t>(name.size()));
    }
    QString shown;
    // The line has no caption yet, so it shows the name of its field.
    line->GetDisplayName(shown);
    EXPECT_EQ(shown, name);

    XPropAuto<CPropT<CSummaryItemStyle, kPropSummaryItemStyle>> style(
        CSummaryItemStyle::kAllFieldsMask);
    style.itemFlag = 1;
    style.caption = XVariant::InitString(QStringLiteral("Total"));
    style.background1.kind = CBackgroundValue::kSimpleColor;
    style.background1.color = 0x123456;
    style.background2.kind = CBackgroundValue::kSimpleColor;
    style.background2.color = 0x654321;
    m_changes.m_lines.clear();
    {
        CDoingScope doing(m_project.Get());
        line->SetStyle(&style);
    }
    // The flag and the caption are recorded as values 112 and 131, the two backgrounds as
    // references 42 and 26.
    for (const char* entry : {"reference 42", "reference 26", "value 112", "value 131"}) {
        EXPECT_TRUE(m_changes.Has(entry)) << entry;
    }
    // Asks for two of the four fields; the mask must come back with just these two.
    CSummaryItemStyle read(CSummaryItemStyle::kMaskCaption | CSummaryItemStyle::kMaskBackground2);
    ASSERT_TRUE(line->GetSummaryItemStyle(read));
    EXPECT_EQ(read.mask, CSummaryItemStyle::kMaskCaption | CSummaryItemStyle::kMaskBackground2);
    EXPECT_EQ(read.caption.Text(), QStringLiteral("Total"));
    EXPECT_EQ(read.background2.color, 0x654321u);
    // The flag was not part of the reading, so it is checked on the line itself.
    EXPECT_EQ(line->Flag(), 1);
}

}  // namespace
}  // namespace qvtest
