#include <gtest/gtest.h>

#include <cmath>

#include "ListIterators.h"
#include "core/LocaleInfoStub.h"
#include "core/ProjectFixture.h"
#include "entities/XChFieldVal.h"
#include "entities/XChOffice.h"
#include "entities/XChScenario.h"
#include "model/XChPerson.h"
#include "model/XChStagingAreaItem.h"
#include "styles/CFieldValStyle.h"
#include "ui/panels/CXFieldVal.h"

using namespace ywx;

namespace {

// A locale service that knows the time and reads a few fixed texts.
class CFvLocale final : public CObj, public qvtest::CLocaleInfoStub, public XIFHolder {
public:
    double GetNow() override { return 46001.75; }
    bool ParseMoneyWithStyle(const QString& text, int64_t& out, const CMoneyStyle*) override
    {
        out = 120000;
        return text == QLatin1String("12");
    }
    bool ParseAmount(const QString& text, double& out, const CAmountStyle*) override
    {
        out = 1.5;
        return text == QLatin1String("1.5");
    }
    bool ParseDate(const QString& text, double& out) override
    {
        out = 45000;
        return text == QLatin1String("a date");
    }
    XLocaleInfo* GetLocaleInfoIf() override { return this; }
    XUserInfo* GetUserInfoIf() override { return nullptr; }
};

// A field definition of a given type whose shown value is "shown:" and the text.
class CFvFieldDef final : public qvtest::CTypedFakeFieldDef {
public:
    using CTypedFakeFieldDef::CTypedFakeFieldDef;
    bool GetEmptyValue(XVariant& out) override
    {
        out.SetString(QString());
        return true;
    }
    bool FormatValueAsText(XVariant& value) override
    {
        value.SetString(QStringLiteral("shown:") + value.Text());
        return true;
    }
};

// A field value object with its value and the link text its style gives.
class CFvValue final : public qvtest::CFakeEntity<XChFieldVal> {
public:
    CFvValue(CDataUnknown* owner, int32_t id, XChFieldDef* fieldDef)
        : CFakeEntity(owner, id, kTypeFieldVal), m_fieldDef(fieldDef)
    {
    }
    bool GetFieldDef(XPtr<XChFieldDef>& out) override
    {
        out = m_fieldDef;
        return true;
    }
    int32_t GetFieldType() override { return m_fieldDef->GetTypeWord(); }
    int32_t GetBaseType() override { return m_fieldDef->GetBaseType(); }
    int32_t GetValueKind() override { return kVarText; }
    int32_t GetPersonId(XPtr<XChPerson>& out) override
    {
        out.ResetObjectPtr();
        return -1;
    }
    int32_t GetOfficeId(XPtr<XChOffice>& out) override
    {
        out.ResetObjectPtr();
        return -1;
    }
    bool SetValueAtPosition(const XVariant&, bool) override { return false; }
    bool GetName(XVariant& out) override
    {
        out = m_value;
        return true;
    }
    bool GetStyle(XProperty& property, uint8_t) override
    {
        auto* typed = dynamic_cast<XPropT<CFieldValStyle>*>(&property);
        if (!typed || m_linkText.isEmpty()) {
            return false;
        }
        typed->GetRecord().value.SetString(m_linkText);
        typed->SetMask(CFieldValStyle::kMaskValue);
        return true;
    }
    XPtr<XChFieldDef> m_fieldDef;
    XVariant m_value;
    QString m_linkText;
};

// A person with a list of field values.
class CFvPerson final : public CObj, public XChPerson {
public:
    int64_t GetStorageKey() override { return 0; }
    int32_t GetId() override { return 1; }
    bool GetScenario(XPtr<XChScenario>&) override { return false; }
    bool GetRecords(XPtr<XIterator>&) override { return false; }
    void GetFieldValues(XPtr<XIterator>& out) override { out = qvtest::ListOf<XObj>(m_values); }
    bool FindFieldValue(int32_t, XPtr<XChFieldVal>&) override { return false; }
    bool GetLinkSources(XPtr<XIterator>&) override { return false; }
    bool GetLinkTarget(XPtr<XChPerson>&) override { return false; }
    bool IsAbsentFrom(CDataUnknown*) override { return false; }
    bool IsInStagingArea(CDataUnknown*) override { return false; }
    bool FindStagingAreaItem(CDataUnknown*, XPtr<XChStagingAreaItem>&) override { return false; }
    std::vector<XPtr<XObj>> m_values;
};

class FieldValuesTest : public qvtest::CProjectTest {
protected:
    FieldValuesTest()
    {
        m_host->m_locale = XPtr<XLocaleInfo>(m_locale.Get());
        m_project = MakeProject();
    }
    XPtr<CFvFieldDef> Field(int32_t type)
    {
        XPtr<CFvFieldDef> field(new CFvFieldDef(m_project.Get(), ++m_lastId, kTypeFieldDef));
        field->m_type = type;
        return field;
    }
    XPtr<CFvLocale> m_locale{new CFvLocale};
    XPtr<CProject> m_project;
    int32_t m_lastId = 100;
};

}  // namespace

