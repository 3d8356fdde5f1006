/*
 * Checks the functions and the walker with which panels read a chart model: linked values and
 * pictures, names, box levels, the profile box, update lists, and the way from an object to its
 * project and application. The fakes answer from plain members that a test fills first, so an
 * expected result can be traced back to numbers in the same test. The fixture supplies a project
 * that owns the fake entities; tests that need no project use the fakes directly. Update readers
 * run against both a table-driven fake and a real CUpdateInfo, because the two answer differently
 * for a type without changes.
 */
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <vector>

#include "FakePicture.h"
#include "app/ChartAppImpl.h"
#include "core/CUpdateInfo.h"
#include "core/ProjectFixture.h"
#include "core/XIterator.h"
#include "core/XUpdateOwner.h"
#include "core/XUpdator.h"
#include "definitions/XChFieldDef.h"
#include "entities/CFieldVal.h"
#include "entities/XChDrawing.h"
#include "entities/XChField.h"
#include "entities/XChSubChart.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "panels/common/ModelAccess.h"
#include "styles/CFieldDefStyle.h"
#include "util/ObjectForwarders.h"
#include "util/ObjectNames.h"

using namespace ywx;

namespace {

constexpr int32_t kMaFakeType = 9100;

// A definition of the given base type that shows a text as "shown:<text>".
class CMaFieldDef final : public CObj, public XChFieldDef {
public:
    int32_t GetId() override { return m_id; }
    uint32_t GetTypeWord() override { return static_cast<uint32_t>(m_baseType); }
    int32_t GetBaseType() override { return m_baseType; }
    int32_t GetKind() override { return 0; }
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override { out.clear(); }
    // Only a text is rewritten. A number keeps its kind and the call still answers true, so a
    // reader that wants a text must look at the kind after formatting.
    bool FormatValue(XVariant& value) override
    {
        if (value.Kind() == kVarText) {
            value.SetString(QStringLiteral("shown:") + value.Text());
        }
        return true;
    }
    // The mask is narrowed with an and, so the link bit stays set only if the caller asked for it,
    // and other requested bits are reported as not filled.
    bool GetFieldDefStyle(CFieldDefStyle& style) override
    {
        style.mask &= CFieldDefStyle::kMaskFlagLink;
        style.flags = m_flags;
        return true;
    }
    int32_t m_id = 1;
    int32_t m_baseType = kBaseTypeText;
    // Handed out by GetFieldDefStyle; setting kFlagLink here turns the definition into a link
    // field.
    uint32_t m_flags = 0;
};

// An entity that hands out the stored variant through GetName, whatever its kind, and so can pose
// as the value object of a field.
class CMaValue final : public qvtest::CFakeEntity<qvtest::XNoInterface> {
public:
    using CFakeEntity::CFakeEntity;
    bool GetName(XVariant& out) override
    {
        out = m_value;
        return true;
    }
    XVariant m_value;
};

// A field shown in a box; without a value object it has no linked value.
class CMaField final : public qvtest::CFakeEntity<XChField> {
public:
    using CFakeEntity::CFakeEntity;
    int32_t GetBaseType() override { return m_def->GetBaseType(); }
    bool GetFieldDef(XPtr<XChFieldDef>& out) override
    {
        out = XPtr<XChFieldDef>(m_def.Get());
        return true;
    }
    // The output is overwritten in both cases: without a value object the null pointer stays null
    // through the cast, and the answer is false.
    bool GetValue(XPtr<XObj>& out) override
    {
        out = XPtr<XObj>(static_cast<CDataUnknown*>(m_value.Get()));
        return m_value.Get() != nullptr;
    }
    // Each field makes its own definition, so changing the base type of one field leaves the
    // others as they are.
    XPtr<CMaFieldDef> m_def{new CMaFieldDef};
    XPtr<CMaValue> m_value;
};

// A position with a link kind, an owner, a state word and fields by id.
class CMaPosition final : public CObj, public XChPosition {
public:
    CMaPosition(int32_t kind, CMaPosition* parent) : m_kind(kind), m_parent(parent) {}
    // Counting is forwarded to CObj, so references taken through the position interface and
    // through the object move the same count.
    int AddRef() override { return CObj::AddRef(); }
    int Release() override { return CObj::Release(); }
    // Both kind getters answer from m_kind, so a test gives one number and need not know which
    // getter a reader asks.
    int32_t GetLinkKind() override { return m_kind; }
    int32_t GetKindCode() override { return m_kind; }
    uint32_t GetState(bool) override { return m_state; }
    // Answers the kind of the owner, or -1 at the top of a branch. The output may be null when
    // only the kind is wanted; a box of kind 4 inside a group of kind 6 gets 6.
    int32_t GetParent(XPtr<XChPosition>* out) override
    {
        if (out) {
            *out = XPtr<XChPosition>(m_parent.Get());
        }
        return m_parent ? m_parent->m_kind : -1;
    }
    // On a miss the output is left untouched, so the caller clears its own pointer if it reuses
    // one. On a hit it is written without a check and must not be null.
    bool FindFieldFormat(int32_t id, XPtr<XChField>* out) override
    {
        auto it = m_fields.find(id);
        if (it == m_fields.end()) {
            return false;
        }
        *out = it->second;
        return true;
    }
    int32_t m_kind;
    // A reference up to the owner. Positions do not hold their children, so owner and child form
    // no reference cycle.
    XPtr<CMaPosition> m_parent;
    uint32_t m_state = 0;
    std::map<int32_t, XPtr<XChField>> m_fields;
};

// A chart that walks its positions in the order they were made (each after its owner).
class CMaChart final : public CObj, public XChart {
public:
    int AddRef() override { return CObj::AddRef(); }
    int Release() override { return CObj::Release(); }
    // The result is borrowed: the chart holds the reference. It stays valid while the vector
    // grows, because the vector moves pointers and not the positions. Owners must be added before
    // their members to keep the order of the walk.
    CMaPosition* Add(int32_t kind, CMaPosition* parent)
    {
        m_positions.emplace_back(new CMaPosition(kind, parent));
        return m_positions.back().Get();
    }
    // Both flags are ignored and the walk does not stop early, so the visitor sees groups and
    // unnumbered boxes too.
    void WalkPositions(PositionVisitor visitor, void* context, bool, bool) override
    {
        for (const XPtr<CMaPosition>& position : m_positions) {
            visitor(position.Get(), context);
        }
    }
    std::vector<XPtr<CMaPosition>> m_positions;
};

// An update made of two independent parts: m_byType answers Enumerate, m_flagged answers GetFlags.
// A test that wants an object both listed and flagged has to set both.
class CMaUpdate final : public CObj, public XUpdator {
public:
    uint32_t GetFlags(XObj* object) override { return object == m_flagged ? 4u : 0u; }
    // A type without an entry fails, while a type with an entry succeeds even if the kind bits
    // match none of its objects and the list is empty.
    bool Enumerate(int32_t kind, int32_t typeCode, XPtr<XIterator>* out) override
    {
        auto it = m_byType.find(typeCode);
        if (it == m_byType.end()) {
            return XQueryFail(out);
        }
        XPtr<CStdListIterator> list(new CStdListIterator);
        for (const auto& [object, flags] : it->second) {
            // The kind is a bit mask: kind 0x10 takes an object flagged 0x10 and passes over one
            // flagged 0x20.
            if (flags & static_cast<uint32_t>(kind)) {
                list->Add(object);
            }
        }
        // Puts the list back to its start after filling, so the first Next of the caller gives the
        // first object.
        list->Reset();
        if (out) {
            *out = XPtr<XIterator>(list.Get());
        }
        return true;
    }
    XObj* GetProject() override { return nullptr; }
    bool HasUpdates() override { return !m_byType.empty(); }
    bool GetTypeChanges(TypeChangeMap&) override { return false; }
    int32_t GetScope() override { return 0; }
    CDataFactory* GetDataFactory() override { return nullptr; }
    int32_t GetHint() override { return 0; }
    void GetUpdateRect(SUpdateRect&) override {}
    void Reset() override {}

