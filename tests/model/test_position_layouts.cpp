/*
 * Checks how a box shows, owns, edits, copies and writes its content layout, with fake layouts
 * whose whole content is one number. A layout set on a box is interned in a cached record,
 * CLayoutRecord, and old file formats get a CLegacyRecord converted from it. SLayoutTypes
 * registers the makers of both record types with CDataCacher, which has to happen before the
 * fixture makes its project. Tests that need the box layout service install a local
 * CLoggingLayoutService and put the former one back before the local goes out of scope.
 */
#include <gtest/gtest.h>

#include "PositionFixture.h"
#include "core/CDataCacher.h"
#include "model/CPropCopier.h"
#include "styles/CL5PosStyle.h"
#include "styles/CL6PosStyle.h"
#include "styles/CQvImageStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/CTextStyle.h"
#include "styles/EXProperty.h"
#include "styles/FakeBoxLayout.h"
#include "styles/IBoxLayoutService.h"
#include "styles/IL6BoxLayout.h"
#include "styles/XPropT.h"

namespace qvtest {
namespace {

// A layout whose whole content is one number.
class CNumberLayout final : public CObj, public qvtest::CFakeLayoutOps {
public:
    explicit CNumberLayout(int content) : m_content(content) {}
    // Matches another CNumberLayout alone: handed a CLayoutRecord, it answers false even if the
    // record holds the same number. m_normal takes no part, so a normalised copy still equals its
    // source.
    bool IsEqual(ywxl6::ILSInfo* other) override
    {
        auto* layout = dynamic_cast<CNumberLayout*>(other);
        return layout && layout->m_content == m_content;
    }
    // The copy takes the number but not m_normal, so a true flag on a copy shows that
    // RemoveEmptyRowsAndColumns was called on that very object.
    bool Clone(XPtr<ywxl6::ILSBoxLayout>* out) override
    {
        *out = XPtr<ywxl6::ILSBoxLayout>(new CNumberLayout(m_content));
        return true;
    }
    bool CreateDerivedLayout(XPtr<ywxl6::ILSBoxLayout>* out, bool) override { return Clone(out); }
    void RemoveEmptyRowsAndColumns() override { m_normal = true; }
    int m_content;
    bool m_normal = false;
};

// A cached layout record: the project's default (type -19) or an interned box content layout
// (type 4010); both show their layout as their own.
class CLayoutRecord final : public CDataCached, public qvtest::CFakeLayoutOps {
public:
    CLayoutRecord(CDataUnknown* owner, int32_t id, int32_t typeCode)
        : CDataCached(owner, id), m_typeCode(typeCode)
    {
    }
    int32_t GetTypeCode() override { return m_typeCode; }
    // Looks at boxLayout first and at ownBoxLayout when that is null. SetName picks in the same
    // order, and the two have to agree, or a record could not be matched with the style it was
    // filled from.
    bool IsEqualTo(XProperty* property) override
    {
        auto* style = dynamic_cast<XPropT<CL6PosStyle>*>(property);
        ywxl6::ILSBoxLayout* layout =
            style ? (style->boxLayout ? style->boxLayout.Get() : style->ownBoxLayout.Get())
                  : nullptr;
        return layout && m_layout && m_layout->IsEqual(layout);
    }
    void WriteProperties(XAction&) override {}
    void ReadProperty(int32_t, const void*, int32_t) override {}
    // Fills the record rather than naming it: the value carries a style object, whose layout is
    // held by reference and not cloned. Any other value leaves m_layout as it was.
    void SetName(const XVariant& value) override
    {
        XObj* object = value.GetObject();
        auto* style = object ? dynamic_cast<XPropT<CL6PosStyle>*>(object->AsProperty()) : nullptr;
        if (style) {
            m_layout = style->boxLayout ? style->boxLayout : style->ownBoxLayout;
        }
    }
    bool IsEqual(ywxl6::ILSInfo* other) override { return m_layout && m_layout->IsEqual(other); }
    // Clones the layout inside and not the record, so a caller gets a plain CNumberLayout that it
    // may change without touching the cache. A record without a layout answers false.
    bool Clone(XPtr<ywxl6::ILSBoxLayout>* out) override { return m_layout && m_layout->Clone(out); }
    bool CreateDerivedLayout(XPtr<ywxl6::ILSBoxLayout>* out, bool wrapBody) override
    {
        return m_layout && m_layout->CreateDerivedLayout(out, wrapBody);
    }

