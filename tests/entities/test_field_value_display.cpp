/*
 * Checks what field values show and whom they notify once they are part of a project. The fixture
 * builds a chain: a person owns the values, a record in the hierarchy names the person, and a box
 * position bound to the record leads to a chart and a sub-chart. A change travels along that chain
 * as update flags and layout resets. Fields with rules take the shown value from a registered
 * updater instead of their own. The fakes before the fixture stand in for positions, rules,
 * tracking, locale and writer, and record what reaches them.
 */
#include <gtest/gtest.h>

#include <map>

#include "EntityFixture.h"
#include "entities/CFieldVal.h"
#include "entities/XChOffice.h"
#include "model/CHierarchy.h"
#include "model/CRecord.h"
#include "model/XChPosition.h"
#include "styles/CFieldValStyle.h"
#include "styles/CPictureUrl.h"
#include "styles/XPropT.h"
#include "undo/DependentItems.h"

namespace qvtest {
namespace {

constexpr uint32_t kGeneralText = 0x0101;
constexpr uint32_t kNumberField = 0x0904;
constexpr uint32_t kPictureField = 0x0C05;
// The two rule types are the plain number and text types above with the bit 0x40000 added.
constexpr uint32_t kRuleNumberField = 0x40904;
constexpr uint32_t kRuleTextField = 0x40101;

// A box that shows a record in a chart and a sub-chart of its own.
class CShowingPosition final : public CObj, public XChPosition {
public:
    CShowingPosition(CDataUnknown* project, CDataUnknown* record)
        : m_record(record),
          m_chart(new CFakeEntity<XNoInterface>(project, 1, kTypeChart)),
          m_subChart(new CFakeEntity<XNoInterface>(project, 2, kTypeSubChart))
    {
    }
    CDataUnknown* GetRecordObject() override { return m_record; }
    CDataUnknown* GetChartObject() override { return m_chart.Get(); }
    CDataUnknown* GetSubChartObject() override { return m_subChart.Get(); }
    void ResetCachedLayout() override { ++m_resets; }

