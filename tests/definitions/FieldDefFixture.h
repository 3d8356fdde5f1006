/*
 * Gives tests a project that creates its field definitions with CFieldDef::Create, surrounded by
 * fakes for category defaults, locale and change recording. The fixture installs two factory hooks
 * before it builds the project and restores the previous ones once it has let the project go.
 * MakeField then creates definitions through that project. The fake locale puts its arguments into
 * the text it returns, and the two logs keep what was recorded or written, so a test can compare
 * plain strings and ids.
 */
#pragma once

#include <gtest/gtest.h>

#include <QLocale>

#include <set>
#include <string>
#include <vector>

#include "core/ProjectFixture.h"
#include "definitions/CFieldDef.h"
#include "definitions/FieldDefFormulaChecks.h"
#include "definitions/XFieldCtgStyles.h"
#include "styles/CAmountStyle.h"
#include "styles/CMoneyStyle.h"
#include "styles/CNameStyle.h"
#include "styles/CTextStyle.h"
#include "styles/FieldTypeWord.h"
#include "undo/XAction.h"
#include "undo/XChangeRecorder.h"

namespace qvtest {

// The field-category defaults: the General group's options and text style, the Person's Name
// group's name format.
class CFakeCtgDefaults final : public CFakeEntity<XFieldCtgDefaults>, public XFieldCtgStyles {
public:
    static constexpr uint16_t kGeneralOptions = 0x100;
    static constexpr int32_t kNameFormat = 3;
    static constexpr uint32_t kFlagWord = 0xFFFB;

    using CFakeEntity::CFakeEntity;

    // Clears out first, so a failed call leaves it null. CreateProperty runs only when the group
    // carries the kind; the record is then filled according to the type of the property that was
    // created.
    bool GetCategoryStyle(int32_t group, int32_t kind, XPtr<XProperty>& out) override
    {
        out.ResetObjectPtr();
        if (!CFieldDef::GroupCarriesKind(group, kind) || !CreateProperty(&out, kind)) {
            return false;
        }
        // Clearing all bits before setting kFlagWord makes the field mask the same whatever
        // CreateProperty left in it.
        out->ClearFieldMask(~0u);
        out->OrFieldMask(kFlagWord);
        // Other groups get this style too if they carry it, but with the record as it was created.
        if (auto* style = dynamic_cast<XPropT<CFieldDefStyle>*>(out.Get());
            style && group == kFieldTypeGeneral) {
            style->GetRecord().flags = kGeneralOptions;
            style->SetMask(CFieldDefStyle::kAllFieldsMask);
        }
        // No group test is needed here: GroupCarriesKind has already turned away groups without a
        // name style.
        if (auto* style = dynamic_cast<XPropT<CNameStyle>*>(out.Get())) {
            style->GetRecord().nameFormat = kNameFormat;
            style->SetMask(CNameStyle::kMaskNameFormat);
        }
        if (auto* style = dynamic_cast<XPropT<CTextStyle>*>(out.Get())) {
            // The face alone: enough for a font record, too little for a text format.
            style->GetRecord().SetFaceName(u"Arial");
            style->SetMask(CTextStyle::kMaskFaceName | CTextStyle::kMaskCharSet);
        }
        return true;
    }
};

inline bool MakeCtgDefaults(CDataUnknown* project, int32_t id, XPtr<CDataUnknown>& out)
{
    // Only the field-category id is handled here; every other id goes on to
    // MakeFakeDesignDefaults.
    if (id == kFieldCtgDefaultsId) {
        out = XPtr<CDataUnknown>(new CFakeCtgDefaults(project, id, kTypeDesignMap));
        return true;
    }
    return MakeFakeDesignDefaults(project, id, out);
}

// The locale service with readable results.
class CFakeLocale final : public CObj, public qvtest::CLocaleInfoStub {
public:
    void FormatPersonName(QString& out, const QString& text, int format) override
    {
        // Format 3 and text "x" give "name3:x".
        out = QStringLiteral("name%1:%2").arg(format).arg(text);
    }
    void FormatDate(QString& out, double date, const QString& pattern) override
    {
        // The date is a plain number written with QString's default of six significant digits:
        // 45000.5 stays "45000.5", but 1234567 becomes "1.23457e+06".
        out = QStringLiteral("date:%1:%2").arg(date).arg(pattern);
    }
    void FormatSpecialNumber(QString& out, const QString& text, uint32_t group) override
    {
        out = QStringLiteral("mask%1:%2").arg(group).arg(text);
    }
    void FormatMoney(QString& out, int64_t amount, const CMoneyStyle* style) override
    {
        // A null style shows as -1 in the last place: an amount of 500 without a style gives
        // "money:500:-1".
        out = QStringLiteral("money:%1:%2").arg(amount).arg(style ? style->positiveOrder : -1);
    }
    // Numbers read as the expression language writes them.
    bool ParseAmount(const QString& text, double& out, const CAmountStyle*) override
    {
        bool ok = false;
        // The C locale makes the result independent of the machine's settings. Spaces around the
        // number are trimmed, so " 1.5 " reads as 1.5; text that is no number, the empty text
        // included, gives 0 and false.
        out = QLocale::c().toDouble(text.trimmed(), &ok);
        return ok;
    }
    void FormatAmount(QString& out, double number, const CAmountStyle*) override
    {
        out = QStringLiteral("number:%1").arg(number);
    }
};

// The host of the field tests: a locale service that formats, no version flag, no default
// value, starting in mode 0.
inline XPtr<CFakeHost> MakeFieldHost()
{
    XPtr<CFakeHost> host(new CFakeHost);
    host->m_locale = XPtr<XLocaleInfo>(new CFakeLocale);
    host->m_versionFlag = 0;
    host->m_defaultValue = 0;
    host->m_initialMode = 0;
    return host;
}

// Every recorded change as a line "kind id".
class CChangeLog final : public XChangeRecorder {
public:
    void RecordValueChange(CDataUnknown*, int32_t id, const void*, const void*, int32_t,
                           int32_t) override
    {
        m_log.push_back("value " + std::to_string(id));
    }
    void RecordValueBefore(CDataUnknown*, int32_t id, const void*, int32_t) override
    {
        m_log.push_back("before " + std::to_string(id));
    }
    // Leaves no line, since the before half has already written one: a before and after pair for
    // id 7 shows up once, as "before 7".
    void RecordValueAfter(CDataUnknown*, int32_t, const void*, int32_t) override {}
    void RecordReferenceChange(CDataUnknown*, int32_t id, CDataUnknown*, CDataUnknown*) override
    {
        m_log.push_back("reference " + std::to_string(id));
    }
    void RecordReferenceBefore(CDataUnknown*, int32_t id, CDataUnknown*) override
    {
        m_log.push_back("reference before " + std::to_string(id));
    }
    void RecordReferenceAfter(CDataUnknown*, int32_t, CDataUnknown*) override {}
    // Changes reported this way, like the structure and callback changes below, are not logged, so
    // a test cannot look for them with Has.
    void RecordReferenceChangeNewFirst(CDataUnknown*, int32_t, CDataUnknown*,
                                       CDataUnknown*) override
    {
    }
    void RecordStructure(CDataUnknown*, int32_t, CDataUnknown*, int32_t) override {}
    int32_t RecordCallbackChange(CDataUnknown*, int32_t, int32_t, int64_t) override { return 0; }

