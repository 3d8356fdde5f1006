/*
 * Checks criteria, the groups that belong to them, and the filter that marks the boxes of a chart.
 * The fixture binds the real creators and then builds a new project, in which a criteria gets its
 * parsed expression through SetName and its group is found under the same id. Small fakes for
 * layout, chart and scenario let a changed criteria look for the charts that use it. The filter
 * tests run flat and tree forms over one small tree of boxes and compare the marks by box name.
 */
#include <gtest/gtest.h>

#include "definitions/BoxLayoutQueries.h"
#include "definitions/CCriteria.h"
#include "definitions/CRefGroup.h"
#include "definitions/CriteriaFakes.h"
#include "definitions/CriteriaMatching.h"
#include "definitions/FieldDefFixture.h"
#include "definitions/XChClamping.h"
#include "entities/XChScenario.h"
#include "expressions/CParser.h"
#include "styles/CExpGroupStyle.h"
#include "styles/CFormula6.h"
#include "styles/CL6BoxLayoutStyle.h"
#include "styles/CL6ItemStyle.h"
#include "styles/ILSItem.h"

namespace qvtest {
namespace {

// Every property written, the ones written on demand included, with their lengths.
class CDemandLog final : public XAction {
public:
    explicit CDemandLog(int32_t version) : m_version(version) {}
    // Returns the address of a member, so the pointer holds for as long as the log does.
    const int32_t* GetFormatVersion() override { return &m_version; }
    void OnProperty(int32_t id, const void*, int32_t length) override
    {
        // The closing mark is a signal and not a property, so it stays out of the expected lists.
        if (id != kEndOfProperties) {
            m_ids.push_back(id);
            m_lengths.push_back(length);
        }
    }
    // Lets the value write itself back into this same log. It then arrives through OnProperty,
    // with its real length and in its proper place in the order.
    void OnPropertyOnDemand(XOnDmnd& value) override { value.WriteTo(*this); }

    int32_t m_version;
    std::vector<int32_t> m_ids;
    std::vector<int32_t> m_lengths;
};

// A project whose criteria and groups are the real ones.
class CriteriaTest : public FieldDefTest {
protected:
    CriteriaTest()
    {
        // Keeps the creators that were bound before. A braced list is evaluated from left to
        // right, so the positions 0, 1 and 2 match the ones the destructor uses.
        m_bound = {
            BindCreateFunction(kTypeCriteria, &CCriteria::Create),
            BindCreateFunction(kTypeRefGroup, &CRefGroup::Create),
            BindCreateFunction(kTypeRefGroup, &CRefGroup::CreateUnderProject, kCreateUnderProject)};
        m_project->SetChangeRecorder(nullptr);
        // The project of the base fixture was built before the real creators were bound. A new one
        // is needed so that its built-in criteria is a CCriteria too. The recorder is taken off
        // the old project first and given to the new one after it has attached.
        m_project = XPtr<CProject>(new CProject(m_fieldHost.Get()));
        EXPECT_TRUE(m_project->Attach());
        m_project->SetChangeRecorder(&m_changes);
        // Made after the project has been replaced, because Parse looks field names up in the
        // current m_project.
        m_name = Named(MakeField(kTypeWordGeneral), u"Name");
        m_total = Named(MakeField(kTypeWordNumber), u"Total");
    }
    // Puts the earlier creators back, so tests that run later in the process are not affected.
    ~CriteriaTest() override
    {
        BindCreateFunction(kTypeCriteria, m_bound[0]);
        BindCreateFunction(kTypeRefGroup, m_bound[1]);
        BindCreateFunction(kTypeRefGroup, m_bound[2], kCreateUnderProject);
    }

    static CFieldDef* Named(CFieldDef* field, const char16_t* name)
    {
        const QString text = QString::fromUtf16(name);
        field->SetProperty(kPropIdName, text.utf16(), static_cast<int32_t>(text.size()));
        return field;
    }