    // A plain pointer: the position does not keep its record alive, while it does own the two
    // chart objects.
    CDataUnknown* m_record;
    XPtr<CDataUnknown> m_chart;
    XPtr<CDataUnknown> m_subChart;
    int m_resets = 0;
};

// Rules that give every position the record a test sets.
class CFixedRules final : public Utils::XDependentItemsUpdater {
public:
    // Puts the source chosen by the test into the style and returns the mask of the fields it
    // filled. A result of 0 means that no rule applied, which a test brings about by setting
    // m_mask to 0.
    uint32_t UpdateDependentItems(XProperty& property, XChPosition* target, CDataUnknown* ruleSet,
                                  int32_t /*context*/) override
    {
        auto* typed = dynamic_cast<XPropT<CFieldValStyle>*>(&property);
        if (!typed || !target || !ruleSet || m_mask == 0) {
            return 0;
        }
        typed->GetRecord().sourceMode = m_sourceMode;
        typed->GetRecord().sourceValue = m_sourceValue;
        // The bits are added to the mask, so that fields the caller had already marked stay
        // marked.
        typed->SetMask(typed->GetMask() | m_mask);
        return m_mask;
    }
    uint32_t m_mask = CFieldValStyle::kMaskSourceMode | CFieldValStyle::kMaskSourceValue;
    int32_t m_sourceMode = 0;
    XVariant m_sourceValue;
};

// Track Changes as far as user actions go.
class CActionTracking final : public CFakeEntity<XChTracking> {
public:
    using CFakeEntity::CFakeEntity;
    bool IsSuspended() override { return false; }
    void Suspend(bool) override {}
    void BeginAction(int32_t id) override { s_log.push_back("begin " + std::to_string(id)); }
    void EndAction() override { s_log.push_back("end"); }
    // Static, so that tests can read the log without having hold of the tracking object. It
    // therefore outlives a test and has to be cleared by hand.
    static inline std::vector<std::string> s_log;
};

// A locale that knows paths by their leading slash and addresses by their scheme.
class CPictureLocale final : public CObj, public qvtest::CLocaleInfoStub {
public:
    int32_t ResolveLinkTarget(const QString& text, QString& out) override
    {
        out = text.trimmed();
        if (out.startsWith(u'/')) {
            return ywxpu::IPUPicture::kKindPath;
        }
        if (out.startsWith(QStringLiteral("https://"))) {
            return ywxpu::IPUPicture::kKindUrl;
        }
        // The output already holds the trimmed text at this point and is emptied, so that it
        // cannot be taken for a target.
        out.clear();
        return 0;
    }
};

// A writer into a project whose fields have the type words a test gives.
class CTargetWriter final : public XAction {
public:
    void OnProperty(int32_t id, const void* value, int32_t) override
    {
        m_ids.push_back(id);
        // What the pointer leads to depends on the id, so it is read as a double for the number
        // property and left alone otherwise.
        if (id == kFieldValNumber) {
            m_number = *static_cast<const double*>(value);
        }
    }
    // Null, the answer while m_version is 0, stands for the current format; any other number is
    // handed out as the version of the target.
    const int32_t* GetFormatVersion() override { return m_version ? &m_version : nullptr; }
    // A field missing from m_types gives false and leaves the type word untouched. Writing still
    // goes ahead in that case, as the rule field below shows with an empty map.
    bool GetTargetFieldType(int32_t fieldId, uint32_t& typeWord) override
    {
        const auto found = m_types.find(fieldId);
        if (found == m_types.end()) {
            return false;
        }
        typeWord = found->second;
        return true;
    }
    int32_t m_version = 0;
    std::map<int32_t, uint32_t> m_types;
    std::vector<int32_t> m_ids;
    double m_number = 0;
};

// Sets up a project with tracked actions, fixed rules, one scenario and its hierarchy, and undoes
// the two global registrations afterwards.
class FieldValueDisplayTest : public EntityTest {
protected:
    FieldValueDisplayTest()
    {
        // Bound before MakeProject, so that the project made next gets the logging version of
        // tracking.
        m_oldTracking =
            BindCreateFunction(kTypeTracking, &MakeFake<CActionTracking, kTypeTracking>);
        m_project = MakeProject();
        CActionTracking::s_log.clear();
        // The registration is global and points into this fixture, so the destructor has to
        // withdraw it before m_rules goes away.
        Utils::RegisterDependentItemsUpdater(&m_rules);
        m_scenario = AddScenario();
        XPtr<XChHierarchy> hierarchy;
        m_scenario->CreateHierarchy(hierarchy);
        // This bare pointer is used long after the local XPtr has let go, so it relies on the
        // hierarchy having another owner.
        m_hierarchy = dynamic_cast<CHierarchy*>(hierarchy.Get());
    }
    ~FieldValueDisplayTest() override
    {
        Utils::RegisterDependentItemsUpdater(nullptr);
        BindCreateFunction(kTypeTracking, m_oldTracking);
    }

    // A person shown by one record in one box.
    CPerson* ShownPerson()
    {
        CPerson* person = AddPerson(*m_scenario);
        // Record ids count up from 700, which lets one test call this several times without two
        // records sharing an id.
        auto* record = dynamic_cast<CRecord*>(
            m_project->CreateObject(m_hierarchy, kTypeRecord, m_nextRecord++, nullptr));
        m_position = XPtr<CShowingPosition>(new CShowingPosition(m_project.Get(), record));
        record->BindPosition(m_position.Get());
        const int32_t id = person->GetId();
        record->SetProperty(kRecordPerson, &id, 0);
        return person;
    }
    // Looks the value up by field id and returns it as a bare pointer that the caller does not
    // own. It is null if the lookup yields nothing.
    static CFieldVal* ValueOf(CPerson& person, int32_t fieldId)
    {
        XPtr<XChFieldVal> value;
        person.FindFieldValue(fieldId, value);
        return dynamic_cast<CFieldVal*>(value.Get());
    }
    // A field whose values the rules give; its rule set is any object of the project.
    CTypedFieldDef* AddRuleField(int32_t id, uint32_t typeWord)
    {
        CTypedFieldDef* def = AddFieldDef(id, typeWord);
        // The object serves merely as a rule set that is not null: CFixedRules looks no further
        // than that, but refuses to act without one.
        def->m_rules = XPtr<XObj>(m_hierarchy->Clamping());
        return def;
    }
    uint32_t FlagsOf(CDataUnknown* object) { return m_project->GetUpdateInfo().GetFlags(object); }