    XPtr<ywxl6::ILSBoxLayout> m_layout;

private:
    int32_t m_typeCode;
};

constexpr int kDefaultContent = 1;

// The older box layout the fake converter makes: the content number of its source.
class CLegacyLayout final : public CObj, public ywxls::ILSBoxLayout {
public:
    explicit CLegacyLayout(int content) : m_content(content) {}
    int m_content;
};

// A legacy layout record (type -19) interned from an older position style.
class CLegacyRecord final : public CDataCached {
public:
    CLegacyRecord(CDataUnknown* owner, int32_t id) : CDataCached(owner, id) {}
    int32_t GetTypeCode() override { return kTypeBoxLayout; }
    // Gives null both for a property that is no older position style and for a layout of another
    // class, so the callers need a single check.
    static CLegacyLayout* LayoutOf(XProperty* property)
    {
        auto* style = dynamic_cast<XPropT<CL5PosStyle>*>(property);
        return style ? dynamic_cast<CLegacyLayout*>(style->boxLayout.Get()) : nullptr;
    }
    bool IsEqualTo(XProperty* property) override
    {
        CLegacyLayout* layout = LayoutOf(property);
        return layout && m_content == layout->m_content;
    }
    void WriteProperties(XAction&) override {}
    void ReadProperty(int32_t, const void*, int32_t) override {}
    // Keeps the number alone, not the layout object. A value without a legacy layout leaves -1,
    // the same number a default record starts with.
    void SetName(const XVariant& value) override
    {
        XObj* object = value.GetObject();
        CLegacyLayout* layout = object ? LayoutOf(object->AsProperty()) : nullptr;
        m_content = layout ? layout->m_content : -1;
    }
    int m_content = -1;
};

CDataCached* MakeLegacy(CDataUnknown* owner, int32_t id)
{
    return new CLegacyRecord(owner, id);
}

// Default records take id 0, while interned ones take the id they are handed.
CDataCached* MakeLegacyDefault(CDataUnknown* owner, XIFHolder*)
{
    return new CLegacyRecord(owner, 0);
}

CDataCached* MakeInterned(CDataUnknown* owner, int32_t id)
{
    return new CLayoutRecord(owner, id, kTypeL6Root);
}

CDataCached* MakeDefaultLayout(CDataUnknown* owner, XIFHolder*)
{
    // The default record has the same type code as the ones MakeInterned makes, so the type code
    // does not tell them apart.
    auto* record = new CLayoutRecord(owner, 0, kTypeL6Root);
    auto* layout = new CNumberLayout(kDefaultContent);
    // A project's default layout has no empty rows or columns: its normalised copy is equal to
    // it and shares its record.
    layout->m_normal = true;
    record->m_layout = XPtr<ywxl6::ILSBoxLayout>(layout);
    return record;
}

// Records what the box layout service is asked.
class CLoggingLayoutService final : public ywxl6::IBoxLayoutService {
public:
    void ApplyLayout(ywxl6::ILSBoxLayout* instance, ywxl6::ILSBoxLayout* layout,
                     int32_t flag) override
    {
        // Nothing is applied. The raw pointers are kept to compare addresses and do not keep the
        // layouts alive.
        m_instance = instance;
        m_layout = layout;
        m_flag = flag;
        ++m_calls;
    }
    // Removing an object takes 10 off the number of a copy of the style's layout, putting it
    // back adds 10.
    int32_t FindLayoutItemPosition(CL6PosStyle* style, XObj*, bool insert, int32_t* firstKey,
                                   int32_t* secondKey) override
    {
        *firstKey = 0;
        *secondKey = 0;
        // The mask decides which layout is edited: boxLayout if its bit is set, otherwise
        // ownBoxLayout. The bit returned names the same field, and 0 says that nothing was
        // changed.
        const bool first = (style->mask & CL6PosStyle::kMaskBoxLayout) != 0;
        XPtr<ywxl6::ILSBoxLayout>& layout = first ? style->boxLayout : style->ownBoxLayout;
        // Works on a clone because the layout may sit in a record that other boxes show too.
        // Cloning a CLayoutRecord gives the number layout inside it, so the cast below works for a
        // record as well. From the default 1, removing gives -9 and inserting brings back 1.
        XPtr<ywxl6::ILSBoxLayout> copy;
        if (!layout || !layout->Clone(&copy)) {
            return 0;
        }
        auto* number = dynamic_cast<CNumberLayout*>(copy.Get());
        if (!number) {
            return 0;
        }
        number->m_content += insert ? 10 : -10;
        layout = copy;
        return first ? CL6PosStyle::kMaskBoxLayout : CL6PosStyle::kMaskOwnBoxLayout;
    }
    bool ConvertToLegacyLayout(ywxl6::ILSBoxLayout* layout, XPtr<ywxls::ILSBoxLayout>* out) override
    {
        // Takes interned records only; a bare CNumberLayout is refused. The counter goes up after
        // this check, so it counts conversions that gave a layout.
        auto* record = dynamic_cast<CLayoutRecord*>(layout);
        auto* number = record ? dynamic_cast<CNumberLayout*>(record->m_layout.Get()) : nullptr;
        if (!number) {
            return false;
        }
        ++m_conversions;
        *out = XPtr<ywxls::ILSBoxLayout>(new CLegacyLayout(number->m_content));
        return true;
    }
    int32_t GetFieldIdAt(ywxl6::ILSBoxLayout*, int32_t) override { return m_fieldAt; }
    int32_t CountItemsShowing(ywxl6::ILSBoxLayout* layout, XObj*) override
    {
        return layout ? m_showing : 0;
    }
    int m_conversions = 0;
    int32_t m_fieldAt = -1;
    int32_t m_showing = 0;
    ywxl6::ILSBoxLayout* m_instance = nullptr;
    ywxl6::ILSBoxLayout* m_layout = nullptr;
    int32_t m_flag = -1;
    int m_calls = 0;
};

// Layout types are installed before the project of the fixture is made.
struct SLayoutTypes {
    // RegisterCachedType hands back the functions it replaces. They are kept and registered again
    // by the destructor, so tests that run later in the same process find the types as they were.
    SLayoutTypes()
    {
        SCachedTypeFunctions legacy;
        legacy.createDefault = &MakeLegacyDefault;
        legacy.create = &MakeLegacy;
        m_oldDefault = CDataCacher::RegisterCachedType(kTypeBoxLayout, legacy);
        SCachedTypeFunctions interned;
        interned.createDefault = &MakeDefaultLayout;
        interned.create = &MakeInterned;
        m_oldInterned = CDataCacher::RegisterCachedType(kTypeL6Root, interned);
    }
    ~SLayoutTypes()
    {
        CDataCacher::RegisterCachedType(kTypeL6Root, m_oldInterned);
        CDataCacher::RegisterCachedType(kTypeBoxLayout, m_oldDefault);
    }
    SCachedTypeFunctions m_oldDefault;
    SCachedTypeFunctions m_oldInterned;
};

class PositionLayoutTest : public ::testing::Test {
protected:
    // Has to stay declared before m_fixture: members are built in this order and destroyed in
    // reverse, so the types are also still registered while the fixture takes its project down.
    SLayoutTypes m_types;
    // PositionTest is a member and not the base class, as a base would be built before m_types. It
    // needs a TestBody to be a complete class, though nothing calls it. gtest runs SetUp and
    // TearDown on the outer test object only, not on this member.
    struct CFixture : PositionTest {
        void TestBody() override {}
        using CProjectTest::MakeProject;
        using EntityTest::AddFieldDef;
        using EntityTest::m_changes;
        using EntityTest::m_project;
        using PositionTest::m_root;
        using PositionTest::Person;
    } m_fixture;
};

TEST_F(PositionLayoutTest, BoxesShowACopyOfTheDefaultLayout)
{
    CPosition* box = m_fixture.Person(m_fixture.m_root, 10);
    ASSERT_NE(box, nullptr);
    CL6PosStyle style(CL6PosStyle::kMaskBoxLayout);
    ASSERT_TRUE(box->GetL6PositionStyle(style, false));
    // The style names the cached record and not the bare layout; the number layout sits one level
    // down, in m_layout.
    auto* shown = dynamic_cast<CLayoutRecord*>(style.boxLayout.Get());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetTypeCode(), kTypeL6Root);
    auto* content = dynamic_cast<CNumberLayout*>(shown->m_layout.Get());
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->m_content, kDefaultContent);
    EXPECT_TRUE(content->m_normal);