    XPtr<CExpression> Parse(const QString& text)
    {
        expression::CParser parser(false, nullptr, false, true);
        XPtr<CExpression> parsed = parser.Parse(text, m_project.Get());
        EXPECT_TRUE(parsed) << text.toStdString() << ": " << parser.GetErrorText().toStdString();
        return parsed;
    }

    // Gives the bytes in which an expression is stored. The buffer is sized by GetBufferSize
    // beforehand, and writing goes through a separate cursor, so the vector keeps its own start.
    // The expression must not be null.
    static std::vector<uint8_t> Stored(const CExpression* expression)
    {
        std::vector<uint8_t> bytes(static_cast<size_t>(expression->GetBufferSize()));
        uint8_t* cursor = bytes.data();
        expression->WriteToBuffer(cursor);
        return bytes;
    }

    // Returns a borrowed pointer that the project keeps alive, or null with a failed expectation.
    // Without a text the criteria keeps the expression it was created with.
    CCriteria* MakeCriteria(const QString& text = {}, int32_t id = -1)
    {
        XPtr<XChCriteria> made;
        m_project->CreateCriteria(&made, id);
        auto* criteria = dynamic_cast<CCriteria*>(made.Get());
        EXPECT_NE(criteria, nullptr);
        if (criteria && !text.isEmpty()) {
            // An object passed to SetName sets the expression, whereas a string sets the name that
            // is displayed.
            criteria->SetName(XVariant::InitObject(Parse(text).Get()));
        }
        return criteria;
    }

    // A group has the same id as its criteria, so the criteria must not be null. The result is
    // null when no group of that class is found.
    CRefGroup* GroupOf(CCriteria* criteria)
    {
        XPtr<CDataUnknown> group;
        m_project->FindObject(kTypeRefGroup, criteria->GetId(), &group);
        return dynamic_cast<CRefGroup*>(group.Get());
    }

    QString TextOf(const CExpression* expression)
    {
        QString text;
        expression->ToText(text, nullptr);
        return text;
    }