    XObj* m_flagged = nullptr;
    // Type code to objects with their flag words. The pointers are not counted, so a test keeps
    // the objects alive as long as the update is read.
    std::map<int32_t, std::vector<std::pair<XObj*, uint32_t>>> m_byType;
};

// A drawing whose text getter hands out the value it is given.
class CMaDrawing final : public CObj, public XChDrawing {
public:
    // Succeeds whatever m_text holds, so refusing an empty or numeric variant is left to the
    // reader under test. The option is kept to show what the reader passed.
    bool GetPlainText(XVariant& out, int32_t option) override
    {
        lastOption = option;
        out = m_text;
        return true;
    }
    XVariant m_text;
    int32_t lastOption = -1;
};

// The project's side of an update collector made by a test.
class CMaUpdateOwner final : public XUpdateOwner {
public:
    explicit CMaUpdateOwner(CDataFactory* factory) : m_factory(factory) {}
    // The project is a data factory itself, so one pointer answers both the question for the
    // project and the one for the factory.
    XObj* GetUpdateProject() override { return m_factory; }
    CDataFactory* GetUpdateFactory() override { return m_factory; }
    void OnCollectorClosed() override {}
    void BeforeUpdatesCleared() override {}
    void AfterUpdatesCleared() override {}

private:
    CDataFactory* m_factory;
};

// Gives each test a fresh project, since a new fixture object is made for each test, and builds
// fields owned by it.
class ModelAccessTest : public qvtest::CProjectTest {
protected:
    ModelAccessTest() { m_project = MakeProject(); }

