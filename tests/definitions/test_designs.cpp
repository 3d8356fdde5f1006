// Design maps, lists, box and easy designs, a chart's own designs and the project's defaults.

#include <gtest/gtest.h>

#include <QString>
#include <vector>

#include "core/CProject.h"
#include "core/ProjectFixture.h"
#include "core/ResultCodes.h"
#include "definitions/CBoxDesign.h"
#include "definitions/CDesignList.h"
#include "definitions/CDesignMap.h"
#include "definitions/CDrawingDefaults.h"
#include "definitions/CPositionDesign.h"
#include "definitions/CriteriaFakes.h"
#include "entities/CScenario.h"
#include "model/CChart.h"
#include "model/CHierarchy.h"
#include "model/StylePosting.h"
#include "styles/CBoxStyle.h"
#include "styles/CBranchLayout.h"
#include "styles/CDesignItemStyle.h"
#include "styles/CFieldDefStyle.h"
#include "styles/CL6PosStyle.h"
#include "styles/CLineStyle.h"
#include "styles/CMoneyStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/CTextStyle.h"
#include "styles/IBoxLayoutService.h"
#include "undo/XAction.h"

namespace qvtest {
namespace {

// Exercises design maps, their lists and the items in them through a fixture that binds the object
// creators, builds one project per test and hands out its designs. A test reaches a map, then a
// list by id (in a box design -1 or a field's id), then an item by property kind, and reads the
// item's record through Style. Edits run inside a CDoingScope or a BeginDoing and EndDoing pair
// where they must count as a step, and the undo tests step back over those. Fakes stand in for
// field definitions, for the writer and for the layout service.
constexpr uint32_t kTextWord = 0x101;
// Differs from kTextWord in the low byte too, the part the fake field definition reports as its
// base type, so a Retype between the two changes which item kinds the field's list may hold.
constexpr uint32_t kPictureWord = 0xC05;

// Records which children a writer of a format version is handed.
class CChildIds final : public XAction {
public:
    explicit CChildIds(int32_t version) : m_version(version) {}
    // Hands out the address of a member, so the pointer is good only while this writer lives.
    const int32_t* GetFormatVersion() override { return &m_version; }
    // Only the id is kept and the child is not asked to write its own children, so a list inside a
    // map shows up as a single id, in the order of arrival.
    void OnChild(CDataUnknown* object) override { m_ids.push_back(object->GetId()); }
    int32_t m_version;
    std::vector<int32_t> m_ids;
};

// A box content layout service that places every linked object in row 1, column 0 under a
// field it is told of.
class CPlacingService final : public ywxl6::IBoxLayoutService {
public:
    // The row sits in the upper 16 bits and the column in the lower ones, so row 1, column 0 is
    // 65536.
    static constexpr int32_t kCell = (1 << 16) | 0;
    void ApplyLayout(ywxl6::ILSBoxLayout*, ywxl6::ILSBoxLayout*, int32_t) override {}
    // Inserting yields kCell as the first position and anything else yields -1; the second
    // position is -1 either way. The box layout bit is returned only for a style that holds a
    // layout, so a test has to put one there before it links a field.
    int32_t FindLayoutItemPosition(CL6PosStyle* style, XObj*, bool insert, int32_t* first,
                                   int32_t* second) override
    {
        ++m_calls;
        *first = insert ? kCell : -1;
        *second = -1;
        return style && style->boxLayout ? static_cast<int32_t>(CL6PosStyle::kMaskBoxLayout) : 0;
    }
    // Only kCell leads to a field. Any other index, such as the -1 given as second position,
    // answers -1.
    int32_t GetFieldIdAt(ywxl6::ILSBoxLayout*, int32_t index) override
    {
        return index == kCell ? m_above : -1;
    }
    // Has to follow the field definitions in use: the linking test sets it anew in each round,
    // first to 4 and then to 14.
    int32_t m_above = -1;
    int m_calls = 0;
};

// Reads an item's record by value. A null item or a refused read is reported as a failure, yet the
// record is still returned as constructed, so the caller's later checks run on starting values.
template <class T>
T Style(CDesignItem* item, int32_t kind)
{
    T record(0);
    EXPECT_NE(item, nullptr);
    // EXPECT_NE does not leave the function, so a null item has to be kept from the call below.
    if (item) {
        EXPECT_TRUE(item->GetRecordStyle(record, kind, 0)) << kind;
    }
    return record;
}

// A field definition of a type word, plain or a link field.
class CDesignFieldDef final : public CFakeEntity<XChFieldDef> {
public:
    // The word is read once, at construction. Changing s_nextWord later leaves existing
    // definitions alone, and a creation that does not set it first gets the word of the one
    // before.
    CDesignFieldDef(CDataUnknown* owner, int32_t id, int32_t typeCode)
        : CFakeEntity(owner, id, typeCode), m_typeWord(s_nextWord)
    {
    }
    XChFieldDef* AsFieldDef() override { return this; }
    uint32_t GetTypeWord() override { return m_typeWord; }
    // Keeps the low byte: 0x101 gives 1 and 0xC05 gives 5.
    int32_t GetBaseType() override { return static_cast<int32_t>(m_typeWord & 0xFF); }
    int32_t GetKind() override { return kFieldDefKindPerson; }
    bool IsLinkField() override { return m_link; }
    // The type word the next one starts with, as its creator is given no arguments.
    static inline uint32_t s_nextWord = 0x101;
    uint32_t m_typeWord;
    // Written directly, with no notice to the project, so a test sets it before it makes the
    // design or chart that is to see it.
    bool m_link = false;
};
using CTypedFieldDef = CDesignFieldDef;

// Each creator, maker or service it installs replaces an earlier one, which the setter returns and
// the fixture keeps to put back when the test ends.
class DesignsTest : public CProjectTest {
protected:
    // The project is made last, so that the creators and the defaults maker are in place for
    // whatever it builds.
    DesignsTest()
    {
        m_oldFieldDef =
            BindCreateFunction(kTypeFieldDef, &MakeFake<CDesignFieldDef, kTypeFieldDef>);
        m_oldScenario = BindCreateFunction(kTypeScenario, &CScenario::Creator);
        m_oldBox = BindCreateFunction(kTypeBoxDesign, &CBoxDesign::Create);
        m_oldEasy = BindCreateFunction(kTypeEasyDesign, &CEasyDesign::Create);
        m_oldDefaults = SetDesignDefaultsMaker(&MakeDesignDefaultsMap);
        m_oldSubChart = SetSubChartDesignMaker(&CSubChartDesign::Make);
        m_project = MakeProject();
    }
    // Runs the setup backwards: the project is let go while the creators it was built with are
    // still bound, and only then are the earlier ones put back.
    ~DesignsTest() override
    {
        m_hierarchy = nullptr;
        // Without a recorder, nothing that happens while the project is released is recorded as a
        // change.
        m_project->SetChangeRecorder(nullptr);
        m_project.ResetObjectPtr();
        ywxl6::SetBoxLayoutService(m_oldService);
        SetSubChartDesignMaker(m_oldSubChart);
        SetDesignDefaultsMaker(m_oldDefaults);
        BindCreateFunction(kTypeEasyDesign, m_oldEasy);
        BindCreateFunction(kTypeBoxDesign, m_oldBox);
        BindCreateFunction(kTypeScenario, m_oldScenario);
        BindCreateFunction(kTypeFieldDef, m_oldFieldDef);
    }