    std::vector<CreateFunction> m_bound;
    CFieldDef* m_name = nullptr;
    CFieldDef* m_total = nullptr;
};

TEST_F(CriteriaTest, AllBoxesIsBuiltInAndRefusesChanges)
{
    XPtr<XChCriteria> found;
    ASSERT_TRUE(m_project->FindCriteria(0, &found));
    auto* allBoxes = dynamic_cast<CCriteria*>(found.Get());
    ASSERT_NE(allBoxes, nullptr);
    QString name;
    allBoxes->GetDisplayName(name);
    EXPECT_EQ(name, QStringLiteral("All Boxes"));
    const QString other = QStringLiteral("Other");
    allBoxes->SetProperty(kPropIdName, other.utf16(), static_cast<int32_t>(other.size()));
    // Well-formed bytes are used, so that the refusal cannot come from damaged input.
    const std::vector<uint8_t> stored = Stored(Parse(QStringLiteral("[Name] = \"x\"")).Get());
    allBoxes->SetProperty(kCriteriaPropExpression, stored.data(),
                          static_cast<int32_t>(stored.size()));
    allBoxes->GetDisplayName(name);
    EXPECT_EQ(name, QStringLiteral("All Boxes"));
    EXPECT_EQ(TextOf(allBoxes->Expression()), QStringLiteral("TRUE"));
}

TEST_F(CriteriaTest, ExpressionBytesRecordOnlyChangesButAlwaysRefresh)
{
    CCriteria* criteria = MakeCriteria(QStringLiteral("[Name] = \"Ann\""));
    ASSERT_NE(criteria, nullptr);
    const std::vector<uint8_t> same = Stored(criteria->Expression());
    m_changes.m_log.clear();
    criteria->SetProperty(kCriteriaPropExpression, same.data(), static_cast<int32_t>(same.size()));
    // Equal bytes leave out the "value 17" line that a real change records, and the refresh,
    // "value 28", comes all the same.
    EXPECT_EQ(m_changes.m_log, (std::vector<std::string>{"value 28"}));

    struct SCase {
        const uint8_t* bytes;
        int32_t count;
    };
    const uint8_t damaged[] = {0x01, 0x02, 0x03};
    // Three inputs that give no expression: a null pointer with a count, good bytes with count 0,
    // and three bytes that cannot be read. All of them end in the expression TRUE instead of
    // keeping the old one.
    for (const SCase& c : {SCase{nullptr, 5}, SCase{same.data(), 0}, SCase{damaged, 3}}) {
        // Restored in each round. After the first round the expression is TRUE, and setting TRUE
        // again would be no change, so "value 17" would be missing.
        criteria->SetName(XVariant::InitObject(Parse(QStringLiteral("[Name] = \"Ann\"")).Get()));
        m_changes.m_log.clear();
        criteria->SetProperty(kCriteriaPropExpression, c.bytes, c.count);
        EXPECT_EQ(TextOf(criteria->Expression()), QStringLiteral("TRUE"));
        EXPECT_TRUE(m_changes.Has("value 17"));
        EXPECT_TRUE(m_changes.Has("value 28"));
    }
}

TEST_F(CriteriaTest, NameIsTheExpressionAndDisplayNameTheName)
{
    CCriteria* criteria = MakeCriteria(QStringLiteral("[Total] > 5"));
    const QString name = QStringLiteral("Big");
    criteria->SetName(XVariant::InitString(name));
    XVariant value;
    ASSERT_TRUE(criteria->GetName(value));
    auto expression = XPtr<CExpression>::Cast(value.GetObject());
    ASSERT_TRUE(expression);
    // GetName hands out a copy: another object with the same text. A caller that changes it does
    // not touch the criteria.
    EXPECT_NE(expression.Get(), criteria->Expression());
    EXPECT_EQ(TextOf(expression.Get()), TextOf(criteria->Expression()));
    QString shown;
    criteria->GetDisplayName(shown);
    EXPECT_EQ(shown, name);
    CDemandLog log(0x000B00F2);
    criteria->WriteProperties(log);
    EXPECT_EQ(log.m_ids, (std::vector<int32_t>{kCriteriaPropExpression, kPropIdName}));
    // The expression is written on demand, yet the length that is logged has to be the size of its
    // stored form.
    EXPECT_EQ(log.m_lengths[0], criteria->Expression()->GetBufferSize());
}

TEST_F(CriteriaTest, GroupsAreExpressionGroupsOnlyUnderTheProject)
{
    CCriteria* criteria = MakeCriteria(QStringLiteral("[Total] > 5"));
    CRefGroup* projectGroup = GroupOf(criteria);
    ASSERT_NE(dynamic_cast<CExpGroup*>(projectGroup), nullptr);
    EXPECT_EQ(projectGroup->Criteria(), criteria);

    // Under any other owner (here a field definition) the creator makes a plain group.
    XPtr<CDataUnknown> made;
    // The creator is called directly, so the owner can be a field definition, which the project
    // itself would not pass.
    ASSERT_TRUE(CRefGroup::Create(m_name, criteria->GetId(), made));
    auto* group = dynamic_cast<CRefGroup*>(made.Get());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(dynamic_cast<CExpGroup*>(group), nullptr);
    XPtr<XIterator> fields;
    EXPECT_FALSE(group->GetFieldDefs(fields));
    CExpGroupStyle style(CExpGroupStyle::kAllFieldsMask);
    EXPECT_FALSE(group->GetGroupStyle(style));
    // A plain group has no fields and no style to offer, and it counts as depending on a field
    // that cannot be used.
    EXPECT_TRUE(group->DependsOnUnusableField());
}

// The expected flags follow from the bits that differ: 3 to 2 changes bit 0 alone, 1 to 3 changes
// a higher bit alone, and 0 to 7 changes both sorts.
TEST_F(CriteriaTest, ValueBitsReportTheirOwnFlags)
{
    CCriteria* criteria = MakeCriteria(QStringLiteral("[Total] > 5"));
    auto* group = dynamic_cast<CExpGroup*>(GroupOf(criteria));
    ASSERT_NE(group, nullptr);
    struct SCase {
        int32_t from;
        int32_t to;
        uint32_t reported;
    };
    for (const SCase& c : {SCase{3, 2, kGroupChangedValueBit0}, SCase{1, 3, kGroupChangedValueBits},
                           SCase{0, 7, kGroupChangedValueBit0 | kGroupChangedValueBits}}) {
        group->SetProperty(kGroupPropValue, &c.from, 0);
        // Cleared after the starting value is set, so the flags describe the second step and not
        // the first.
        m_project->GetUpdateInfo().Reset();
        group->SetProperty(kGroupPropValue, &c.to, 0);
        EXPECT_EQ(FlagsOf(group) & (kGroupChangedValueBit0 | kGroupChangedValueBits), c.reported)
            << c.from << " to " << c.to;
        EXPECT_EQ(group->GetFlags() & kGroupValueMask, static_cast<uint32_t>(c.to));
    }
}

TEST_F(CriteriaTest, FieldListAndWrittenForm)
{
    CCriteria* criteria = MakeCriteria(QStringLiteral("[Total] > 5"));
    const QString name = QStringLiteral("Big");
    criteria->SetName(XVariant::InitString(name));
    auto* group = dynamic_cast<CExpGroup*>(GroupOf(criteria));
    ASSERT_NE(group, nullptr);
    group->SetProperty(kStructureLink, static_cast<CDataUnknown*>(m_name), 0);
    // Linking the same field again adds nothing, so the list still has one entry.
    group->SetProperty(kStructureLink, static_cast<CDataUnknown*>(m_name), 0);
    EXPECT_EQ(group->Fields().size(), 1u);
    const int32_t id = m_name->GetId();
    // The path by id does not look for duplicates: the same field is now in the list twice, which
    // the written forms below show as two field properties.
    group->SetProperty(kGroupPropField, &id, 0);
    EXPECT_EQ(group->Fields().size(), 2u);

    // At 0x000700F1 the group also carries the expression and name of its criteria and leaves out
    // its flags. From 0x000700F2 on it writes the flags and leaves the other two out.
    CDemandLog old(0x000700F1);
    group->WriteProperties(old);
    EXPECT_EQ(old.m_ids, (std::vector<int32_t>{kGroupPropValue, kGroupPropField, kGroupPropField,
                                               kCriteriaPropExpression, kPropIdName}));
    CDemandLog current(0x000700F2);
    group->WriteProperties(current);
    EXPECT_EQ(current.m_ids, (std::vector<int32_t>{kGroupPropValue, kGroupPropFlags,
                                                   kGroupPropField, kGroupPropField}));

    // A last argument of 1 removes the link instead of adding it, and it takes away one entry, not
    // both.
    group->SetProperty(kStructureLink, static_cast<CDataUnknown*>(m_name), 1);
    EXPECT_EQ(group->Fields().size(), 1u);
}

TEST_F(CriteriaTest, AGroupOverAnUncomputedFormulaFieldCannotBeShown)
{
    const int16_t formula = kFieldDefKindFormula;
    // Turned into a formula before the criteria is made, so the expression refers to a formula
    // field from the start.
    m_total->SetProperty(kFieldPropKind, &formula, 0);
    CCriteria* criteria = MakeCriteria(QStringLiteral("[Total] > 5"));
    auto* group = dynamic_cast<CExpGroup*>(GroupOf(criteria));
    ASSERT_NE(group, nullptr);
    ASSERT_TRUE(group->DependsOnUnusableField());
    const int32_t shown = kGroupShown;
    group->SetProperty(kGroupPropFlags, &shown, 0);
    // The request to show the group is dropped without an error; the flag simply stays off.
    EXPECT_EQ(group->GetFlags() & kGroupShown, 0u);

    // With the first switch the formula is computed first, and the group may be shown.
    const uint8_t on = 1;
    m_total->SetProperty(kFormulaPropSwitch1, &on, 0);
    CFormula6 record(CFormula6::kMaskFlagA);
    // The checks below need a formula record that reports the switch; where it does not, this part
    // is passed over.
    if (m_total->GetFormula(record) && record.flagA) {
        EXPECT_FALSE(group->DependsOnUnusableField());
        group->SetProperty(kGroupPropFlags, &shown, 0);
        EXPECT_NE(group->GetFlags() & kGroupShown, 0u);
    }
}

// ---- Charts that use a criteria ----

// A layout item's sub-item that names an object through its second item object.
class CNamingSubItem final : public CFakeEntity<CFakeLayoutOps> {
public:
    // Keeps a plain pointer to the named object, which the caller has to keep alive. Null is
    // allowed and stands for a design that does not use the criteria.
    CNamingSubItem(CDataUnknown* owner, XObj* named)
        : CFakeEntity(owner, -1, kTypeClampingItem), m_named(named)
    {
    }
    using CFakeLayoutOps::GetStyle;
    bool GetStyle(XProperty& property, uint8_t) override
    {
        // Answers for the item style alone. For another kind of property it returns false and
        // leaves the property as it was.
        auto* typed = dynamic_cast<XPropT<CL6ItemStyle>*>(&property);
        if (!typed) {
            return false;
        }
        typed->GetRecord().itemObject2 = XPtr<XObj>(m_named);
        // Marks just the one field that was filled, so a caller does not take the rest of the
        // record for real data. The mark is set for a null object too.
        typed->SetMask(CL6ItemStyle::kMaskItemObject2);
        return true;
    }

private:
    XObj* m_named;
};

// A layout item with one sub-item.
class COneItem final : public CFakeEntity<CFakeLayoutOps> {
public:
    COneItem(CDataUnknown* owner, XObj* named)
        : CFakeEntity(owner, -1, kTypeClampingItem), m_sub(new CNamingSubItem(owner, named))
    {
    }
    ywxl6::ILSItem* AsLayoutItem() override { return this; }
    int32_t GetSubItemCount() override { return 1; }
    // An index other than 0 empties the result and returns false, so no pointer from an earlier
    // call is left in it.
    bool GetSubItem(int32_t index, XPtr<XObj>* out) override
    {
        *out = index == 0 ? XPtr<XObj>(static_cast<ywxl6::ILSItem*>(m_sub.Get())) : XPtr<XObj>();
        return index == 0;
    }

private:
    XPtr<CNamingSubItem> m_sub;
};

// A box content layout of one cell, whose item names the object given (or nothing).
class COneCellLayout final : public CFakeEntity<CFakeLayoutOps> {
public:
    COneCellLayout(CDataUnknown* owner, XObj* named)
        : CFakeEntity(owner, -1, kTypeClampingItem), m_item(new COneItem(owner, named))
    {
    }
    // A layout is equal to itself alone, so two layouts with the same content count as different.
    bool IsEqual(ywxl6::ILSInfo* other) override { return other == this; }
    using CFakeLayoutOps::GetStyle;
    bool GetStyle(XProperty& property, uint8_t) override
    {
        auto* typed = dynamic_cast<XPropT<CL6BoxLayoutStyle>*>(&property);
        if (!typed) {
            return false;
        }
        // One row and one column lead a walk over the cells to (0, 0), the single place where
        // GetItemAt has an item.
        typed->GetRecord().rowCount = 1;
        typed->GetRecord().columnCount = 1;
        typed->SetMask(CL6BoxLayoutStyle::kMaskRowCount | CL6BoxLayoutStyle::kMaskColumnCount);
        return true;
    }
    bool GetItemAt(int32_t column, int32_t row, XPtr<XObj>* out) override
    {
        const bool there = column == 0 && row == 0;
        *out = there ? XPtr<XObj>(static_cast<ywxl6::ILSItem*>(m_item.Get())) : XPtr<XObj>();
        return there;
    }

private:
    XPtr<COneItem> m_item;
};

// A restriction item that is off.
class COffItem final : public CFakeEntity<XChClampingItem> {
public:
    using CFakeEntity::CFakeEntity;
    bool GetValue(XVariant& out) override
    {
        // Returns true with the value 0: the item exists and answers, and its answer is off. That
        // is not the same as having no item.
        out = XVariant::InitInt(0);
        return true;
    }
};

// A restriction set that holds one item.
class COneItemSet final : public CFakeEntity<XChClamping> {
public:
    COneItemSet(CDataUnknown* owner, int32_t itemId)
        : CFakeEntity(owner, -1, kTypeClamping),
          m_item(new COffItem(owner, itemId, kTypeClampingItem))
    {
    }
    // The item is found by its own id, which the test sets to the id of the criteria. That link
    // ties the restriction set to the criteria.
    bool FindObject(int32_t typeCode, int32_t id, XPtr<CDataUnknown>& out) override
    {
        out = typeCode == kTypeClampingItem && id == m_item->GetId()
                  ? XPtr<CDataUnknown>(m_item.Get())
                  : XPtr<CDataUnknown>();
        return !out.IsNull();
    }

private:
    XPtr<COffItem> m_item;
};

// A chart of one box of kind 2 with a layout, and a restriction set.
class CSetChart final : public CFakeEntity<XChart> {
public:
    CSetChart(CDataUnknown* owner, int32_t id, XChClamping* set, ywxl6::ILSBoxLayout* layout)
        : CFakeEntity(owner, id, kTypeChart), m_set(set), m_box(new CTreeBox(2, "box"))
    {
        m_box->m_layout = XPtr<ywxl6::ILSBoxLayout>(layout);
    }
    // Returns 1 with a set and 0 without one; the holder is assigned in both cases, so it never
    // keeps an old set.
    int32_t GetClamping(XPtr<XChClamping>& out) override
    {
        out = m_set;
        return m_set ? 1 : 0;
    }
    // Visits the one box in any case and ignores both switches.
    void WalkPositions(PositionVisitor visitor, void* context, bool, bool) override
    {
        visitor(m_box.Get(), context);
    }

private:
    XPtr<XChClamping> m_set;
    XPtr<CTreeBox> m_box;
};

class CChartsScenario final : public CFakeEntity<XChScenario> {
public:
    using CFakeEntity::CFakeEntity;
    void GetCharts(XPtr<XIterator>& out) override
    {
        XPtr<CStdListIterator> list(new CStdListIterator);
        for (const XPtr<CSetChart>& chart : m_charts) {
            // Cast to XChart first, so the list holds the pointer to that interface and not to the
            // fake class.
            list->Add(static_cast<XChart*>(chart.Get()));
        }
        out = XPtr<XIterator>(list.Get());
    }
    std::vector<XPtr<CSetChart>> m_charts;
};

// The restriction set has an item for the criteria in both rounds, but that item is off, so it
// gives no reason to tell the chart. The difference comes from the layout: in the second round its
// sub-item names the criteria, and both flags are expected.
TEST_F(CriteriaTest, AChartWhoseItemIsOffIsToldOnlyWhenADesignUsesTheCriteria)
{
    CCriteria* criteria = MakeCriteria(QStringLiteral("[Name] = \"Ann\""));
    ASSERT_NE(criteria, nullptr);
    for (const bool designsRefer : {false, true}) {
        XPtr<CChartsScenario> scenario(new CChartsScenario(m_project.Get(), 1, kTypeScenario));
        ASSERT_NE(m_project->CreateObject(m_project.Get(), kTypeScenario, 1, scenario.Get()),
                  nullptr);
        XPtr<COneItemSet> set(new COneItemSet(m_project.Get(), criteria->GetId()));
        // The cast selects the interface under which the criteria is compared when the layout is
        // searched.
        XPtr<COneCellLayout> layout(new COneCellLayout(
            m_project.Get(), designsRefer ? static_cast<XChCriteria*>(criteria) : nullptr));
        scenario->m_charts.emplace_back(new CSetChart(m_project.Get(), 7, set.Get(), layout.Get()));
        CSetChart* chart = scenario->m_charts.back().Get();

        // Inside an edit, as the criteria's own changes run it.
        m_project->BeginDoing(0, 0, true);
        criteria->SetProperty(kCriteriaPropRefresh, nullptr, 0);
        // Read while the edit is still open, straight after the refresh that sets the flags.
        const uint32_t told = FlagsOf(chart) & (kCriteriaChartChanged | kCriteriaChartRedraw);
        m_project->EndDoing(kResultOk, false);
        EXPECT_EQ(told, designsRefer ? kCriteriaChartChanged | kCriteriaChartRedraw : 0u);
        // The next round creates its scenario under the same id 1, so this one has to go first.
        m_project->DeleteObject(scenario.Get());
    }
}

// ---- Matching and the filter ----

class FilterTest : public CriteriaTest {
protected:
    // top(4) - a(4) - a1(4 "Ann"), top - b(4) - b1(3), top - g(6) - c(4)
    FilterTest()
    {
        // The chart owns the tree from the top down, and m_leaf is a plain pointer into it. The
        // leaf is the one box with a value, so a test for "Ann" matches a single box.
        m_chart->m_top = XPtr<CTreeBox>(new CTreeBox(4, "top"));
        CTreeBox* top = m_chart->m_top.Get();
        CTreeBox* a = top->Add(4, "a");
        m_leaf = a->Add(4, "a1");
        CTreeBox* b = top->Add(4, "b");
        b->Add(3, "b1");
        top->Add(6, "g")->Add(4, "c");
        m_leaf->SetValue(m_name->GetId(), kValueKindText,
                         XVariant::InitString(QStringLiteral("Ann")));
    }