    // A null value makes a field with no value object at all. That differs from a pointer to an
    // empty variant, which makes a value object that holds nothing; the readers are tested with
    // both.
    XPtr<CMaField> Field(int32_t baseType, const XVariant* value)
    {
        XPtr<CMaField> field(new CMaField(m_project.Get(), ++m_nextId, kMaFakeType));
        field->m_def->m_baseType = baseType;
        if (value) {
            field->m_value = XPtr<CMaValue>(new CMaValue(m_project.Get(), ++m_nextId, kMaFakeType));
            field->m_value->m_value = *value;
        }
        return field;
    }

    XPtr<CProject> m_project;
    // Raised before use, so the first field gets 101 and its value object 102, away from the small
    // ids that tests choose by hand.
    int32_t m_nextId = 100;
};

}  // namespace

// The last argument chooses between the stored text and the text formatted by the field
// definition: "Ann" against "shown:Ann". The output starts as "stale" so that a failure which does
// not clear it would be noticed.
TEST_F(ModelAccessTest, LinkedValueTextIsOnlyEverAText)
{
    const XVariant text = XVariant::InitString(QStringLiteral("Ann"));
    XVariant number;
    number.SetTypedDouble(2.5, kVarNumber);
    QString out = QStringLiteral("stale");

    // The field is a temporary that lives to the end of the full expression, so its raw pointer is
    // valid for the whole call.
    EXPECT_TRUE(GetLinkedValueText(Field(kBaseTypeText, &text).Get(), out, false));
    EXPECT_EQ(out, QStringLiteral("Ann"));
    EXPECT_TRUE(GetLinkedValueText(Field(kBaseTypeText, &text).Get(), out, true));
    EXPECT_EQ(out, QStringLiteral("shown:Ann"));

    // Formatting leaves the number a number, so the reader refuses it even with formatting on and
    // empties the output.
    EXPECT_FALSE(GetLinkedValueText(Field(kBaseTypeNumber, &number).Get(), out, true));
    EXPECT_TRUE(out.isEmpty());
    out = QStringLiteral("stale");
    EXPECT_FALSE(GetLinkedValueText(Field(kBaseTypeText, nullptr).Get(), out, false));
    EXPECT_TRUE(out.isEmpty());

    // Without a value the variant is the empty text.
    XVariant value;
    EXPECT_FALSE(GetLinkedValue(Field(kBaseTypeText, nullptr).Get(), value, false));
    EXPECT_EQ(value.Kind(), kVarText);
    EXPECT_TRUE(value.Text().isEmpty());
}

