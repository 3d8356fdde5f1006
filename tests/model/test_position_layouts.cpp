#include <gtest/gtest.h>

#include "PositionFixture.h"
#include "boxes/IBoxLayoutService.h"
#include "boxes/IL6BoxLayout.h"
#include "core/CDataCacher.h"
#include "styles/CL6PosStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"

namespace qvtest {
namespace {

// A layout whose whole content is one number.
class CNumberLayout final : public CObj, public ywxl6::ILSBoxLayout {
public:
    explicit CNumberLayout(int content) : m_content(content) {}
    bool IsEqual(ywxl6::ILSBoxLayout* other) override
    {
        auto* layout = dynamic_cast<CNumberLayout*>(other);
        return layout && layout->m_content == m_content;
    }
    bool CopyLayout(XPtr<ywxl6::ILSBoxLayout>* out) override
    {
        *out = XPtr<ywxl6::ILSBoxLayout>(new CNumberLayout(m_content));
        return true;
    }
    bool MakeInstance(XPtr<ywxl6::ILSBoxLayout>* out) override { return CopyLayout(out); }
    void Normalize() override { m_normal = true; }
    int m_content;
    bool m_normal = false;
};

// A cached layout record: the project's default (type -19) or an interned box content layout
// (type 4010); both show their layout as their own.
class CLayoutRecord final : public CDataCached, public ywxl6::ILSBoxLayout {
public:
    CLayoutRecord(CDataUnknown* owner, int32_t id, int32_t typeCode)
        : CDataCached(owner, id), m_typeCode(typeCode)
    {
    }
    int32_t GetTypeCode() override { return m_typeCode; }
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
    void SetName(const XVariant& value) override
    {
        XObj* object = value.GetObject();
        auto* style = object ? dynamic_cast<XPropT<CL6PosStyle>*>(object->AsProperty()) : nullptr;
        if (style) {
            m_layout = style->boxLayout ? style->boxLayout : style->ownBoxLayout;
        }
    }
    bool IsEqual(ywxl6::ILSBoxLayout* other) override
    {
        return m_layout && m_layout->IsEqual(other);
    }
    bool CopyLayout(XPtr<ywxl6::ILSBoxLayout>* out) override
    {
        return m_layout && m_layout->CopyLayout(out);
    }
    bool MakeInstance(XPtr<ywxl6::ILSBoxLayout>* out) override
    {
        return m_layout && m_layout->MakeInstance(out);
    }

    XPtr<ywxl6::ILSBoxLayout> m_layout;

private:
    int32_t m_typeCode;
};

constexpr int kDefaultContent = 1;

CDataCached* MakeInterned(CDataUnknown* owner, int32_t id)
{
    return new CLayoutRecord(owner, id, kTypeL6Root);
}

CDataCached* MakeDefaultLayout(CDataUnknown* owner, XIFHolder*)
{
    auto* record = new CLayoutRecord(owner, 0, kTypeBoxLayout);
    record->m_layout = XPtr<ywxl6::ILSBoxLayout>(new CNumberLayout(kDefaultContent));
    return record;
}

// Records what the box layout service is asked.
class CLoggingLayoutService final : public ywxl6::IBoxLayoutService {
public:
    void ApplyLayout(ywxl6::ILSBoxLayout* instance, ywxl6::ILSBoxLayout* layout,
                     int32_t flag) override
    {
        m_instance = instance;
        m_layout = layout;
        m_flag = flag;
        ++m_calls;
    }
    // Removing an object takes 10 off the layout's number, putting it back adds 10.
    bool FindLayoutItemPosition(ywxl6::ILSBoxLayout* layout, XObj*, bool insert, int32_t* index,
                                int32_t*) override
    {
        auto* number = dynamic_cast<CNumberLayout*>(layout);
        *index = 0;
        if (!number) {
            return false;
        }
        number->m_content += insert ? 10 : -10;
        return true;
    }
    ywxl6::ILSBoxLayout* m_instance = nullptr;
    ywxl6::ILSBoxLayout* m_layout = nullptr;
    int32_t m_flag = -1;
    int m_calls = 0;
};

// Layout types are installed before the project of the fixture is made.
struct SLayoutTypes {
    SLayoutTypes()
    {
        SCachedTypeFunctions defaults;
        defaults.createDefault = &MakeDefaultLayout;
        m_oldDefault = CDataCacher::RegisterCachedType(kTypeBoxLayout, defaults);
        SCachedTypeFunctions interned;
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
    SLayoutTypes m_types;
    struct CFixture : PositionTest {
        void TestBody() override {}
        using EntityTest::AddFieldDef;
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
    auto* shown = dynamic_cast<CLayoutRecord*>(style.boxLayout.Get());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetTypeCode(), kTypeL6Root);
    auto* content = dynamic_cast<CNumberLayout*>(shown->m_layout.Get());
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->m_content, kDefaultContent);
    EXPECT_TRUE(content->m_normal);

    CLoggingLayoutService service;
    ywxl6::IBoxLayoutService* old = ywxl6::SetBoxLayoutService(&service);
    XPtr<ywxl6::ILSBoxLayout> instance;
    EXPECT_TRUE(box->GetBoxLayout(&instance, false));
    ywxl6::SetBoxLayoutService(old);
    ASSERT_TRUE(instance);
    EXPECT_EQ(service.m_calls, 1);
    EXPECT_EQ(service.m_instance, instance.Get());
    EXPECT_EQ(service.m_layout, style.boxLayout.Get());
    EXPECT_EQ(service.m_flag, 0);
}

TEST_F(PositionLayoutTest, AnOwnLayoutEqualToTheDefaultIsNone)
{
    CPosition* box = m_fixture.Person(m_fixture.m_root, 10);
    ASSERT_NE(box, nullptr);
    XPropAuto<CPropT<CL6PosStyle, kPropL6PositionStyle>> own(CL6PosStyle::kMaskOwnBoxLayout);
    own.ownBoxLayout = XPtr<ywxl6::ILSBoxLayout>(new CNumberLayout(kDefaultContent));
    box->SetStyle(own);
    CL6PosStyle style(CL6PosStyle::kMaskOwnBoxLayout);
    ASSERT_TRUE(box->GetL6PositionStyle(style, false));
    CL6PosStyle shown(CL6PosStyle::kMaskBoxLayout);
    box->GetL6PositionStyle(shown, false);
    // Without an own layout the box's own field names the layout it shows.
    EXPECT_EQ(style.ownBoxLayout.Get(), shown.boxLayout.Get());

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
    CPosition* box = m_fixture.Person(m_fixture.m_root, 10);
    ASSERT_NE(box, nullptr);
    CDataUnknown* field = m_fixture.AddFieldDef(900, 0x0101);
    CLoggingLayoutService service;
    ywxl6::IBoxLayoutService* old = ywxl6::SetBoxLayoutService(&service);
    auto shown = [box] {
        CL6PosStyle style(CL6PosStyle::kMaskBoxLayout);
        box->GetL6PositionStyle(style, false);
        auto* record = dynamic_cast<CLayoutRecord*>(style.boxLayout.Get());
        auto* number = record ? dynamic_cast<CNumberLayout*>(record->m_layout.Get()) : nullptr;
        return number ? number->m_content : -1;
    };
    box->SetProperty(kPosPropMembership, field, 1);
    EXPECT_EQ(shown(), kDefaultContent - 10);
    box->SetProperty(kPosPropMembership, field, 0);
    EXPECT_EQ(shown(), kDefaultContent);
    ywxl6::SetBoxLayoutService(old);
}

}  // namespace
}  // namespace qvtest