    CLoggingLayoutService service;
    // No ASSERT may stand between this line and the one that puts the old service back: it would
    // leave the test at once, with the service still set to a local that is gone.
    ywxl6::IBoxLayoutService* old = ywxl6::SetBoxLayoutService(&service);
    XPtr<ywxl6::ILSBoxLayout> instance;
    EXPECT_TRUE(box->GetBoxLayout(&instance, false));
    ywxl6::SetBoxLayoutService(old);
    ASSERT_TRUE(instance);
    // The service has to be asked once, with the very instance handed back to the caller and the
    // same record the style names.
    EXPECT_EQ(service.m_calls, 1);
    EXPECT_EQ(service.m_instance, instance.Get());
    EXPECT_EQ(service.m_layout, style.boxLayout.Get());
    EXPECT_EQ(service.m_flag, 0);
}

TEST_F(PositionLayoutTest, AnOwnLayoutEqualToTheDefaultIsNone)
{
    CSetUpScope setUp(*m_fixture.m_project);
    CPosition* box = m_fixture.Person(m_fixture.m_root, 10);
    ASSERT_NE(box, nullptr);
    XPropAuto<CPropT<CL6PosStyle, kPropL6PositionStyle>> own(CL6PosStyle::kMaskOwnBoxLayout);
    // A new object, but equal to the default by its number, so the box ends up without an own
    // layout.
    own.ownBoxLayout = XPtr<ywxl6::ILSBoxLayout>(new CNumberLayout(kDefaultContent));
    box->SetStyle(own);
    CL6PosStyle style(CL6PosStyle::kMaskOwnBoxLayout);
    ASSERT_TRUE(box->GetL6PositionStyle(style, false));
    CL6PosStyle shown(CL6PosStyle::kMaskBoxLayout);
    box->GetL6PositionStyle(shown, false);
    // Without an own layout the box's own field names the layout it shows.
    EXPECT_EQ(style.ownBoxLayout.Get(), shown.boxLayout.Get());

    // Content 2 differs from the default 1, so this time the box gets another record than the one
    // it showed before.
    own.ownBoxLayout = XPtr<ywxl6::ILSBoxLayout>(new CNumberLayout(kDefaultContent + 1));
    box->SetStyle(own);
    box->GetL6PositionStyle(style, false);
    auto* record = dynamic_cast<CLayoutRecord*>(style.ownBoxLayout.Get());
    ASSERT_NE(record, nullptr);
    EXPECT_NE(record, shown.boxLayout.Get());
    own.ownBoxLayout.ResetObjectPtr();
}