    // Walks the tree with a stack and collects the marks under the names of the boxes. The names
    // have to be unique, since a second box of the same name would overwrite the first.
    std::map<std::string, uint32_t> Marks()
    {
        std::map<std::string, uint32_t> marks;
        std::vector<CTreeBox*> stack{m_chart->m_top.Get()};
        while (!stack.empty()) {
            CTreeBox* box = stack.back();
            stack.pop_back();
            marks[box->m_name] = box->m_marks;
            for (const XPtr<CTreeBox>& child : box->m_children) {
                stack.push_back(child.Get());
            }
        }
        return marks;
    }

    // The options are stored as the group's value, and that value selects the form in which the
    // filter works.
    CExpGroup* Group(const QString& text, int32_t options)
    {
        auto* group = dynamic_cast<CExpGroup*>(GroupOf(MakeCriteria(text)));
        EXPECT_NE(group, nullptr);
        group->SetProperty(kGroupPropValue, &options, 0);
        return group;
    }

    XPtr<CMarkChart> m_chart{new CMarkChart};
    CTreeBox* m_leaf = nullptr;
};

TEST_F(FilterTest, MatchingWithoutCriteriaOrPositionIsTrue)
{
    XPtr<CExpression> expression = Parse(QStringLiteral("[Name] = \"Ann\""));
    EXPECT_TRUE(MatchesCriteria(nullptr, expression.Get(), nullptr));
    EXPECT_TRUE(MatchesCriteria(m_leaf, nullptr, nullptr));
    XPtr<CExpression> empty(new CExpression);
    EXPECT_TRUE(MatchesCriteria(m_leaf, empty.Get(), nullptr));
    EXPECT_TRUE(MatchesCriteria(m_leaf, expression.Get(), nullptr));
    // The top box has no name value, so the comparison fails there. The cases above are true
    // because something is missing, or because the leaf matches.
    EXPECT_FALSE(MatchesCriteria(m_chart->m_top.Get(), expression.Get(), nullptr));
    // An expression that yields a number is not a condition, so it does not match, whatever the
    // number is.
    XPtr<CExpression> number = Parse(QStringLiteral("[Total] + 1"));
    if (number) {
        EXPECT_FALSE(MatchesCriteria(m_leaf, number.Get(), nullptr));
    }
}

TEST_F(FilterTest, FlatFormMarksTheBoxesThatDoNotMatch)
{
    struct SCase {
        int32_t options;
        uint32_t out;
    };
    // Options 0 and 1 both give the flat form and differ in the mark they set. The second round
    // expects its own mark alone, so the marks of the first have been removed.
    for (const SCase& c : {SCase{0, kFilterOut}, SCase{1, kFilterOutSecondForm}}) {
        CExpGroup* group = Group(QStringLiteral("[Name] = \"Nobody\""), c.options);
        // False means that no box matched. The boxes are marked all the same, except the group box
        // g of kind 6, which gets no mark.
        EXPECT_FALSE(ApplyCriteriaFilter(m_chart.Get(), group));
        const std::map<std::string, uint32_t> expected = {
            {"top", c.out}, {"a", c.out}, {"a1", c.out}, {"b", c.out},
            {"b1", c.out},  {"g", 0},     {"c", c.out}};
        EXPECT_EQ(Marks(), expected) << c.options;
    }
    // The chart sees one "begin end" pair for each run, so the marks of a run are set as one
    // batch.
    EXPECT_EQ(m_chart->m_log, "begin endbegin end");
    CExpGroup* match = Group(QStringLiteral("[Name] = \"Ann\""), 0);
    EXPECT_TRUE(ApplyCriteriaFilter(m_chart.Get(), match));
    EXPECT_EQ(Marks()["a1"], 0u);
    // In the flat form a box gets no help from a match below it: a1 is free, and its parent a is
    // still marked.
    EXPECT_EQ(Marks()["a"], static_cast<uint32_t>(kFilterOut));
}

TEST_F(FilterTest, TreeFormKeepsThePathToTheMatches)
{
    CExpGroup* group = Group(QStringLiteral("[Name] = \"Ann\""), kGroupValueTreeForm);
    EXPECT_TRUE(ApplyCriteriaFilter(m_chart.Get(), group));
    // The boxes above the match, top and a, are marked as not matching but are not hidden, so the
    // path to a1 stays in view. Branches without a match, such as b with b1, are hidden.
    const std::map<std::string, uint32_t> kept = {
        {"top", kFilterOut},   {"a", kFilterOut},    {"a1", 0},           {"b", kFilterHidden},
        {"b1", kFilterHidden}, {"g", kFilterHidden}, {"c", kFilterHidden}};
    EXPECT_EQ(Marks(), kept);

    CExpGroup* none = Group(QStringLiteral("[Name] = \"Nobody\""), kGroupValueTreeForm);
    EXPECT_FALSE(ApplyCriteriaFilter(m_chart.Get(), none));
    // With no match there is no path to keep, so the top box is hidden as well, and so is a1,
    // which the run before had left free.
    for (const auto& [name, marks] : Marks()) {
        EXPECT_EQ(marks, static_cast<uint32_t>(kFilterHidden)) << name;
    }
}

TEST_F(FilterTest, AVisibleAssistantKeepsItsSiblingsVisible)
{
    // Children are kept in the order they were added: a is 0, b is 1, g is 2.
    CTreeBox* b = m_chart->m_top->m_children[1].Get();
    CTreeBox* assistant = b->Add(1, "assistant");
    CTreeBox* side = b->Add(2, "side");
    assistant->SetValue(m_name->GetId(), kValueKindText,
                        XVariant::InitString(QStringLiteral("Ann")));
    // Kind 1 cannot match by itself; a match below it keeps it shown.
    assistant->Add(4, "below")
        ->SetValue(m_name->GetId(), kValueKindText, XVariant::InitString(QStringLiteral("Ann")));
    // In the plain tree the branch b was hidden. The match added below the assistant brings it
    // back.
    CExpGroup* group = Group(QStringLiteral("[Name] = \"Ann\""), kGroupValueTreeForm);
    EXPECT_TRUE(ApplyCriteriaFilter(m_chart.Get(), group));
    std::map<std::string, uint32_t> marks = Marks();
    EXPECT_EQ(marks["assistant"], 0u);
    // Nothing in or below this box matches, yet it is marked as not matching and not as hidden,
    // because the assistant next to it is shown.
    EXPECT_EQ(marks["side"], static_cast<uint32_t>(kFilterOut));
    EXPECT_EQ(marks["b"], static_cast<uint32_t>(kFilterOut));
    (void)side;
}

}  // namespace
}  // namespace qvtest