TEST_F(ModelAccessTest, LinkedPictureNeedsAPictureFieldHoldingAPicture)
{
    XPtr<qvtest::CFakePicture> picture(new qvtest::CFakePicture(nullptr));
    const XVariant holding = XVariant::InitObject(static_cast<ywxpu::IPUPicture*>(picture.Get()));
    const XVariant empty;
    XPtr<ywxpu::IPUPicture> out;

    EXPECT_TRUE(GetLinkedPicture(Field(kBaseTypePicture, &holding).Get(), out));
    // The two pointers have different interface types, so identity is compared through their
    // roots.
    EXPECT_EQ(out.Root(), picture.Root());
    // The output still holds the picture of the successful call, so this also checks that a
    // failure clears it. An empty value, a missing value object and a field of another base type
    // are three separate reasons to refuse.
    EXPECT_FALSE(GetLinkedPicture(Field(kBaseTypePicture, &empty).Get(), out));
    EXPECT_FALSE(out);
    EXPECT_FALSE(GetLinkedPicture(Field(kBaseTypePicture, nullptr).Get(), out));
    EXPECT_FALSE(GetLinkedPicture(Field(kBaseTypeText, &holding).Get(), out));
    EXPECT_FALSE(out);
}

TEST_F(ModelAccessTest, NamesLinkFieldsAndValueTexts)
{
    EXPECT_EQ(GetInterfaceObjectName(nullptr), QStringLiteral("--invalid name--"));
    XPtr<CMaFieldDef> definition(new CMaFieldDef);
    // The definition answers false to HasName and gets the same placeholder text as a null object.
    EXPECT_EQ(GetInterfaceObjectName(static_cast<XChFieldDef*>(definition.Get())),
              QStringLiteral("--invalid name--"));

    EXPECT_FALSE(IsLinkFieldDef(definition.Get()));
    // The same definition becomes a link field by its flag alone; its base type stays text.
    definition->m_flags = CFieldDefStyle::kFlagLink;
    EXPECT_TRUE(IsLinkFieldDef(definition.Get()));
    EXPECT_FALSE(IsLinkFieldDef(nullptr));

    XVariant value = XVariant::InitInt(5);
    // The variant is changed in place as well as returned: the integer 5 becomes the text "x", and
    // its kind changes with it.
    EXPECT_EQ(AssignValueText(value, QStringLiteral("x")).Text(), QStringLiteral("x"));
    EXPECT_EQ(value.Kind(), kVarText);
}

// A level counts the numbered boxes from a position up to the top. For the box of kind 3 these are
// itself, the inner box of kind 4 and the top box, which makes 3; the boxes of kind 5 and 6
// between them are passed over. Asked for themselves, those two give -1, as does null.
TEST(PositionTestsTest, LevelsSkipGroupsButWalkOnAboveThem)
{
    XPtr<CMaChart> chart(new CMaChart);
    CMaPosition* top = chart->Add(4, nullptr);
    CMaPosition* group = chart->Add(6, top);
    CMaPosition* inGroup = chart->Add(4, group);
    CMaPosition* unnumbered = chart->Add(5, inGroup);
    CMaPosition* below = chart->Add(3, unnumbered);

    const std::pair<CMaPosition*, int32_t> cases[] = {
        {top, 1}, {group, -1}, {inGroup, 2}, {unnumbered, -1}, {below, 3}};
    for (const auto& [position, level] : cases) {
        EXPECT_EQ(CountBranchMembers(position), level) << position->m_kind;
    }
    EXPECT_EQ(CountBranchMembers(nullptr), -1);
    EXPECT_TRUE(IsKindCode5Or6(group));
    EXPECT_TRUE(IsKindCode5Or6(unnumbered));
    EXPECT_FALSE(IsKindCode5Or6(top));
    EXPECT_TRUE(IsKindCode3(below));
    EXPECT_FALSE(IsKindCode3(top));

    // 0x404 holds both bits, 0x400 and 0x4, in one word; the untouched box has state 0 and fails
    // both tests.
    top->m_state = 0x404;
    EXPECT_TRUE(HasFlag4(top));
    EXPECT_TRUE(HasFlag0x400(top));
    EXPECT_FALSE(HasFlag4(below));
    EXPECT_FALSE(HasFlag0x400(below));
}