TEST_F(PositionLayoutTest, FieldsLeaveAndReturnToTheBoxContent)
{
    CSetUpScope setUp(*m_fixture.m_project);
    CPosition* box = m_fixture.Person(m_fixture.m_root, 10);
    ASSERT_NE(box, nullptr);
    CDataUnknown* field = m_fixture.AddFieldDef(900, 0x0101);
    CLoggingLayoutService service;
    ywxl6::IBoxLayoutService* old = ywxl6::SetBoxLayoutService(&service);
    // Reads the style anew on each call, because a membership change puts another layout in place.
    // The -1 for a missing record or number cannot be mistaken for the expected -9 or 1.
    auto shown = [box] {
        CL6PosStyle style(CL6PosStyle::kMaskBoxLayout);
        box->GetL6PositionStyle(style, false);
        auto* record = dynamic_cast<CLayoutRecord*>(style.boxLayout.Get());
        auto* number = record ? dynamic_cast<CNumberLayout*>(record->m_layout.Get()) : nullptr;
        return number ? number->m_content : -1;
    };
    // The value 1 takes the field out of the box content and 0 puts it back, so the number goes
    // from 1 to -9 and then to 1 again.
    box->SetProperty(kPosPropMembership, field, 1);
    EXPECT_EQ(shown(), kDefaultContent - 10);
    box->SetProperty(kPosPropMembership, field, 0);
    EXPECT_EQ(shown(), kDefaultContent);
    ywxl6::SetBoxLayoutService(old);
}