    CFixedRules m_rules;
    CScenario* m_scenario = nullptr;
    CHierarchy* m_hierarchy = nullptr;
    XPtr<CShowingPosition> m_position;
    int32_t m_nextRecord = 700;

private:
    CreateFunction m_oldTracking = nullptr;
};

TEST_F(FieldValueDisplayTest, ValueChangeReportsChartsPositionsAndSubCharts)
{
    struct SCase {
        bool designated;
        bool refresh;
        uint32_t chartFlags;
    };
    // The content flag is expected in each case. Being the project's linked field or asking for a
    // refresh adds one more flag to the chart, and neither touches what the sub-chart or the
    // person reports.
    const SCase cases[] = {
        {false, false, kChangedChartContent},
        {true, false, kChangedChartContent | kChangedChartDesignated},
        {false, true, kChangedChartContent | kChangedChartRefresh},
    };
    int32_t fieldId = 10;
    for (const SCase& c : cases) {
        SCOPED_TRACE(fieldId);
        CDoingScope edit(m_project.Get());
        CTypedFieldDef* def = AddFieldDef(fieldId, kGeneralText);
        def->m_refresh = c.refresh;
        // 0 names no field, which also takes back the choice made by the case before.
        const int32_t designated = c.designated ? fieldId : 0;
        m_project->SetProperty(CProject::kPropLinkedFieldDef, &designated, 0);
        CPerson* person = ShownPerson();
        // Building the person, the record and the position may leave flags of its own. They are
        // wiped here so that the checks see the effect of the one change below.
        m_project->GetUpdateInfo().Reset();
        // The count is remembered because binding may already have reset the layout. The check
        // then asks for exactly one more.
        const int resets = m_position->m_resets;
        ValueOf(*person, fieldId)->SetName(XVariant::InitString(QStringLiteral("x")));
        EXPECT_EQ(FlagsOf(m_position->m_chart.Get()), c.chartFlags);
        EXPECT_EQ(FlagsOf(m_position->m_subChart.Get()), kChangedSubChart);
        EXPECT_EQ(FlagsOf(person), kChangedValue);
        EXPECT_EQ(m_position->m_resets, resets + 1);
        ++fieldId;
    }
}

TEST_F(FieldValueDisplayTest, EditsAreOneTrackedActionExceptForPictures)
{
    CDoingScope edit(m_project.Get());
    AddFieldDef(10, kGeneralText);
    AddFieldDef(11, kPictureField);
    CPerson* person = ShownPerson();
    ValueOf(*person, 10)->SetName(XVariant::InitString(QStringLiteral("x")));
    // One edit gives one pair of begin and end, with nothing nested or repeated.
    EXPECT_EQ(CActionTracking::s_log, (std::vector<std::string>{"begin 513", "end"}));
    CActionTracking::s_log.clear();
    ValueOf(*person, 11)->SetName(XVariant());
    EXPECT_TRUE(CActionTracking::s_log.empty());
}

TEST_F(FieldValueDisplayTest, OfficeLookupAnswersOnlyForOffices)
{
    AddFieldDef(10, kGeneralText);
    CPerson* person = ShownPerson();
    XPtr<XChOffice> office;
    // The owner of this value is a person and no office, so the answer is -1 and the pointer stays
    // null.
    EXPECT_EQ(ValueOf(*person, 10)->GetOfficeId(office), -1);
    EXPECT_TRUE(office.IsNull());
}

TEST_F(FieldValueDisplayTest, RulesGiveTheShownValueByTheirSourceKind)
{
    CDoingScope edit(m_project.Get());
    AddFieldDef(20, kGeneralText);
    AddRuleField(21, kRuleNumberField);
    CPerson* person = ShownPerson();
    // The source field holds the text "7" and not a number, so the second case also shows that a
    // value read from another field is converted to the type of the derived one.
    ValueOf(*person, 20)->SetName(XVariant::InitString(QStringLiteral("7")));
    CFieldVal* derived = ValueOf(*person, 21);

    struct SCase {
        int32_t sourceMode;
        XVariant sourceValue;
        double shown;
    };
    // The mode decides how the source value is read: 0 takes it as a text to parse, so "12.5"
    // gives 12.5; 1 takes it as a field id, so 20 leads to the text "7" and gives 7; 2 takes it
    // unchanged.
    const SCase cases[] = {
        {0, XVariant::InitString(QStringLiteral("12.5")), 12.5},  // a text read as a number
        {1, XVariant::InitInt(20), 7},                            // another field, read
        {2, XVariant::InitTypedDouble(3, kVarNumber), 3},         // the value as it stands
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.sourceMode);
        // The rules change between reads without any notice to the value, so GetName has to ask
        // them anew on each call.
        m_rules.m_sourceMode = c.sourceMode;
        m_rules.m_sourceValue = c.sourceValue;
        XVariant shown;
        ASSERT_TRUE(derived->GetName(shown));
        ASSERT_EQ(shown.Kind(), kVarNumber);
        EXPECT_EQ(shown.GetDouble(), c.shown);
    }