TEST_F(FieldValuesTest, ANewValueOfADateFieldHoldsToday)
{
    const CXFieldVal date(Field(6).Get());
    EXPECT_EQ(date.GetValue().Kind(), kVarDate);
    EXPECT_EQ(date.GetValue().GetDouble(), 46001.0);
    EXPECT_EQ(date.GetFlags(), uint32_t{CXFieldVal::kFlagFormatDisplay});

    CXFieldVal text(Field(1).Get());
    EXPECT_EQ(text.GetValue().Kind(), kVarText);
    EXPECT_TRUE(text.GetValue().Text().isEmpty());
    text.SetText(QStringLiteral("abc"));
    EXPECT_EQ(text.GetDisplayText(), QStringLiteral("shown:abc"));
    EXPECT_EQ(text.GetFlags(),
              uint32_t{CXFieldVal::kFlagValueSet | CXFieldVal::kFlagFormatDisplay});
}

TEST_F(FieldValuesTest, ParsesTypedTextByTheFieldsType)
{
    struct SCase {
        int32_t type;
        const char* text;
        bool parses;
        int32_t kind;  // the value's kind afterwards; the text field starts as "before"
    };
    const SCase cases[] = {
        {1, "typed", true, kVarText},      {2, "", true, kVarText},
        {3, "12", true, kVarAmount},       {3, "twelve", false, kVarText},
        {4, "1.5", true, kVarNumber},      {4, "x", false, kVarText},
        {5, "picture", false, kVarText},   {6, "", false, kVarText},
        {6, "a date", true, kVarDate},     {6, "no date", false, kVarText},
        {7, "other", false, kVarText},     {0, "none", true, kVarText},
        {8, "later type", true, kVarText},
    };
    for (const SCase& c : cases) {
        XPtr<CFvFieldDef> field = Field(c.type);
        CXFieldVal target(static_cast<XChFieldDef*>(field.Get()));
        target.SetText(QStringLiteral("before"));
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(ParseFieldText(m_locale.Get(), field.Get(), target, text), c.parses)
            << c.type << " " << c.text;
        EXPECT_EQ(target.GetValue().Kind(), c.kind) << c.type << " " << c.text;
        if (!c.parses || c.type == 0 || c.type >= 8) {
            EXPECT_EQ(target.GetValue().Text(), QStringLiteral("before")) << c.type;
        }
    }
    XPtr<CFvFieldDef> money = Field(3);
    CXFieldVal target(static_cast<XChFieldDef*>(money.Get()));
    ASSERT_TRUE(ParseFieldText(m_locale.Get(), money.Get(), target, QStringLiteral("12")));
    EXPECT_EQ(target.GetValue().GetAmount(), 120000);
    // Without a locale service nothing but text can be read.
    EXPECT_FALSE(ParseFieldText(nullptr, money.Get(), target, QStringLiteral("12")));
}

TEST_F(FieldValuesTest, AnItemsValuesComeWithTheirLinkTexts)
{
    XPtr<CFvFieldDef> field = Field(1);
    XPtr<CFvValue> linked(new CFvValue(m_project.Get(), 1, field.Get()));
    linked->m_value.SetString(QStringLiteral("http://x"));
    linked->m_linkText = QStringLiteral("Home page");
    XPtr<CFvValue> plain(new CFvValue(m_project.Get(), 2, field.Get()));
    plain->m_value.SetString(QStringLiteral("plain"));

    XPtr<CFvPerson> person(new CFvPerson);
    person->m_values = {XPtr<XObj>(static_cast<XChFieldVal*>(linked.Get())),
                        XPtr<XObj>(static_cast<XChFieldVal*>(plain.Get()))};
    XPtr<CXFieldValVector> values(new CXFieldValVector(static_cast<XChPerson*>(person.Get())));
    ASSERT_EQ(values->Count(), 2);
    EXPECT_EQ(values->At(0)->GetValue().Text(), QStringLiteral("http://x"));
    EXPECT_EQ(values->At(0)->GetLinkText(), QStringLiteral("Home page"));
    EXPECT_EQ(values->At(0)->GetFieldDef(), static_cast<XChFieldDef*>(field.Get()));
    EXPECT_TRUE(values->At(1)->GetLinkText().isEmpty());
    EXPECT_EQ(values->At(2), nullptr);
    values->MarkAll();
    EXPECT_TRUE(values->At(1)->IsMarked());

    XPtr<CXFieldValVector> none(new CXFieldValVector(nullptr));
    EXPECT_EQ(none->Count(), 0);
}