// Keeps the legacy-layout map of a writer for old formats and what it was handed.
class CLegacyWriter final : public XAction {
public:
    void OnReference(CDataUnknown* object) override { m_references.push_back(object); }
    // Keeps the legacy layout id and lets other properties pass. The value comes as an untyped
    // pointer, so its bytes are copied into the new element.
    void OnProperty(int32_t id, const void* value, int32_t) override
    {
        if (id == kPosPropLegacyLayout) {
            std::memcpy(&m_written.emplace_back(), value, sizeof(int32_t));
        }
    }
    const int32_t* GetFormatVersion() override { return &m_version; }
    // Leaves legacyId untouched when the layout has no entry; the caller has to look at the result
    // first.
    bool FindLegacyLayout(int32_t layoutId, int32_t& legacyId) override
    {
        auto it = m_map.find(layoutId);
        if (it == m_map.end()) {
            return false;
        }
        legacyId = it->second;
        return true;
    }
    void AddLegacyLayout(int32_t layoutId, int32_t legacyId) override
    {
        m_map[layoutId] = legacyId;
    }
    // Old by default. The newer format in the test below is the next number, 0x000600F2, so the
    // change from legacy layouts to content layouts lies between these two.
    int32_t m_version = 0x000600F1;
    std::map<int32_t, int32_t> m_map;
    std::vector<CDataUnknown*> m_references;
    std::vector<int32_t> m_written;
};