    // Such a value cannot be set, and without a matching rule nothing is shown.
    derived->SetName(XVariant::InitTypedDouble(5, kVarNumber));
    EXPECT_EQ(derived->Value().Kind(), kVarEmpty);
    // With an empty mask the updater returns 0, as if no rule matched.
    m_rules.m_mask = 0;
    XVariant shown;
    derived->GetName(shown);
    EXPECT_EQ(shown.Kind(), kVarEmpty);
}

TEST_F(FieldValueDisplayTest, RulesNeverFollowAnotherRuleField)
{
    AddRuleField(21, kRuleNumberField);
    AddRuleField(22, kRuleNumberField);
    CPerson* person = ShownPerson();
    m_rules.m_sourceMode = 1;
    // CFixedRules gives the same source to whichever field asks, so field 22 would be sent to
    // field 22 again and again. The value stops at a source that has rules itself and shows an
    // empty variant, though the call succeeds.
    m_rules.m_sourceValue = XVariant::InitInt(22);  // would lead back to itself
    XVariant shown;
    ASSERT_TRUE(ValueOf(*person, 21)->GetName(shown));
    EXPECT_EQ(shown.Kind(), kVarEmpty);
}

TEST_F(FieldValueDisplayTest, RuleFieldWithLinkShowsTheRulesText)
{
    CDoingScope edit(m_project.Get());
    CTypedFieldDef* source = AddFieldDef(20, kGeneralText);
    source->m_link = true;
    CTypedFieldDef* def = AddRuleField(21, kRuleTextField);
    def->m_link = true;
    CPerson* person = ShownPerson();
    const QString link = QStringLiteral("http://a");
    // The link is stored as the link text of field 20, not as its value, and has to be picked up
    // from there when the rule names that field.
    ValueOf(*person, 20)->SetPropertyById(kFieldValLinkText, link.utf16(), 0);
    m_rules.m_sourceMode = 1;
    m_rules.m_sourceValue = XVariant::InitInt(20);
    XPropT<CFieldValStyle> shown;
    shown.SetMask(CFieldValStyle::kMaskValue);
    ASSERT_TRUE(ValueOf(*person, 21)->GetStyle(shown, 0));
    EXPECT_EQ(shown.GetRecord().value.Text(), link);
    // The flag marks the shown text as a link, here too although the text comes from another
    // field.
    EXPECT_EQ(shown.GetRecord().flag, 1);
}

TEST_F(FieldValueDisplayTest, WritingFollowsTheTargetFieldAndOlderFormatsGetRuleValues)
{
    CDoingScope edit(m_project.Get());
    AddFieldDef(20, kNumberField);
    AddRuleField(21, kRuleNumberField);
    CPerson* person = ShownPerson();
    ValueOf(*person, 20)->SetName(XVariant::InitTypedDouble(4, kVarNumber));
    m_rules.m_sourceMode = 2;
    m_rules.m_sourceValue = XVariant::InitTypedDouble(9, kVarNumber);

    CTargetWriter other;
    // A number does not fit a field that holds texts in the target, so nothing is written at all.
    // With the matching type the same value goes out as a number.
    other.m_types[20] = kGeneralText;  // the target's field 20 holds texts
    ValueOf(*person, 20)->WriteProperties(other);
    EXPECT_TRUE(other.m_ids.empty());
    CTargetWriter same;
    same.m_types[20] = kNumberField;
    ValueOf(*person, 20)->WriteProperties(same);
    EXPECT_EQ(same.m_ids, (std::vector<int32_t>{kFieldValNumber}));

    CTargetWriter current;
    ValueOf(*person, 21)->WriteProperties(current);
    EXPECT_TRUE(current.m_ids.empty());  // the stored value is empty
    CTargetWriter older;
    // Setting a version marks the target as an older format. The value given by the rules, 9, is
    // then written out, although the stored value of field 21 is still empty.
    older.m_version = 0x800F2;
    ValueOf(*person, 21)->WriteProperties(older);
    EXPECT_EQ(older.m_ids, (std::vector<int32_t>{kFieldValNumber}));
    EXPECT_EQ(older.m_number, 9);
}

TEST_F(FieldValueDisplayTest, PictureTextsBecomePicturesAndPicturesTheirText)
{
    CDoingScope edit(m_project.Get());
    XPtr<CPictureLocale> locale(new CPictureLocale);
    // Whether a text names a picture is decided by the locale, so it has to be in place before the
    // first value is set.
    m_host->m_locale = XPtr<XLocaleInfo>(locale.Get());
    CTypedFieldDef* def = AddFieldDef(30, kPictureField);
    CPerson* person = ShownPerson();
    CFieldVal* value = ValueOf(*person, 30);

    value->SetName(XVariant::InitString(QStringLiteral(" /pics/a.png")));
    ASSERT_EQ(value->Value().Kind(), kVarObject);
    QString path;
    value->Value().GetObject()->AsDataObject()->GetDisplayName(path);
    EXPECT_EQ(path, QStringLiteral("/pics/a.png"));
    // The locale knows neither a slash nor a scheme here and answers 0. The picture set before is
    // cleared and not kept.
    value->SetName(XVariant::InitString(QStringLiteral("no picture")));
    EXPECT_EQ(value->Value().Kind(), kVarEmpty);

    XVariant parsed;
    value->ParseValueText(kBaseTypePicture, kPictureField,
                          XVariant::InitString(QStringLiteral("https://x/b.png")), parsed);
    EXPECT_EQ(parsed.Text(), QStringLiteral("https://x/b.png"));

    // A text field that turns into a picture field takes the picture its text names.
    CTypedFieldDef* textDef = AddFieldDef(31, kGeneralText);
    CFieldVal* text = ValueOf(*person, 31);
    text->SetName(XVariant::InitString(QStringLiteral("/pics/c.png")));
    // The same order as for other type changes: Begin with the new type, then the definition, then
    // End with the old type. Afterwards the text "/pics/c.png" has become a picture object.
    text->BeginFieldTypeChange(textDef, kPictureField);
    textDef->m_typeWord = kPictureField;
    text->EndFieldTypeChange(textDef, kGeneralText);
    ASSERT_EQ(text->Value().Kind(), kVarObject);

    // A picture of another project is taken into this one.
    XPtr<CProject> other = MakeProject();
    XPtr<CDataUnknown> store;
    // The object with id 0 acts as the other project's store of pictures, and the foreign picture
    // is created through it.
    ASSERT_TRUE(other->FindObject(kTypePictureUrl, 0, &store));
    XPtr<CPictureUrl> foreign;
    ASSERT_TRUE(dynamic_cast<CPictureUrl&>(*store).CreateFromPath(
        &foreign, QStringLiteral("/pics/e.png"), CPictureUrl::kKindPath));
    value->SetName(XVariant::InitObject(static_cast<XObj*>(foreign.Get())));
    ASSERT_EQ(value->Value().Kind(), kVarObject);
    CDataUnknown* taken = value->Value().GetObject()->AsDataObject();
    // The object now held belongs to this project's factory, so the value did not simply keep the
    // foreign one. Its path has come along unchanged.
    EXPECT_EQ(taken->GetDataFactory(), static_cast<CDataFactory*>(m_project.Get()));
    taken->GetDisplayName(path);
    EXPECT_EQ(path, QStringLiteral("/pics/e.png"));
    // Both references into the other project are dropped while that project is still alive.
    foreign.ResetObjectPtr();
    store.ResetObjectPtr();

    // A picture field that becomes a link field keeps the picture's text as its link.
    value->SetName(XVariant::InitString(QStringLiteral("/pics/d.png")));
    def->m_link = true;
    // The definition is switched first and the value told afterwards. Its picture is then turned
    // into the text of the link.
    value->EndLinkChange(def);
    EXPECT_EQ(value->LinkText(), QStringLiteral("/pics/d.png"));
}

// A box that keeps values of its own and may be linked to another box.
class CValuePosition final : public CFakeEntity<XChPosition> {
public:
    using CFakeEntity::CFakeEntity;
    void ResetCachedLayout() override { ++m_resets; }
    bool FindValue(int32_t fieldId, XPtr<XObj>& out) override
    {
        // Answers for the one field whose value it holds. For another id, or with no value set,
        // the output is emptied and the result is false.
        out = m_value && m_value->GetId() == fieldId ? XPtr<XObj>(m_value.Root()) : XPtr<XObj>();
        return !out.IsNull();
    }
    bool GetLinkedPosition(int32_t, XPtr<XObj>& out) override
    {
        out = m_linked ? XPtr<XObj>(m_linked.Root()) : XPtr<XObj>();
        return !out.IsNull();
    }
    XPtr<CFieldVal> m_value;
    XPtr<CValuePosition> m_linked;
    int m_resets = 0;
};

TEST_F(FieldValueDisplayTest, BoxValuesReachTheLinkedBox)
{
    CDoingScope edit(m_project.Get());
    AddFieldDef(50, kNumberField, kFieldDefKindFormula);
    XPtr<CValuePosition> first(new CValuePosition(m_project.Get(), 1, kTypePosition));
    XPtr<CValuePosition> second(new CValuePosition(m_project.Get(), 2, kTypePosition));
    // The position is passed as owner, and that is what makes this a box value. SetValueAtPosition
    // depends on it and refuses the person's value further down.
    first->m_value = XPtr<CFieldVal>(new CFieldVal(first.Get(), 50));
    second->m_value = XPtr<CFieldVal>(new CFieldVal(second.Get(), 50));
    // The link runs one way, from the first box to the second, so the change is expected to travel
    // in that direction.
    first->m_linked = second;
    ASSERT_TRUE(first->m_value->SetValueAtPosition(XVariant::InitTypedDouble(6, kVarNumber), true));
    EXPECT_EQ(first->m_resets, 1);
    // The second box was never addressed itself: its reset and its value 6 both arrive through the
    // link, and each box is reset once.
    EXPECT_EQ(second->m_resets, 1);
    EXPECT_EQ(second->m_value->Value().GetDouble(), 6);
    first->m_linked.ResetObjectPtr();

    // A person's value is not a box value.
    AddFieldDef(51, kNumberField);
    CPerson* person = ShownPerson();
    ASSERT_NE(ValueOf(*person, 51), nullptr);
    EXPECT_FALSE(ValueOf(*person, 51)->SetValueAtPosition(XVariant(), false));
}

}  // namespace
}  // namespace qvtest