TEST(PositionTestsTest, ProfileElementIsTheHighestBoxAnAssistantLosingATie)
{
    // EXPECT_THROW checks the type of the exception only. The inner handler compares the message
    // and throws again, so that both are checked.
    EXPECT_THROW(
        {
            try {
                PickProfileElement(nullptr);
            } catch (const std::invalid_argument& e) {
                EXPECT_STREQ(e.what(), "pApp is null");
                throw;
            }
        },
        std::invalid_argument);

    XPtr<CMaChart> chart(new CMaChart);
    // The box of kind 1 stands highest but is not picked. Both candidates are at level 2, and the
    // assistant of kind 3 comes first in the walk, yet the later box of kind 4 wins because an
    // assistant gives way in a tie.
    CMaPosition* root = chart->Add(1, nullptr);
    CMaPosition* group = chart->Add(6, root);
    CMaPosition* assistant = chart->Add(3, group);   // level 2 through the group
    chart->Add(4, assistant);                        // level 3
    CMaPosition* subordinate = chart->Add(4, root);  // level 2
    EXPECT_EQ(PickProfileElementOfChart(chart.Get()).Get(), subordinate);

    // A box of kind 2 to 4 at a smaller level wins whatever its kind; a tie between two
    // non-assistants keeps the first.
    XPtr<CMaChart> other(new CMaChart);
    // The first and third box both have level 1, so kind decides: kind 3 gives way to kind 4 at
    // index 2. The box of kind 2 is at level 2 and is out of the running.
    CMaPosition* head = other->Add(3, nullptr);
    other->Add(2, head);
    other->Add(4, nullptr);
    EXPECT_EQ(PickProfileElementOfChart(other.Get()).Get(), other->m_positions[2].Get());

    XPtr<CMaChart> empty(new CMaChart);
    // A chart whose only box has kind 1 yields nothing, the same answer as no chart.
    empty->Add(1, nullptr);
    EXPECT_FALSE(PickProfileElementOfChart(empty.Get()));
    EXPECT_FALSE(PickProfileElementOfChart(nullptr));
}

// Each step gives the id of the next definition and, separately, the field the position has for
// it. An id can therefore come with a null field: 7 has none here, 9 has one.
TEST_F(ModelAccessTest, FieldValueWalkerGoesRoundTheIds)
{
    XPtr<CMaFieldDef> first(new CMaFieldDef);
    XPtr<CMaFieldDef> second(new CMaFieldDef);
    first->m_id = 7;
    second->m_id = 9;
    XPtr<CStdListIterator> fields(new CStdListIterator);
    fields->Add(static_cast<XChFieldDef*>(first.Get()));
    fields->Add(static_cast<XChFieldDef*>(second.Get()));
    fields->Reset();

    XPtr<CMaPosition> position(new CMaPosition(4, nullptr));
    XPtr<CMaField> value = Field(kBaseTypeText, nullptr);
    position->m_fields[9] = XPtr<XChField>(value.Get());

    CFieldValueWalker walker(fields.Get(), position.Get());
    XPtr<XChField> out;
    EXPECT_EQ(walker.Next(out), 7);
    EXPECT_FALSE(out);
    EXPECT_EQ(walker.Next(out), 9);
    EXPECT_EQ(out.Root(), value.Root());
    EXPECT_EQ(walker.Next(out), -1);
    EXPECT_FALSE(out);
    // The -1 at the end also rewinds the walker, so calling on after it starts a new round with 7.
    EXPECT_EQ(walker.Next(out), 7);

    CFieldValueWalker none(nullptr, nullptr);
    EXPECT_EQ(none.Next(out), -1);
}

TEST(UpdateQueriesTest, PersonsSubChartsAndDrawings)
{
    CMaUpdate update;
    // The extra reference keeps the count above zero when counted pointers inside the readers let
    // go; otherwise the last release would try to delete an object on the stack.
    update.AddRef();  // kept on the stack
    // These two serve only as objects with an address; that they are updates themselves plays no
    // part.
    XPtr<XObj> drawing(new CMaUpdate);
    XPtr<XObj> other(new CMaUpdate);
    EXPECT_FALSE(HasPersonChanges(update));
    EXPECT_FALSE(ConcernsObject(update, nullptr));
    XPtr<XIterator> drawings;
    EXPECT_FALSE(GetChangedDrawings(update, 0x10, drawings));
    EXPECT_FALSE(drawings);

    update.m_byType[-8] = {{other.Get(), 4}};
    update.m_byType[-41] = {{other.Get(), 0x40}};
    // Two objects share the type but differ in bits, so asking for 0x10 below must list exactly
    // one of them.
    update.m_byType[-36] = {{drawing.Get(), 0x10}, {other.Get(), 0x20}};
    update.m_flagged = other.Get();
    EXPECT_TRUE(HasPersonChanges(update));
    // With no object given, the answer has turned from false to true now that the table has
    // entries. A given object is judged by its own flags: the flagged one concerns the update, the
    // drawing does not.
    EXPECT_TRUE(ConcernsObject(update, nullptr));
    EXPECT_TRUE(ConcernsObject(update, other.Get()));
    EXPECT_FALSE(ConcernsObject(update, drawing.Get()));
    ASSERT_TRUE(GetChangedDrawings(update, 0x10, drawings));
    EXPECT_EQ(ItemsOf(drawings.Get()).size(), 1u);
}