TEST_F(PositionLayoutTest, OldFormatsListOneLegacyLayoutPerLayoutAndWriteItsId)
{
    CPosition* first = m_fixture.Person(m_fixture.m_root, 10);
    CPosition* second = m_fixture.Person(m_fixture.m_root, 11);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    CLoggingLayoutService service;
    ywxl6::IBoxLayoutService* old = ywxl6::SetBoxLayoutService(&service);
    CLegacyWriter writer;
    // Both boxes go through the same writer, so what is mapped for the first is there for the
    // second. For each box the references come before the properties.
    for (CPosition* box : {first, second}) {
        box->WriteReferences(writer);
        box->WriteProperties(writer);
    }
    ywxl6::SetBoxLayoutService(old);

    // Both boxes show the same layout: one conversion, one map entry, one legacy record.
    EXPECT_EQ(service.m_conversions, 1);
    ASSERT_EQ(writer.m_map.size(), 1u);
    std::vector<CLegacyRecord*> legacy;
    for (CDataUnknown* object : writer.m_references) {
        if (object->GetTypeCode() == kTypeBoxLayout) {
            legacy.push_back(dynamic_cast<CLegacyRecord*>(object));
        }
        EXPECT_NE(object->GetTypeCode(), kTypeL6Root);
    }
    // The record is listed once for each box, hence two entries, but both have to be the same
    // object.
    ASSERT_EQ(legacy.size(), 2u);
    ASSERT_NE(legacy[0], nullptr);
    EXPECT_EQ(legacy[0], legacy[1]);
    EXPECT_EQ(legacy[0]->m_content, kDefaultContent);
    // The id has to agree in three places: the record itself, the map entry and the property
    // written for each box.
    const int32_t legacyId = legacy[0]->GetId();
    EXPECT_EQ(writer.m_map.begin()->second, legacyId);
    EXPECT_EQ(writer.m_written, (std::vector<int32_t>{legacyId, legacyId}));

    // Newer formats list the box content layout itself.
    CLegacyWriter current;
    current.m_version = 0x000600F2;
    first->WriteReferences(current);
    first->WriteProperties(current);
    EXPECT_TRUE(current.m_map.empty());
    EXPECT_TRUE(current.m_written.empty());
}

TEST_F(PositionLayoutTest, WithoutALegacyLayoutOldFormatsWriteNone)
{
    CPosition* box = m_fixture.Person(m_fixture.m_root, 10);
    ASSERT_NE(box, nullptr);
    // No layout service is installed by this test, so nothing is converted. The map stays empty,
    // yet the property is still written, with -1 in place of an id.
    CLegacyWriter writer;
    box->WriteReferences(writer);
    box->WriteProperties(writer);
    EXPECT_TRUE(writer.m_map.empty());
    EXPECT_EQ(writer.m_written, std::vector<int32_t>{-1});
}

// One run of the test below: whether the removed field has a picture style, and which text style
// fields it should then take from its neighbour.
struct SMembershipCase {
    bool targetIsPicture;
    uint32_t textMask;
};

TEST_F(PositionLayoutTest, ARemovedFieldTakesItsNeighboursTextStyles)
{
    CSetUpScope setUp(*m_fixture.m_project);
    const SMembershipCase cases[] = {
        {false, CTextStyle::kAllFieldsMask},
        // A picture field keeps its own slant, underline and colour.
        {true, CTextStyle::kAllFieldsMask &
                   ~static_cast<uint32_t>(CTextStyle::kMaskItalic | CTextStyle::kMaskUnderline |
                                          CTextStyle::kMaskColor)},
    };
    CDataUnknown* field = m_fixture.AddFieldDef(900, 0x0101);
    m_fixture.AddFieldDef(901, 0x0101);
    int32_t id = 10;
    for (const SMembershipCase& c : cases) {
        CPosition* box = m_fixture.Person(m_fixture.m_root, id++);
        ASSERT_NE(box, nullptr);
        XPtr<XChField> found;
        ASSERT_TRUE(box->FindFieldFormat(900, &found));
        // The raw pointer stays in use after found has moved on to field 901, so it relies on the
        // box to keep its field formats alive.
        auto* removed = dynamic_cast<CPosFakeFieldFmt*>(found.Get());
        ASSERT_TRUE(box->FindFieldFormat(901, &found));
        auto* neighbour = dynamic_cast<CPosFakeFieldFmt*>(found.Get());
        ASSERT_NE(removed, nullptr);
        ASSERT_NE(neighbour, nullptr);
        XPropAuto<CPropT<CTextStyle, kPropTextStyle>> text(CTextStyle::kAllFieldsMask);
        neighbour->SetStyle(text);
        XPropAuto<CPropT<CShadowStyle, kPropTextShadow>> shadow(CShadowStyle::kAllFieldsMask);
        neighbour->SetStyle(shadow);
        if (c.targetIsPicture) {
            // A field format gives the picture look only for picture fields.
            XPropAuto<CPropT<CQvImageStyle, kPropImageStyle>> picture(
                CQvImageStyle::kAllFieldsMask);
            removed->SetStyle(picture);
        }
        // Forgets what the preparation logged, so that the check below sees just the styles
        // applied by the membership change.
        removed->m_applied.clear();

        CLoggingLayoutService service;
        // The service answers 901 for the place it is asked about, which makes that field the
        // neighbour whose styles are taken.
        service.m_fieldAt = 901;
        ywxl6::IBoxLayoutService* old = ywxl6::SetBoxLayoutService(&service);
        box->SetProperty(kPosPropMembership, field, 1);
        ywxl6::SetBoxLayoutService(old);
        // The comparison covers the order too: text style first, then shadow. The picture style of
        // the neighbour's taker is not applied again.
        EXPECT_EQ(removed->m_applied, (std::vector<int>{kPropTextStyle, kPropTextShadow}));
        EXPECT_EQ(removed->m_styles[kPropTextStyle]->GetMask(), c.textMask) << c.targetIsPicture;
        EXPECT_EQ(removed->m_styles[kPropTextShadow]->GetMask(), CShadowStyle::kAllFieldsMask);

        // The field's own place gives nothing to take.
        removed->m_applied.clear();
        service.m_fieldAt = 900;
        old = ywxl6::SetBoxLayoutService(&service);
        box->SetProperty(kPosPropMembership, field, 0);
        ywxl6::SetBoxLayoutService(old);
        EXPECT_TRUE(removed->m_applied.empty());
    }
}

