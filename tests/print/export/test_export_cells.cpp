/*
 * Checks how one field of a chart object becomes the text of an export cell. The fixture builds a
 * fake field that owns its definition and a fake value; ExportCellText reads the base type and the
 * link flag from the definition and the content and link address from the value. A fake formatter
 * answers with a word and the raw value, so an expected text shows both which formatting call was
 * made and what reached it. Each test walks a table of cases and builds a new field for each row.
 */
#include <gtest/gtest.h>

#include <QString>

#include "core/LocaleInfoStub.h"
#include "core/ProjectFixture.h"
#include "definitions/XChFieldDef.h"
#include "entities/XChField.h"
#include "print/LinkTests.h"
#include "print/export/CCopyTableInfo.h"
#include "styles/CFieldDefStyle.h"
#include "styles/CFieldValStyle.h"
#include "styles/CMoneyStyle.h"
#include "styles/FieldTypeWord.h"
#include "styles/XPropT.h"

namespace {

using namespace ywx;

constexpr int32_t kCellFakeType = 9100;

// A formatter whose texts show what it was asked.
class CCellFormatter final : public CObj, public qvtest::CLocaleInfoStub {
public:
    void FormatDate(QString& out, double date, const QString&) override
    {
        out = QStringLiteral("date %1").arg(date);
    }
    void FormatAmount(QString& out, double value, const CAmountStyle*) override
    {
        out = QStringLiteral("number %1").arg(value);
    }
    // The integer goes into the text unscaled, so a money value of 12345 must arrive here as 12345
    // to give "money 12345".
    void FormatMoney(QString& out, int64_t value, const CMoneyStyle*) override
    {
        out = QStringLiteral("money %1").arg(value);
    }
};

// A field definition of a base type, a link field when asked.
class CCellDef final : public CObj, public XChFieldDef {
public:
    int32_t GetId() override { return 1; }
    uint32_t GetTypeWord() override { return static_cast<uint32_t>(m_baseType); }
    int32_t GetBaseType() override { return m_baseType; }
    int32_t GetKind() override { return kFieldDefKindPerson; }
    bool HasName() override { return true; }
    void GetDisplayName(QString& out) override { out = QStringLiteral("F"); }
    bool GetFieldDefStyle(CFieldDefStyle& style) override
    {
        // The link flag is the one thing the cases vary in this style; a field without it must not
        // show an address, even if its value carries one.
        style.flags = m_link ? static_cast<uint32_t>(CFieldDefStyle::kFlagLink) : 0u;
        return true;
    }
    bool GetMoneyStyle(CMoneyStyle&) override { return true; }
    int32_t m_baseType = kValueKindText;
    bool m_link = false;
};

// A value object with its value and the link address its style carries.
class CCellValue final : public qvtest::CFakeEntity<qvtest::XNoInterface> {
public:
    using CFakeEntity::CFakeEntity;
    bool GetName(XVariant& out) override
    {
        out = m_value;
        return true;
    }
    // Answers a request for a CFieldValStyle when an address is set, and returns false otherwise.
    // An empty address therefore looks like a value without a style, not like a style with an
    // empty text.
    bool GetStyle(XProperty& property, uint8_t) override
    {
        auto* typed = dynamic_cast<XPropT<CFieldValStyle>*>(&property);
        if (!typed || m_address.isEmpty()) {
            return false;
        }
        typed->GetRecord().value.SetString(m_address);
        // The mask marks the value member as set; the string alone would not tell a reader of the
        // record that it counts.
        typed->SetMask(CFieldValStyle::kMaskValue);
        return true;
    }
    XVariant m_value;
    QString m_address;
};

class CCellField final : public qvtest::CFakeEntity<XChField> {
public:
    using CFakeEntity::CFakeEntity;
    int32_t GetBaseType() override { return m_def->GetBaseType(); }
    uint32_t GetTypeWord() override { return m_def->GetTypeWord(); }
    bool GetFieldDef(XPtr<XChFieldDef>& out) override
    {
        out = XPtr<XChFieldDef>(m_def.Get());
        return true;
    }
    using CDataHolded::GetValue;
    // Returns false with a null pointer when the field has no value object. The using line above
    // keeps the GetValue overloads of CDataHolded visible, which this override would otherwise
    // hide.
    bool GetValue(XPtr<XObj>& out) override
    {
        out = XPtr<XObj>(static_cast<CDataUnknown*>(m_value.Get()));
        return m_value.Get() != nullptr;
    }
    // Each field makes its own definition, so changing the base type or link flag for one case
    // cannot reach another.
    XPtr<CCellDef> m_def{new CCellDef};
    XPtr<CCellValue> m_value;
};

class ExportCellTest : public qvtest::CProjectTest {
protected:
    ExportCellTest() { m_project = MakeProject(); }
    // Builds a field and its value in the fixture's project. Each call takes two ids from the
    // counter, first for the field and then for the value: 101 and 102 on the first call, 103 and
    // 104 on the next.
    XPtr<CCellField> Field(int32_t baseType, const XVariant& value, bool link = false,
                           const QString& address = QString())
    {
        XPtr<CCellField> field(new CCellField(m_project.Get(), ++m_nextId, kCellFakeType));
        field->m_def->m_baseType = baseType;
        field->m_def->m_link = link;
        field->m_value =
            XPtr<CCellValue>(new CCellValue(m_project.Get(), ++m_nextId, kCellFakeType));
        field->m_value->m_value = value;
        field->m_value->m_address = address;
        return field;
    }
    static XVariant Typed(double value, EVariantKind kind)
    {
        XVariant v;
        v.SetTypedDouble(value, kind);
        return v;
    }
    XPtr<CCellFormatter> m_formatter{new CCellFormatter};
    XPtr<CProject> m_project;
    int32_t m_nextId = 100;
};

// The text case shows the line break rule: "\r\n" becomes one space, and a lone "\n", "\r" or tab
// becomes one space each, so the row and column structure of the export survives. A date of 0
// gives an empty cell, and so does a number when there is no formatter.
TEST_F(ExportCellTest, ValuesBecomeCellTextsByTheirType)
{
    struct SCase {
        const char* label;
        int32_t type;
        XVariant value;
        bool formatter;
        QString expected;
    };
    const SCase cases[] = {
        {"date", kValueKindDate, Typed(45000, kVarDate), true, "date 45000"},
        {"zero date", kValueKindDate, Typed(0, kVarDate), true, ""},
        {"number", kValueKindNumber, Typed(2.5, kVarNumber), true, "number 2.5"},
        {"money", kValueKindMoney, XVariant::InitAmount(12345), true, "money 12345"},
        {"number without formatter", kValueKindNumber, Typed(2.5, kVarNumber), false, ""},
        {"text", kValueKindText, XVariant::InitString(QStringLiteral("a\r\nb\nc\rd\te")), true,
         "a b c d e"},
    };
    for (const SCase& c : cases) {
        XPtr<CCellField> field = Field(c.type, c.value);
        // Declared inside the loop so that each case starts empty; a value left from the case
        // before would spoil the check of its kind below.
        XVariant typed;
        EXPECT_EQ(ExportCellText(field.Get(), c.formatter ? m_formatter.Get() : nullptr, &typed),
                  c.expected)
            << c.label;
        // Typed values ride along only for what was formatted.
        EXPECT_EQ(typed.Kind() != kVarEmpty, c.type != kValueKindText && !c.expected.isEmpty())
            << c.label;
    }
}

TEST_F(ExportCellTest, LinkFieldsAddTheirAddressOnce)
{
    const QString site = QStringLiteral("https://example.org/a");
    struct SCase {
        const char* label;
        QString text;
        bool link;
        QString address;
        QString expected;
    };
    const SCase cases[] = {
        {"same as text", site, true, site, site},
        {"no text", QString(), true, site, site},
        {"text and address", QStringLiteral("Home"), true, site, "Home:" + site},
        {"no link field", QStringLiteral("Home"), false, site, "Home"},
        {"no address", QStringLiteral("Home"), true, QString(), "Home"},
        {"line break in address", QStringLiteral("Home"), true, QStringLiteral("a\r\nb"),
         "Home:a b"},
    };
    for (const SCase& c : cases) {
        XPtr<CCellField> field =
            Field(kValueKindText, XVariant::InitString(c.text), c.link, c.address);
        // The answer follows the definition's flag and not the address: the "no address" case
        // still counts as a link field.
        EXPECT_EQ(HasKind32Value(field.Get()), c.link) << c.label;
        EXPECT_EQ(ExportCellText(field.Get(), m_formatter.Get()), c.expected) << c.label;
    }
    // Without a field the call returns false but still sets the output to an empty text, so a
    // caller can read it as text without checking the result first.
    XVariant address;
    EXPECT_FALSE(GetValueLinkAddress(nullptr, address));
    EXPECT_EQ(address.Kind(), kVarText);
    EXPECT_TRUE(address.Text().isEmpty());
}

}  // namespace