TEST(UpdateQueriesTest, DrawingPlainTextIsOnlyEverAText)
{
    XPtr<CMaDrawing> drawing(new CMaDrawing);
    QString out = QStringLiteral("stale");
    // The getter itself succeeds with an empty variant; the reader still answers false because
    // that is no text.
    EXPECT_FALSE(GetDrawingPlainText(drawing.Get(), out));
    EXPECT_TRUE(out.isEmpty());
    EXPECT_EQ(drawing->lastOption, 0);

    drawing->m_text = XVariant::InitString(QStringLiteral("Board"));
    EXPECT_TRUE(GetDrawingPlainText(drawing.Get(), out));
    EXPECT_EQ(out, QStringLiteral("Board"));
    drawing->m_text = XVariant::InitInt(7);
    EXPECT_FALSE(GetDrawingPlainText(drawing.Get(), out));
    EXPECT_TRUE(out.isEmpty());
    // The failure before has emptied the output, so it is filled again to show that a null drawing
    // clears it too.
    out = QStringLiteral("stale");
    EXPECT_FALSE(GetDrawingPlainText(nullptr, out));
    EXPECT_TRUE(out.isEmpty());
}

TEST_F(ModelAccessTest, UpdateReadersOfTheProjectsCollector)
{
    CMaUpdateOwner owner(m_project.Get());
    CUpdateInfo update(owner);
    const auto make = [&](int32_t id, int32_t type) {
        return XPtr<CDataUnknown>(
            new qvtest::CFakeEntity<qvtest::XNoInterface>(m_project.Get(), id, type));
    };
    XPtr<XIterator> list;
    EXPECT_EQ(GetFieldDefChangeFlags(update), 0u);
    EXPECT_EQ(GetPositionChangeFlags(update, nullptr), 0u);
    // A fresh collector succeeds with an empty list, unlike CMaUpdate, whose Enumerate fails for a
    // type it has no entry for.
    ASSERT_TRUE(GetCreatedCharts(update, list));
    EXPECT_TRUE(ItemsOf(list.Get()).empty());

    XPtr<CDataUnknown> field = make(3, kTypeFieldDef);
    XPtr<CDataUnknown> gone = make(4, kTypeFieldDef);
    XPtr<CDataUnknown> index = make(5, kTypeIndex);
    XPtr<CDataUnknown> box = make(6, kTypePosition);
    XPtr<CDataUnknown> other = make(7, kTypePosition);
    XPtr<CDataUnknown> madeChart = make(8, kTypeChart);
    XPtr<CDataUnknown> oldChart = make(9, kTypeChart);
    update.AddFlags(field.Get(), 0x40);
    update.CollectDeletedObject(gone.Get());
    update.AddFlags(index.Get(), 0x8000);
    update.AddFlags(box.Get(), 0x100);
    update.AddFlags(other.Get(), 0x2000);
    update.CollectCreatedObject(madeChart.Get());
    update.CollectDeletedObject(oldChart.Get());
    // The type keeps the bits of an object the collector has let go.
    update.SetFlags(other.Get(), 0);

    // The definitions' flags are joined over the type: 0x40 was added to one, and the deletion of
    // the other contributes 0x2, which gives 0x42.
    EXPECT_EQ(GetFieldDefChangeFlags(update), 0x42u);
    EXPECT_EQ(GetIndexChangeFlags(update), 0x8000u);
    EXPECT_EQ(GetPositionChangeFlags(update, box.Get()), 0x100u);
    EXPECT_EQ(GetPositionChangeFlags(update, other.Get()), 0u);
    // Without an object the flags of the whole type are given: 0x100 | 0x2000 = 0x2100. The 0x2000
    // is still there although the object that brought it now answers 0 for itself.
    EXPECT_EQ(GetPositionChangeFlags(update, nullptr), 0x2100u);

    // Pairs each list reader with the one object it must find, so created and deleted objects of
    // the same type cannot be mixed up unnoticed.
    const struct {
        bool (*reader)(XUpdator&, XPtr<XIterator>&);
        CDataUnknown* listed;
    } lists[] = {
        {&GetDeletedFieldDefs, gone.Get()},
        {&GetDeletedCharts, oldChart.Get()},
        {&GetCreatedCharts, madeChart.Get()},
    };
    for (const auto& entry : lists) {
        ASSERT_TRUE(entry.reader(update, list));
        const std::vector<XPtr<XObj>> items = ItemsOf(list.Get());
        ASSERT_EQ(items.size(), 1u);
        // Converted to XObj before comparing, so that both sides are pointers to the same base.
        EXPECT_EQ(items[0].Get(), static_cast<XObj*>(entry.listed));
    }
}