TEST_F(PositionLayoutTest, ACombinedBoxMarksEachItemOfTheRemovedField)
{
    CDataUnknown* field = m_fixture.AddFieldDef(900, 0x0101);
    int32_t id = 10;
    for (int32_t showing : {0, 1, 3}) {
        // Putting the field back gives a combined box a layout of its own; each case starts
        // with a new box.
        CPosition* box = m_fixture.Person(m_fixture.m_root, id++);
        ASSERT_NE(box, nullptr);
        box->SetStoredStateBits(kStateCombined, true);
        CLoggingLayoutService service;
        service.m_showing = showing;
        ywxl6::IBoxLayoutService* old = ywxl6::SetBoxLayoutService(&service);
        // The recorder is attached for the two membership changes alone and its log is emptied
        // first, so marks from making the box are not counted.
        m_fixture.m_project->SetChangeRecorder(&m_fixture.m_changes);
        m_fixture.m_changes.m_log.clear();
        box->SetProperty(kPosPropMembership, field, 1);
        box->SetProperty(kPosPropMembership, field, 0);
        m_fixture.m_project->SetChangeRecorder(nullptr);
        ywxl6::SetBoxLayoutService(old);
        // Counts over both calls together: with 3 items showing, taking the field out and putting
        // it back leave 3 such entries and not 6; with 0 showing they leave none.
        const auto marks = std::count(m_fixture.m_changes.m_log.begin(),
                                      m_fixture.m_changes.m_log.end(), std::string("Change 348"));
        EXPECT_EQ(marks, showing);
    }
}