    // The id is always 1, so this is meant to run once per project. MakeChart sees to that by
    // calling it only while there is no hierarchy.
    CScenario* AddScenario()
    {
        return dynamic_cast<CScenario*>(Create(*m_project, kTypeScenario, 1));
    }
    CDesignFieldDef* AddFieldDef(int32_t id, uint32_t typeWord)
    {
        // Has to come before Create, because the constructor picks the word up from there.
        CDesignFieldDef::s_nextWord = typeWord;
        return dynamic_cast<CDesignFieldDef*>(Create(*m_project, kTypeFieldDef, id));
    }

    CDesignMap* Defaults(int32_t id)
    {
        XPtr<CDataUnknown> found;
        // The qualified call picks the lookup of CDataUnknown over any override in CProject. The
        // raw pointer returned outlives the local XPtr, so it is good only as long as the project
        // keeps the map.
        m_project->CDataUnknown::FindObject(kTypeDesignMap, id, &found);
        return dynamic_cast<CDesignMap*>(found.Get());
    }
    CBoxDesign* AddBoxDesign(int32_t id)
    {
        return dynamic_cast<CBoxDesign*>(Create(*m_project, kTypeBoxDesign, id));
    }
    // The first call makes the scenario and the hierarchy; later charts of the same test join that
    // hierarchy.
    CChart* MakeChart()
    {
        if (!m_hierarchy) {
            XPtr<XChHierarchy> made;
            AddScenario()->CreateHierarchy(made);
            // Kept as a raw pointer while the XPtr goes out of scope, which relies on the scenario
            // holding on to its hierarchy.
            m_hierarchy = dynamic_cast<CHierarchy*>(made.Get());
        }
        XPtr<XChart> chart;
        m_hierarchy->CreateChart(chart);
        return dynamic_cast<CChart*>(chart.Get());
    }
    // Level -1 asks for the design of the whole chart and levels count from 0. The result is null
    // if the chart gives no design or one of another class.
    static CPositionDesign* LevelDesign(CChart& chart, int32_t level)
    {
        XPtr<XChBoxDesign> design;
        chart.GetLevelDesign(level, design);
        return dynamic_cast<CPositionDesign*>(design.Get());
    }
    // The sub chart design has a fixed id among the chart's design maps, so it is found by that id
    // and not by a level.
    static CSubChartDesign* SubChartDesign(CChart& chart)
    {
        XPtr<CDataUnknown> found;
        chart.CDataUnknown::FindObject(kTypeDesignMap, CSubChartDesign::kSubChartDesignId, &found);
        return dynamic_cast<CSubChartDesign*>(found.Get());
    }
    // Reports the lists that exist, in the map's own order, and asks for none by id. That lets a
    // test tell a list already made from one that FieldList would make on demand.
    static std::vector<int32_t> ListIds(const CDesignMap& map)
    {
        std::vector<int32_t> ids;
        for (const auto& [id, list] : map.Lists()) {
            ids.push_back(id);
        }
        return ids;
    }
    // The design's list of the id as its users reach it; a project's design makes the list of a
    // field when it is first asked for.
    static CDesignList* FieldList(CDesignMap& map, int32_t id)
    {
        XPtr<XChDesignList> list;
        return map.FindDesignList(id, list) ? dynamic_cast<CDesignList*>(list.Get()) : nullptr;
    }
    // A null list gives an empty result, so a missing list and a list without items look the same
    // here.
    static std::vector<int32_t> Kinds(const CDesignList* list)
    {
        std::vector<int32_t> kinds;
        if (list) {
            for (const auto& [kind, item] : list->Items()) {
                kinds.push_back(kind);
            }
        }
        return kinds;
    }
    // Answers null as soon as the map, the list or the item is missing, which Style then reports
    // as a failure.
    static CDesignItem* ItemOf(const CDesignMap* map, int32_t listId, int32_t kind)
    {
        CDesignList* list = map ? map->List(listId) : nullptr;
        return list ? list->Item(kind) : nullptr;
    }
    // Retypes a field definition as its setter tells the project.
    void Retype(CTypedFieldDef* field, uint32_t word)
    {
        // Read before the assignment below, because the second notice is given the old word while
        // the field already answers the new one.
        const uint32_t old = field->m_typeWord;
        // The tests that retype already hold a CDoingScope, so this pair nests inside it.
        m_project->BeginDoing(0, 0, true);
        // Goes out while the field still answers its old word, so a listener can compare what it
        // was with what it is about to be.
        m_project->OnFieldWordChanging(field, word);
        field->m_typeWord = word;
        m_project->OnFieldWordChanged(field, old);
        m_project->EndDoing(kResultOk, false);
    }
    // Call it at most once per test: a second call would replace the remembered service with the
    // test's own first one.
    void UseService(ywxl6::IBoxLayoutService* service)
    {
        m_oldService = ywxl6::SetBoxLayoutService(service);
    }