TEST(UpdateQueriesTest, TypeFlagsOfAnyUpdateAreItsObjectsFlags)
{
    CMaUpdate update;
    update.AddRef();  // kept on the stack
    XPtr<XObj> field(new CMaUpdate);
    EXPECT_EQ(GetFieldDefChangeFlags(update), 0u);
    // The table lists the object under the type and m_flagged gives it the flag word 4. The index
    // type has no entry, so its flags stay 0.
    update.m_byType[-18] = {{field.Get(), 4}};
    update.m_flagged = field.Get();
    EXPECT_EQ(GetFieldDefChangeFlags(update), 4u);
    EXPECT_EQ(GetIndexChangeFlags(update), 0u);
}

TEST_F(ModelAccessTest, ItemsReachTheFieldDefinitionOfTheirIdThroughTheirProject)
{
    // The project gets a definition with id 12 only. The entity with id 12 finds it by that
    // number, and the one with id 13 does not, though both have the same project and type.
    ASSERT_TRUE(Create(*m_project, kTypeFieldDef, 12));
    XPtr<CDataUnknown> named(
        new qvtest::CFakeEntity<qvtest::XNoInterface>(m_project.Get(), 12, kMaFakeType));
    XPtr<CDataUnknown> unnamed(
        new qvtest::CFakeEntity<qvtest::XNoInterface>(m_project.Get(), 13, kMaFakeType));

    XPtr<XChFieldDef> definition;
    ASSERT_TRUE(DispatchToObjectHandler(named.Get(), definition));
    EXPECT_EQ(definition->GetId(), 12);
    // The output is optional here; null asks only whether the definition exists.
    EXPECT_TRUE(ForwardIdToOwner(named.Get(), nullptr));

    EXPECT_FALSE(DispatchToObjectHandler(unnamed.Get(), definition));
    EXPECT_FALSE(definition);
    EXPECT_FALSE(ForwardIdToOwner(unnamed.Get(), nullptr));
    // This definition belongs to no project, so there is nowhere to look up its id.
    XPtr<CMaFieldDef> loose(new CMaFieldDef);
    EXPECT_FALSE(DispatchToObjectHandler(static_cast<XChFieldDef*>(loose.Get()), definition));
    EXPECT_FALSE(DispatchToObjectHandler(nullptr, definition));
}

TEST_F(ModelAccessTest, ModelObjectsReachTheApplicationThroughTheirProject)
{
    XPtr<CChartAppImpl> app(new CChartAppImpl(QLocale::c()));
    // The project is made with the application as its services, which is the link that the lookup
    // follows: from the member to its project, and from there to the application.
    XPtr<CProject> project(new CProject(static_cast<XChartApp*>(app.Get())));
    XPtr<CDataUnknown> member(
        new qvtest::CFakeEntity<qvtest::XNoInterface>(project.Get(), 3, kMaFakeType));
    EXPECT_EQ(QueryNestedObject(project.Get()), app.Get());
    EXPECT_EQ(QueryNestedObject(member.Get()), app.Get());

    // A project made with services that are not the application's, and no object at all.
    EXPECT_EQ(QueryNestedObject(m_project.Get()), nullptr);
    EXPECT_EQ(QueryNestedObject(nullptr), nullptr);
}