TEST_F(PositionLayoutTest, CopiedLayoutsStayInTheirProject)
{
    CSetUpScope setUp(*m_fixture.m_project);
    CPosition* source = m_fixture.Person(m_fixture.m_root, 10);
    CPosition* plain = m_fixture.Person(m_fixture.m_root, 11);
    CPosition* combined = m_fixture.Person(m_fixture.m_root, 12);
    ASSERT_NE(combined, nullptr);
    XPropAuto<CPropT<CL6PosStyle, kPropL6PositionStyle>> own(CL6PosStyle::kMaskOwnBoxLayout);
    own.ownBoxLayout = XPtr<ywxl6::ILSBoxLayout>(new CNumberLayout(kDefaultContent + 4));
    source->SetStyle(own);
    own.ownBoxLayout.ResetObjectPtr();
    combined->SetStoredStateBits(kStateCombined, true);

    // A box without an own layout names the layout it shows in this field, so for such a box the
    // result is the default number 1 and not -1.
    auto ownContent = [](CPosition* box) {
        CL6PosStyle style(CL6PosStyle::kMaskOwnBoxLayout);
        box->GetL6PositionStyle(style, false);
        auto* record = dynamic_cast<CLayoutRecord*>(style.ownBoxLayout.Get());
        auto* number = record ? dynamic_cast<CNumberLayout*>(record->m_layout.Get()) : nullptr;
        return number ? number->m_content : -1;
    };
    // The selector lets the position style through alone, so no other property of the source can
    // affect the result. The 1 passed with the array is its length.
    const int32_t onlyLayouts[] = {kPropL6PositionStyle};
    XPtr<IXPropSelector> selector = CreateIntersectSelector(1, onlyLayouts);
    CPropCopier copier(selector.Get(), nullptr);
    // The source owns content 5. After the two copies the plain box still reads 1, and the
    // combined one reads 5.
    copier.Copy(plain, source, nullptr);
    copier.Copy(combined, source, nullptr);
    // Only a member of a combined box takes the own layout along.
    EXPECT_EQ(ownContent(plain), kDefaultContent);
    EXPECT_EQ(ownContent(combined), kDefaultContent + 4);
}

TEST_F(PositionLayoutTest, LayoutsOfAnotherProjectAreDroppedWithoutAMapper)
{
    CPosition* box = m_fixture.Person(m_fixture.m_root, 10);
    ASSERT_NE(box, nullptr);
    XPtr<CProject> other = m_fixture.MakeProject();
    // The record belongs to the other project and has content 8, so it can be told from the box's
    // default both by address and by number.
    XPtr<CLayoutRecord> foreign(new CLayoutRecord(other.Get(), 7, kTypeL6Root));
    foreign->m_layout = XPtr<ywxl6::ILSBoxLayout>(new CNumberLayout(kDefaultContent + 7));

    XPtr<CPosFakeFieldFmt> source(new CPosFakeFieldFmt(box, 77, kTypeFieldFmt));
    XPropAuto<CPropT<CL6PosStyle, kPropL6PositionStyle>> style(CL6PosStyle::kAllFieldsMask);
    style.boxLayout = XPtr<ywxl6::ILSBoxLayout>(foreign.Get());
    style.ownBoxLayout = XPtr<ywxl6::ILSBoxLayout>(foreign.Get());
    source->SetStyle(style);
    style.boxLayout.ResetObjectPtr();
    style.ownBoxLayout.ResetObjectPtr();
    source->m_kinds = {kPropL6PositionStyle};

    // Taken before the copy, as the test compares the layout shown before and after it.
    CL6PosStyle before(CL6PosStyle::kMaskBoxLayout);
    box->GetL6PositionStyle(before, false);
    CPropCopier copier(nullptr, nullptr);
    // The test above shows that a plain box does not take an own layout along. The box is combined
    // here so that the layout's foreign project is what keeps it out.
    box->SetStoredStateBits(kStateCombined, true);
    copier.Copy(box, source.Get(), nullptr);
    CL6PosStyle after(CL6PosStyle::kMaskBoxLayout);
    box->GetL6PositionStyle(after, false);
    // Compared by address: the box has to show the very same record as before, not merely one with
    // equal content.
    EXPECT_EQ(after.boxLayout.Get(), before.boxLayout.Get());
    // The source's styles and the record still hold layouts. They let go of them here, while the
    // project that owns the record is alive.
    source->m_styles.clear();
    foreign->m_layout.ResetObjectPtr();
}

}  // namespace
}  // namespace qvtest