    // Compares whole lines: "value 1" does not match "value 12", and "before 7" does not match
    // "reference before 7".
    bool Has(const std::string& line) const
    {
        return std::find(m_log.begin(), m_log.end(), line) != m_log.end();
    }

    std::vector<std::string> m_log;
};

// Every property written, as "id" or "id=value" for 32-bit and 16-bit values.
class CWriteLog final : public XAction {
public:
    explicit CWriteLog(int32_t version) : m_version(version) {}
    // The pointer leads into this object and is valid only as long as the log lives.
    const int32_t* GetFormatVersion() override { return &m_version; }
    void OnProperty(int32_t id, const void* value, int32_t length) override
    {
        // The end marker is no property and stays out of m_ids.
        if (id == kEndOfProperties) {
            return;
        }
        m_ids.push_back(id);
        if (id == kFieldPropTypeWord) {
            // The one value that is kept. It is read as 32 bits whatever the length says, so value
            // must point to a full word.
            m_typeWord = *static_cast<const uint32_t*>(value);
        }
        (void)length;
    }
    bool Wrote(int32_t id) const
    {
        return std::find(m_ids.begin(), m_ids.end(), id) != m_ids.end();
    }

    int32_t m_version;
    std::vector<int32_t> m_ids;
    // Zero until a type word is written, after which the last one wins. Wrote tells a missing word
    // from a written zero.
    uint32_t m_typeWord = 0;
};

// A project whose field definitions are real ones, with category defaults and a locale.
class FieldDefTest : public CProjectTest {
protected:
    FieldDefTest()
    {
        // Both hooks go in before the project is created and attached, so that anything made
        // during the attach already comes from them. The previous hooks are kept for the
        // destructor.
        m_oldField = BindCreateFunction(kTypeFieldDef, &CFieldDef::Create);
        m_oldDesign = SetDesignDefaultsMaker(&MakeCtgDefaults);
        m_project = XPtr<CProject>(new CProject(m_fieldHost.Get()));
        EXPECT_TRUE(m_project->Attach());
        // Set after the attach, so changes made while attaching do not reach m_changes.
        m_project->SetChangeRecorder(&m_changes);
    }
    ~FieldDefTest() override
    {
        // The recorder has to go first: members are destroyed in reverse order, so m_changes would
        // otherwise end before a project that still points to it. The project is released while
        // the hooks are in place, and only then are the old ones restored.
        m_project->SetChangeRecorder(nullptr);
        m_project.ResetObjectPtr();
        SetDesignDefaultsMaker(m_oldDesign);
        BindCreateFunction(kTypeFieldDef, m_oldField);
    }

    // A new field definition of the type word, attached to the project.
    CFieldDef* MakeField(uint32_t word = kTypeWordGeneral, int32_t id = -1)
    {
        // The scope lasts until the return, so it covers the change of the type word as well as
        // the creation.
        CSetUpScope setUp(*m_project);
        XPtr<XChFieldDef> created;
        m_project->CreateFieldDef(&created, id);
        auto* field = dynamic_cast<CFieldDef*>(created.Get());
        // The expectation does not stop the test; on failure the method returns null.
        EXPECT_NE(field, nullptr);
        // Skips the write when the new definition already has the wanted word, so no needless
        // property change is made.
        if (field && word != field->GetTypeWord()) {
            field->SetProperty(kFieldPropTypeWord, &word, 0);
        }
        // The local reference ends here, so the pointer stays valid only while the project holds
        // the definition.
        return field;
    }

    uint32_t FlagsOf(CDataUnknown* object) { return m_project->GetUpdateInfo().GetFlags(object); }

    // Declared with an initializer, so the host exists before the constructor body passes it to
    // the project.
    XPtr<CFakeHost> m_fieldHost = MakeFieldHost();
    XPtr<CProject> m_project;
    CChangeLog m_changes;

private:
    CreateFunction m_oldField = nullptr;
    DesignDefaultsMaker m_oldDesign = nullptr;
};

}  // namespace qvtest