    XPtr<CProject> m_project;
    // Not an owning pointer; null until MakeChart first needs a hierarchy.
    CHierarchy* m_hierarchy = nullptr;

private:
    // What was bound before the test, kept for the destructor.
    CreateFunction m_oldFieldDef = nullptr;
    CreateFunction m_oldScenario = nullptr;
    CreateFunction m_oldBox = nullptr;
    CreateFunction m_oldEasy = nullptr;
    DesignDefaultsMaker m_oldDefaults = nullptr;
    SubChartDesignMaker m_oldSubChart = nullptr;
    ywxl6::IBoxLayoutService* m_oldService = nullptr;
};

// ---- The project's defaults ----

TEST_F(DesignsTest, DrawingDefaultsGiveEachDrawingKindItsLook)
{
    CDesignMap* drawing = Defaults(kDrawingDefaultsId);
    ASSERT_NE(drawing, nullptr);
    EXPECT_EQ(ListIds(*drawing), (std::vector<int32_t>{-1, 1, 2, 3, 4, 5, 6, 7, 8}));
    // Kinds are compared as a whole sequence, so an extra item fails this as surely as a missing
    // one.
    EXPECT_EQ(Kinds(drawing->List(6)), (std::vector<int32_t>{0, 1, 6, 9, 55}));

    const auto box = Style<CBoxStyle>(ItemOf(drawing, 7, kPropBoxStyle), kPropBoxStyle);
    EXPECT_EQ(box.shape, 100);
    EXPECT_EQ(box.frameStyle, CBoxStyle::kFrameHair);
    EXPECT_EQ(box.lineColor, 0x848484u);
    EXPECT_EQ(box.background.kind, CBackgroundValue::kSimpleColor);
    EXPECT_EQ(box.background.color, 0xFFFFFFu);
    const auto shadow = Style<CShadowStyle>(ItemOf(drawing, 7, kPropBoxShadow), kPropBoxShadow);
    EXPECT_EQ(shadow.style, CShadowStyle::kShadowDrop);
    EXPECT_DOUBLE_EQ(shadow.offsetX, 1.0 / 36);
    EXPECT_EQ(shadow.shadowColor, 0xC0C0C0u);
    const auto text = Style<CTextStyle>(ItemOf(drawing, 7, kPropTextStyle), kPropTextStyle);
    EXPECT_EQ(text.FaceName(), QStringLiteral("Verdana"));
    // As in a LOGFONT, a negative height asks for a character height and not a cell height.
    EXPECT_EQ(text.logFont.lfHeight, -8);
    EXPECT_EQ(text.wordWrap, 1);
    EXPECT_EQ(text.align, 0);

    struct SLine {
        int32_t list;
        uint32_t pattern;
    };
    // Of the two line styles read here only the pattern differs, 0x12002 against 0x12000; the
    // width is the same.
    for (const SLine& c : {SLine{-1, 0x12002}, SLine{1, 0x12000}}) {
        const auto line =
            Style<CLineStyle>(ItemOf(drawing, c.list, kPropLineStyle), kPropLineStyle);
        EXPECT_EQ(line.style, c.pattern) << c.list;
        EXPECT_DOUBLE_EQ(line.width, 1.0 / 72) << c.list;
    }
}

// Writes one and the same map for several format versions and compares the ids handed to the
// writer, so nothing is removed from the map itself.
TEST_F(DesignsTest, OlderFormatsGetOnlyTheDrawingKindsTheyKnow)
{
    struct SCase {
        int32_t version;
        int32_t lastList;
    };
    // The values sit close to the limits. List 7 is absent at 0x6FFFF and present at 0x700F2; list
    // 8 is absent at 0x820F1 and present one version later, at 0x820F2.
    const SCase cases[] = {{0x6FFFF, 6}, {0x700F2, 7}, {0x820F1, 7}, {0x820F2, 8}, {0xB00F2, 8}};
    CDesignMap* drawing = Defaults(kDrawingDefaultsId);
    ASSERT_NE(drawing, nullptr);
    for (const SCase& c : cases) {
        // A new writer for each version, as the ids of one writer pile up.
        CChildIds writer(c.version);
        drawing->WriteChildren(writer);
        // List -1 goes out to each version tried, ahead of the numbered ones: a lastList of 6
        // expects -1 and then 1 to 6.
        std::vector<int32_t> expected{-1};
        for (int32_t id = 1; id <= c.lastList; ++id) {
            expected.push_back(id);
        }
        EXPECT_EQ(writer.m_ids, expected) << std::hex << c.version;
    }
}

TEST_F(DesignsTest, FieldCategoriesCarryTheirTypeWordsAndFormats)
{
    CDesignMap* categories = Defaults(kFieldCtgDefaultsId);
    ASSERT_NE(categories, nullptr);
    EXPECT_EQ(categories->Lists().size(), 14u);
    // The category styles are another interface of the same object, so a cast across the class
    // reaches them.
    auto* styles = dynamic_cast<XFieldCtgStyles*>(categories);
    ASSERT_NE(styles, nullptr);
    for (int32_t group = 1; group <= 13; ++group) {
        XPtr<XProperty> property;
        // Asserted and not just expected, because the property is dereferenced right after.
        ASSERT_TRUE(styles->GetCategoryStyle(group, kPropFieldDefStyle, property)) << group;
        // A cast to a reference throws when the property holds a record of another type, so a
        // wrong kind ends the test instead of being read as a field definition style.
        const auto& fieldDef = dynamic_cast<XPropT<CFieldDefStyle>&>(*property).GetRecord();
        EXPECT_EQ(static_cast<uint32_t>(fieldDef.type), GetFieldFormatCode(group));
        // Group 6 alone is of field class 2.
        EXPECT_EQ(fieldDef.fieldClass, group == 6 ? 2 : 1) << group;
        // All sixteen low bits but the one worth 4: 0xFFFF less 4 is 0xFFFB.
        EXPECT_EQ(property->GetMarkedMask(), 0xFFFBu) << group;
    }
    EXPECT_EQ(GetFieldFormatCode(11), 0x20B03u);
    EXPECT_EQ(GetFieldFormatCode(7), 0x702u);

    // Number formats start from the project's default formats; percentages put "%" after the
    // number.
    CDesignItem* percent = ItemOf(categories, 11, kPropMoneyFormat);
    ASSERT_NE(percent, nullptr);
    const auto format = Style<CMoneyStyle>(percent, kPropMoneyFormat);
    EXPECT_EQ(format.positiveOrder, CMoneyStyle::kSymbolAfter);
    EXPECT_EQ(format.negativeOrder, 5);
    // No length is passed, so the text is read up to its terminating zero.
    EXPECT_EQ(QString::fromUtf16(format.currency), QStringLiteral("%"));
    // Looking up the defaults must leave no error behind on the project.
    EXPECT_EQ(m_project->GetLastError(), kResultOk);
}

// ---- Box designs ----

TEST_F(DesignsTest, AProjectBoxDesignFollowsFieldsAddedRetypedAndDeleted)
{
    // One scope spans the whole test, so the creations, the deletion and the retyping all happen
    // within it.
    CDoingScope edit(m_project.Get());
    CTypedFieldDef* two = AddFieldDef(2, kTextWord);
    CTypedFieldDef* five = AddFieldDef(5, kTextWord);
    CBoxDesign* design = AddBoxDesign(1);
    ASSERT_NE(design, nullptr);
    // A field's list comes when it is asked for, so that many designs of many fields hold no
    // empty lists; there is none for an id that names no field.
    EXPECT_EQ(ListIds(*design), (std::vector<int32_t>{-1}));
    EXPECT_NE(FieldList(*design, 2), nullptr);
    EXPECT_NE(FieldList(*design, 5), nullptr);
    EXPECT_EQ(FieldList(*design, 3), nullptr);
    EXPECT_EQ(ListIds(*design), (std::vector<int32_t>{-1, 2, 5}));
    // Project designs hold easy designs, each stored under a key of its own.
    EXPECT_EQ(design->List(2)->ItemTypeCode(), kTypeEasyDesign);
    EXPECT_NE(design->List(2)->GetStorageKey(), kNoStorageKey);

    AddFieldDef(7, kTextWord);
    EXPECT_NE(FieldList(*design, 7), nullptr);
    EXPECT_EQ(ListIds(*design), (std::vector<int32_t>{-1, 2, 5, 7}));
    // Deleting the definition takes its list out of the design at once. The pointer five is not to
    // be used from here on.
    m_project->DeleteObject(five);
    EXPECT_EQ(ListIds(*design), (std::vector<int32_t>{-1, 2, 7}));
    // Asking again does not bring the list back, since id 5 names no field any more.
    EXPECT_EQ(FieldList(*design, 5), nullptr);

    CDesignList* list = design->List(2);
    // Fills the list with kinds that suit a text field, so that the retyping below has something
    // to take away.
    for (int32_t kind : {kPropFieldValStyle, kPropTextStyle, kPropTextShadow}) {
        XPtr<XChDesignItem> item;
        ASSERT_TRUE(list->GetOrCreateItem(&item, kind, 0)) << kind;
    }
    Retype(two, kPictureWord);
    // The list is the one fetched before the retyping, so items are dropped from it in place. The
    // field value style suits text and picture fields alike and stays; the two text kinds go, and
    // no picture kinds are added.
    EXPECT_EQ(Kinds(list), (std::vector<int32_t>{kPropFieldValStyle}));
}

// Undo brings a design back with the lists it had; its attach makes none of its own, not even
// for a field that came while the design was gone.
TEST_F(DesignsTest, AttachingDuringUndoOrRedoMakesNoLists)
{
    AddFieldDef(2, kTextWord);
    AddFieldDef(5, kTextWord);
    CBoxDesign* design = AddBoxDesign(1);
    ASSERT_NE(design, nullptr);
    // Asks for both lists now, because a design that was never asked would have only list -1 to
    // bring back.
    ASSERT_TRUE(FieldList(*design, 2) && FieldList(*design, 5));
    // Finds the design by id each time instead of trusting a pointer from before an undo. An empty
    // result means there is no such design, as one that exists has at least list -1.
    auto listsOf = [&](int32_t id) {
        XPtr<XChBoxDesign> found;
        auto* design =
            m_project->FindBoxDesign(id, &found) ? dynamic_cast<CBoxDesign*>(found.Get()) : nullptr;
        return design ? ListIds(*design) : std::vector<int32_t>{};
    };
    m_project->BeginDoing(0, 0, true);
    XPtr<XChBoxDesign> first;
    ASSERT_TRUE(m_project->FindBoxDesign(1, &first));
    m_project->DeleteObject(first->AsDataObject());
    // Let go before the step ends, so that the test itself holds no reference to the deleted
    // design.
    first.ResetObjectPtr();
    m_project->EndDoing(kResultOk, false);
    EXPECT_TRUE(listsOf(1).empty());
    // Made outside the BeginDoing pair: the undo below steps back over the deletion, and this
    // field stays, as the later request for its list shows.
    AddFieldDef(7, kTextWord);
    m_project->UndoRedoCommand(-1);
    // List 7 is missing although field 7 exists by now, because nobody has asked this design for
    // it.
    EXPECT_EQ(listsOf(1), (std::vector<int32_t>{-1, 2, 5}));

    // Redoing the creation of a design replays the lists it was made with.
    m_project->BeginDoing(0, 0, true);
    XPtr<XChBoxDesign> made;
    m_project->CreateBoxDesign(&made, 3);
    // Asked for inside the pair, so that making the three lists belongs to the same step as making
    // the design.
    for (int32_t field : {2, 5, 7}) {
        XPtr<XChDesignList> list;
        ASSERT_TRUE(made->FindDesignList(field, list));
    }
    made.ResetObjectPtr();
    m_project->EndDoing(kResultOk, false);
    EXPECT_EQ(listsOf(3), (std::vector<int32_t>{-1, 2, 5, 7}));
    m_project->UndoRedoCommand(-1);
    EXPECT_TRUE(listsOf(3).empty());
    // Arrives between the undo and the redo. The redone design must come back without a list for
    // it.
    AddFieldDef(8, kTextWord);
    m_project->UndoRedoCommand(1);
    EXPECT_EQ(listsOf(3), (std::vector<int32_t>{-1, 2, 5, 7}));
}

TEST_F(DesignsTest, ListsAcceptOnlyTheKindsOfWhatTheyStyle)
{
    AddFieldDef(3, kPictureWord);
    AddFieldDef(4, kTextWord);
    CBoxDesign* design = AddBoxDesign(1);
    ASSERT_NE(design, nullptr);
    struct SCase {
        int32_t list;
        std::vector<int32_t> accepted;
        int32_t refused;
    };
    // Each row names a list, the kinds it takes and one it refuses. List -1 styles the box itself,
    // 3 belongs to the picture field and 4 to the text field, so a text style is refused by the
    // first two and an image style by the last.
    const SCase cases[] = {
        {-1, {16, 17, 2, 3, 18, 51, 0, 1, 60}, kPropTextStyle},
        {3, {14, 6, 55}, kPropTextStyle},
        {4, {14, 4, 5}, kPropImageStyle},
    };
    for (const SCase& c : cases) {
        CDesignList* list = FieldList(*design, c.list);
        ASSERT_NE(list, nullptr);
        for (int32_t kind : c.accepted) {
            XPtr<XChDesignItem> item;
            EXPECT_TRUE(list->GetOrCreateItem(&item, kind, 0)) << c.list << " " << kind;
            CDesignItemStyle style(0);
            // The item is tested first, because the expectation above goes on after a failure.
            ASSERT_TRUE(item && item->GetDesignItemStyle(style));
            EXPECT_EQ(style.propKind, kind);
        }
        // A refusal has to leave nothing behind: a false result, a null pointer and no item in the
        // list.
        XPtr<XChDesignItem> refused;
        EXPECT_FALSE(list->GetOrCreateItem(&refused, c.refused, 0)) << c.list;
        EXPECT_TRUE(refused.IsNull());
        EXPECT_EQ(list->Item(c.refused), nullptr);
    }
}

TEST_F(DesignsTest, WritersOfOlderVersionsGetOnlyTheItemKindsTheyKnow)
{
    CDoingScope edit(m_project.Get());
    CBoxDesign* design = AddBoxDesign(1);
    ASSERT_NE(design, nullptr);
    CDesignList* list = design->List(-1);
    // The two kinds appear below as 45 and 56, since an item is handed to the writer under its
    // kind as id.
    for (int32_t kind : {kPropDrawingTableStyle, kPropTextShadow2}) {
        XPtr<XProperty> property;
        ASSERT_TRUE(CreateProperty(&property, kind));
        list->AddItem(kind, property);
    }
    struct SCase {
        int32_t version;
        std::vector<int32_t> kinds;
    };
    // Kind 45 is withheld at 0x5FFFF and written at 0x600F2. Kind 56 needs exactly one version
    // more than 0x700F1.
    const SCase cases[] = {{0x5FFFF, {}}, {0x600F2, {45}}, {0x700F1, {45}}, {0x700F2, {45, 56}}};
    for (const SCase& c : cases) {
        CChildIds writer(c.version);
        list->WriteChildren(writer);
        EXPECT_EQ(writer.m_ids, c.kinds) << std::hex << c.version;
    }
}

TEST_F(DesignsTest, ADesignStandsInForAPositionOnlyAsABoxDesign)
{
    CDoingScope edit(m_project.Get());
    CBoxDesign* design = AddBoxDesign(1);
    ASSERT_NE(design, nullptr);
    // Starts with every field marked, so the zero mask checked below proves that the call clears
    // it even though it answers false.
    CBoxStyle box(CBoxStyle::kAllFieldsMask);
    EXPECT_FALSE(design->GetBoxStyle(box, true));
    EXPECT_EQ(box.mask, 0u);
    EXPECT_EQ(design->GetState(false), 0u);
    XPtr<XChField> field;
    // Asking for the format of -1 succeeds, while the listing of formats below is empty.
    EXPECT_TRUE(design->FindFieldFormat(-1, &field));
    XPtr<XIterator> formats;
    design->GetFieldFormats(formats);
    EXPECT_EQ(formats->GetCount(), 0);

    XPtr<XChPosition> position;
    EXPECT_TRUE(design->GetAsPosition(position));
    EXPECT_EQ(position->GetKind(), 10);
    CChart* chart = MakeChart();
    ASSERT_NE(chart, nullptr);
    CSubChartDesign* subChart = SubChartDesign(*chart);
    ASSERT_NE(subChart, nullptr);
    // The pointer still holds the position taken from the box design, so the null check below
    // shows that a refusal clears it.
    EXPECT_FALSE(subChart->GetAsPosition(position));
    EXPECT_TRUE(position.IsNull());

    // Designs of a chart are unnamed; a box design answers its name.
    const QString blue = QStringLiteral("Blue");
    // The length counts UTF-16 units and not bytes, so it is 4 for this name.
    design->SetProperty(kPropIdName, blue.utf16(), static_cast<int32_t>(blue.size()));
    QString name;
    design->GetDisplayName(name);
    EXPECT_EQ(name, blue);
    // The casts give both entries one type, without which the braced list could not be deduced.
    for (CDesignMap* unnamed :
         {static_cast<CDesignMap*>(subChart), static_cast<CDesignMap*>(LevelDesign(*chart, -1))}) {
        ASSERT_NE(unnamed, nullptr);
        // The variable still holds the name from before, so the placeholder has to overwrite it.
        unnamed->GetDisplayName(name);
        EXPECT_EQ(name, QStringLiteral("--unnamed object--"));
        EXPECT_FALSE(unnamed->HasName());
    }
}

TEST_F(DesignsTest, LinkingAFieldPassesTheTextLookOfTheFieldAbove)
{
    CDoingScope edit(m_project.Get());
    CPlacingService service;
    service.m_above = 4;
    UseService(&service);
    XPtr<CListLayout> layout(new CListLayout);
    // Both rounds share one project and therefore use ids of their own: fields 4 and 9 with design
    // 1, then fields 14 and 19 with design 2.
    for (bool aboveIsLink : {false, true}) {
        SCOPED_TRACE(aboveIsLink);
        CTypedFieldDef* four = AddFieldDef(aboveIsLink ? 14 : 4, kTextWord);
        CTypedFieldDef* nine = AddFieldDef(aboveIsLink ? 19 : 9, kTextWord);
        four->m_link = aboveIsLink;
        // Makes the field of this round the one the service reports above the linked field.
        service.m_above = four->GetId();
        CBoxDesign* design = AddBoxDesign(aboveIsLink ? 2 : 1);
        ASSERT_NE(design, nullptr);
        // Both fields need their text items before the link is made: one to give a look, the other
        // to receive it.
        for (CDesignList* list :
             {FieldList(*design, four->GetId()), FieldList(*design, nine->GetId())}) {
            for (int32_t kind : {kPropTextStyle, kPropTextShadow}) {
                ASSERT_TRUE(list->GetOrCreateItem(nullptr, kind, ~0U));
            }
        }
        XPtr<XChDesignItem> made;
        ASSERT_TRUE(design->List(-1)->GetOrCreateItem(&made, kPropL6PositionStyle, ~0U));
        // Reaches into the record the item holds and puts the layout there directly, as the
        // placing service reports a position only for a style that has one.
        auto& positionStyle =
            dynamic_cast<XPropT<CL6PosStyle>&>(*design->List(-1)->Item(51)->Held()).GetRecord();
        positionStyle.boxLayout = XPtr<ywxl6::ILSBoxLayout>(layout.Get());

        CDesignItem* aboveText = design->List(four->GetId())->Item(kPropTextStyle);
        CDesignItem* aboveShadow = design->List(four->GetId())->Item(kPropTextShadow);
        // All fields are marked so that GetStyle fills in the full look; three of them are then
        // changed and the whole is written back.
        XPropAuto<CPropT<CTextStyle, kPropTextStyle>> look(CTextStyle::kAllFieldsMask);
        aboveText->GetStyle(look, 0);
        look.color = 0x123456;
        look.logFont.lfItalic = 1;
        look.logFont.lfHeight = -20;
        // The qualified call runs the SetStyle of CDataUnknown and not an override in the item's
        // class.
        aboveText->CDataUnknown::SetStyle(&look);
        XPropAuto<CPropT<CShadowStyle, kPropTextShadow>> shade(CShadowStyle::kAllFieldsMask);
        aboveShadow->GetStyle(shade, 0);
        shade.style = CShadowStyle::kShadowDrop;
        aboveShadow->CDataUnknown::SetStyle(&shade);
        CDesignItem* text = design->List(nine->GetId())->Item(kPropTextStyle);
        // Taken before the link is made, as the measure for the round in which colour and italics
        // must stay as they were.
        const auto ownBefore = Style<CTextStyle>(text, kPropTextStyle);

        // The step under test. Linking the lower field has the design find the field above through
        // the service and pass on its look.
        design->SetProperty(kStructureLink, nine, 0);

        const auto got = Style<CTextStyle>(text, kPropTextStyle);
        const auto shadow = Style<CShadowStyle>(design->List(nine->GetId())->Item(kPropTextShadow),
                                                kPropTextShadow);
        // The height passes in both rounds. Colour, italics and shadow pass only when the field
        // above is no link field.
        EXPECT_EQ(got.logFont.lfHeight, -20);
        if (aboveIsLink) {
            EXPECT_EQ(got.color, ownBefore.color);
            EXPECT_EQ(got.logFont.lfItalic, ownBefore.logFont.lfItalic);
            EXPECT_EQ(shadow.style, CShadowStyle::kShadowNone);
        } else {
            EXPECT_EQ(got.color, 0x123456u);
            EXPECT_EQ(got.logFont.lfItalic, 1);
            EXPECT_EQ(shadow.style, CShadowStyle::kShadowDrop);
        }
        // The field above keeps its own look.
        EXPECT_EQ(Style<CTextStyle>(aboveText, kPropTextStyle).color, 0x123456u);
        EXPECT_EQ(Style<CShadowStyle>(aboveShadow, kPropTextShadow).style,
                  CShadowStyle::kShadowDrop);
        // Takes the layout out of this design's record, so the next round does not share it with
        // an earlier design.
        positionStyle.boxLayout = nullptr;
    }
}

// ---- A chart's designs ----

TEST_F(DesignsTest, AChartsLevelDesignsStartFromTheChartsLook)
{
    CDoingScope edit(m_project.Get());
    CTypedFieldDef* plain = AddFieldDef(4, kTextWord);
    CTypedFieldDef* link = AddFieldDef(9, kTextWord);
    // Set before the chart is made, because the level designs choose a field's text look when they
    // are built.
    link->m_link = true;
    CChart* chart = MakeChart();
    ASSERT_NE(chart, nullptr);
    CSubChartDesign* subChart = SubChartDesign(*chart);
    ASSERT_NE(subChart, nullptr);
    EXPECT_EQ(ListIds(*subChart), (std::vector<int32_t>{-1, 0, 1, 2, 3, 4, 5, 6}));
    for (int32_t title = 0; title <= 6; ++title) {
        EXPECT_EQ(Kinds(subChart->List(title)), (std::vector<int32_t>{4, 5, 8}));
        const auto text =
            Style<CTextStyle>(ItemOf(subChart, title, kPropTextStyle), kPropTextStyle);
        EXPECT_EQ(text.FaceName(), QStringLiteral("Calibri"));
        EXPECT_EQ(text.logFont.lfHeight, -14);
    }

    EXPECT_NE(LevelDesign(*chart, 0), nullptr);
    // A level past the last one answers the last level's design, so 20 gives the design of 15.
    EXPECT_EQ(LevelDesign(*chart, 20), LevelDesign(*chart, 15));
    // Level -1 and the levels 0 to 15 make seventeen.
    EXPECT_EQ(chart->LevelDesigns().size(), 17u);

    CPositionDesign* whole = LevelDesign(*chart, -1);
    CBoxStyle box(0);
    ASSERT_TRUE(whole->GetBoxStyle(box, false));
    EXPECT_EQ(box.shape, CBoxStyle::kShapeRoundRect);
    EXPECT_EQ(box.frameStyle, CBoxStyle::kFrameSingle);
    EXPECT_EQ(box.lineColor, 0x666666u);
    EXPECT_EQ(box.lineStyle, 0x12000u);
    EXPECT_EQ(box.background.color, 0xFFFFFFu);
    // The level designs inherit it down the levels.
    CBoxStyle levelBox(0);
    ASSERT_TRUE(LevelDesign(*chart, 0)->GetBoxStyle(levelBox, false));
    EXPECT_EQ(levelBox.lineColor, 0x666666u);
    CBranchLayout branch(0);
    CBranchLayout chartBranch(0);
    ASSERT_TRUE(whole->GetBranchStyle(branch, false));
    ASSERT_TRUE(subChart->GetBranchStyle(chartBranch, false));
    // The whole chart's design has the same branch layout as the sub chart design.
    EXPECT_TRUE(branch.IsEqual(chartBranch));

    const auto plainText = Style<CTextStyle>(ItemOf(whole, 4, kPropTextStyle), kPropTextStyle);
    EXPECT_EQ(plainText.color, 0x282828u);
    EXPECT_EQ(plainText.logFont.lfUnderline, 0);
    const auto linkText = Style<CTextStyle>(ItemOf(whole, 9, kPropTextStyle), kPropTextStyle);
    EXPECT_EQ(linkText.color, 0xFF0000u);
    EXPECT_EQ(linkText.logFont.lfItalic, 1);
    EXPECT_EQ(linkText.logFont.lfUnderline, 1);

    // A plain field about to become a link field takes the link look. The project's notice
    // reaches the chart through the scenario and the hierarchy.
    m_project->BeginDoing(0, 0, true);
    // The field itself still answers that it is no link field; the look has to change on the
    // notice alone.
    m_project->OnFieldFlagChanging(plain);
    m_project->EndDoing(kResultOk, false);
    EXPECT_EQ(Style<CTextStyle>(ItemOf(whole, 4, kPropTextStyle), kPropTextStyle).color, 0xFF0000u);
}

TEST_F(DesignsTest, AChartsLevelDesignsFollowFieldsAddedAndRetyped)
{
    CDoingScope edit(m_project.Get());
    // The chart comes before the field, so the level designs already exist when the field is added
    // and have to follow it.
    CChart* chart = MakeChart();
    ASSERT_NE(chart, nullptr);
    CPositionDesign* whole = LevelDesign(*chart, -1);
    ASSERT_NE(whole, nullptr);
    CTypedFieldDef* field = AddFieldDef(6, kTextWord);
    // Unlike a project's box design, a level design gets the field's list, filled with items,
    // without being asked for it.
    EXPECT_EQ(Kinds(whole->List(6)), (std::vector<int32_t>{4, 5, 14}));
    // An item of a kind it has is kept, not made again.
    CDesignItem* kept = ItemOf(whole, 6, kPropFieldValStyle);
    // The project's notices of a retyping reach the chart through the scenario and the
    // hierarchy.
    Retype(field, kPictureWord);
    EXPECT_EQ(Kinds(whole->List(6)), (std::vector<int32_t>{6, 14, 55}));
    // Compares pointers, so an item made again with equal contents would fail. Kinds 4 and 5 have
    // given way to 6 and 55, while 14 has stayed.
    EXPECT_EQ(ItemOf(whole, 6, kPropFieldValStyle), kept);
}

TEST_F(DesignsTest, DesignListsAndItemsAreMadeByTypeUnderTheirOwners)
{
    CDoingScope edit(m_project.Get());
    CBoxDesign* design = AddBoxDesign(1);
    ASSERT_NE(design, nullptr);
    // Creating by type takes an id that names no field, such as 40, which a request through
    // FindDesignList would refuse.
    CDataUnknown* list = m_project->CreateObject(design, kTypeDesignList, 40, nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(design->List(40), list);
    CChart* chart = MakeChart();
    CPositionDesign* whole = LevelDesign(*chart, -1);
    // Lists of a chart's designs take plain design items, where those of a project's design hold
    // easy designs.
    CDataUnknown* item = m_project->CreateObject(whole->List(-1), kTypeDesignItem, 23, nullptr);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetTypeCode(), kTypeDesignItem);
    // Nothing else is made that way.
    EXPECT_EQ(m_project->CreateObject(design, kTypeDesignItem, 41, nullptr), nullptr);
}

// ---- Broadcasting one style ----

TEST_F(DesignsTest, AStylePostedToTheProjectDefaultsReachesEveryItemOfItsKindAsOneUndoableStep)
{
    CDesignMap* drawing = Defaults(kDrawingDefaultsId);
    ASSERT_NE(drawing, nullptr);
    // Only the colour is marked, so whatever else this property holds must not reach the items.
    XPropAuto<CPropT<CLineStyle, kPropLineStyle>> line(CLineStyle::kMaskColor);
    line.color = 0x0000FF;
    {
        // The scope closes before the checks, so that the whole broadcast is the one step the undo
        // below takes back.
        CDoingScope doing(m_project.Get());
        ApplyPropertyToProjectDefaults(m_project.Get(), &line);
        // Anything else is no project.
        ApplyPropertyToProjectDefaults(drawing, &line);
        ApplyPropertyToProjectDefaults(nullptr, &line);
    }
    for (const int32_t list : {-1, 1}) {
        const auto got = Style<CLineStyle>(ItemOf(drawing, list, kPropLineStyle), kPropLineStyle);
        EXPECT_EQ(got.color, 0x0000FFu) << list;
        // Only the fields the property names change.
        EXPECT_DOUBLE_EQ(got.width, 1.0 / 72) << list;
    }
    // The broadcast must hand the caller's property back with the mask it came with.
    EXPECT_EQ(line.GetMask(), CLineStyle::kMaskColor);
    m_project->UndoRedoCommand(-1);
    EXPECT_NE(Style<CLineStyle>(ItemOf(drawing, 1, kPropLineStyle), kPropLineStyle).color,
              0x0000FFu);
}

TEST_F(DesignsTest, AStyleAppliedToAChartReachesItsLevelDesignsAndOnRequestItsSubChartDesign)
{
    // Made before the chart, so that the level designs have a list 4 to read the face from.
    CTypedFieldDef* field = AddFieldDef(4, kTextWord);
    ASSERT_NE(field, nullptr);
    CChart* chart = MakeChart();
    ASSERT_NE(chart, nullptr);
    CSubChartDesign* subChart = SubChartDesign(*chart);
    CPositionDesign* whole = LevelDesign(*chart, -1);
    CPositionDesign* first = LevelDesign(*chart, 0);
    ASSERT_TRUE(subChart && whole && first);
    // The two sorts of design are read at different lists: title 0 in the sub chart design and
    // field 4 in the level designs.
    auto face = [&](CDesignMap* map) {
        return Style<CTextStyle>(ItemOf(map, map == subChart ? 0 : 4, kPropTextStyle),
                                 kPropTextStyle)
            .FaceName();
    };
    const QString titleFace = face(subChart);
    XPropAuto<CPropT<CTextStyle, kPropTextStyle>> text(0);
    text.SetFaceName(u"Courier New");

    struct SCase {
        uint32_t mask;
        bool withLayoutDefaults;
        bool designsChange;
        bool subChartChanges;
    };
    // The order of the cases matters, as changes are not undone between them. The empty mask comes
    // first and must change nothing, even with the layout defaults asked for; the case that
    // changes the sub chart design comes last, so the one before can still find the old title
    // face.
    for (const SCase& c :
         {SCase{0, true, false, false}, SCase{CTextStyle::kMaskFaceName, false, true, false},
          SCase{CTextStyle::kMaskFaceName, true, true, true}}) {
        text.SetMask(c.mask);
        {
            CDoingScope doing(m_project.Get());
            ApplyPropertyToChart(chart, &text, c.withLayoutDefaults);
        }
        // The same property serves the next case, so its mask has to survive the call.
        EXPECT_EQ(text.GetMask(), c.mask);
        for (CDesignMap* map : {static_cast<CDesignMap*>(whole), static_cast<CDesignMap*>(first)}) {
            EXPECT_EQ(face(map) == u"Courier New", c.designsChange) << c.mask;
        }
        EXPECT_EQ(face(subChart) == u"Courier New", c.subChartChanges) << c.withLayoutDefaults;
        // Also rules out a title face that is neither the old one nor the new one while the sub
        // chart design should be left alone.
        EXPECT_EQ(face(subChart) == titleFace, !c.subChartChanges);
    }
}

}  // namespace
}  // namespace qvtest
