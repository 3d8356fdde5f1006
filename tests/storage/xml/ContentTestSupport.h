#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "XmlTestSupport.h"
#include "core/CProject.h"
#include "core/ProjectFixture.h"
#include "core/XProjectHost.h"
#include "storage/xml/CXmlReadContext.h"
#include "storage/xml/ChartContent.h"
#include "styles/CFieldDefStyle.h"
#include "styles/CFormulaStyle.h"
#include "styles/CNameStyle.h"
#include "styles/XProperty.h"
#include "util/XLocaleInfo.h"

namespace qvtest {

// One style a fake was given: its kind and mask, with the fields the tests look at.
struct SAppliedStyle {
    int kind = -1;
    uint32_t mask = 0;
    int32_t type = 0;
    uint32_t flags = 0;
    int32_t operation = 0;
    XObj* operand = nullptr;
    int32_t nameFormat = 0;
    // The order in which styles were given, over all fakes.
    int sequence = 0;
};

inline int& StyleSequence()
{
    static int sequence = 0;
    return sequence;
}

inline SAppliedStyle DescribeStyle(XProperty& property)
{
    SAppliedStyle applied;
    applied.kind = property.GetPropId();
    applied.mask = property.GetMask();
    applied.sequence = ++StyleSequence();
    if (auto* field = dynamic_cast<XPropT<CFieldDefStyle>*>(&property)) {
        applied.type = field->type;
        applied.flags = field->flags;
    }
    if (auto* formula = dynamic_cast<XPropT<CFormulaStyle>*>(&property)) {
        applied.operation = formula->operation;
        applied.operand = formula->operand.Get();
    }
    if (auto* name = dynamic_cast<XPropT<CNameStyle>*>(&property)) {
        applied.nameFormat = name->nameFormat;
    }
    return applied;
}

// A field definition that keeps what the reader gives it.
class CRecordingFieldDef final : public CTypedFakeFieldDef {
public:
    using CTypedFakeFieldDef::CTypedFakeFieldDef;
    void SetStyle(XProperty& property) override
    {
        m_styles.push_back(DescribeStyle(property));
        CTypedFakeFieldDef::SetStyle(property);
    }
    // The last style of the kind; kind -1 when none was given.
    SAppliedStyle Style(int kind) const
    {
        for (auto it = m_styles.rbegin(); it != m_styles.rend(); ++it) {
            if (it->kind == kind) {
                return *it;
            }
        }
        return {};
    }

    std::vector<SAppliedStyle> m_styles;
};

// Bytes in the documents' Ascii85 form: full groups, then one digit more than bytes.
inline QByteArray Ascii85Bytes(const QByteArray& bytes)
{
    QByteArray out;
    const int size = static_cast<int>(bytes.size());
    for (int i = 0; i < size; i += 4) {
        const int n = std::min(4, size - i);
        uint32_t value = 0;
        for (int k = 0; k < n; ++k) {
            value = (value << 8) | static_cast<uint8_t>(bytes[i + k]);
        }
        char digits[5];
        for (int d = n; d >= 0; --d) {
            digits[d] = static_cast<char>('!' + value % 85);
            value /= 85;
        }
        out.append(digits, n + 1);
    }
    return out;
}

// The same, escaped for XML character data.
inline std::string Ascii85Text(const QByteArray& bytes)
{
    const QByteArray out = Ascii85Bytes(bytes);
    std::string escaped;
    for (const char c : out) {
        escaped += c == '<'   ? std::string("&lt;")
                   : c == '&' ? std::string("&amp;")
                              : std::string(1, c);
    }
    return escaped;
}

class CRecordingMonitor final : public QVML::XReadMonitor {
public:
    bool StopRequested() override { return false; }
    void AddMessage(int32_t kind, const QString& text, uint32_t line) override
    {
        m_messages.emplace(kind, text);
        m_lines.emplace(text, line);
    }
    std::set<std::pair<int32_t, QString>> m_messages;
    // The first line each text was given for.
    std::map<QString, uint32_t> m_lines;
};

// The host of the content tests' projects: no services, and report definitions it is handed
// are kept.
class CContentHost final : public CBareHost, public XDataSource {
public:
    int32_t GetAccessHandle() override { return CFakeHost::kAccessHandle; }
    bool UnpackReports(XObj* project, const QByteArray& packed) override
    {
        m_reports.push_back(packed);
        return project != nullptr;
    }
    std::vector<QByteArray> m_reports;
};

// A project over fakes, and a chart document parsed with its style lists read, ready for the
// content sections.
class CContentTest : public CProjectTest {
protected:
    CContentTest()
    {
        m_oldField = BindCreateFunction(kTypeFieldDef, &MakeFake<CRecordingFieldDef, kTypeFieldDef>,
                                        kCreateDefault);
        m_project = MakeProject();
    }
    ~CContentTest() override
    {
        m_context.reset();
        m_project.ResetObjectPtr();
        BindCreateFunction(kTypeFieldDef, m_oldField, kCreateDefault);
    }

    // A project whose host keeps the report definitions handed to it, in place of the first.
    void UseContentHost()
    {
        m_context.reset();
        m_project = XPtr<CProject>(new CProject(m_contentHost.Get()));
        m_project->Attach();
    }

    void Parse(const std::string& content)
    {
        m_context.reset();
        m_tree = std::make_unique<QVML::CXmlTree>();
        const QVML::SParseResult parsed =
            QVML::ParseChartXml(QByteArray::fromStdString(ChartDocument(content)), m_tree.get());
        ASSERT_EQ(parsed.outcome, QVML::EParseOutcome::kChart) << parsed.Describe().toStdString();
        m_context = std::make_unique<QVML::CXmlReadContext>(*m_tree, m_project.Get(), &m_monitor);
        m_context->ReadStyleLists();
    }

    // Runs a section inside an edit, as a load does.
    int32_t Run(int32_t (*section)(QVML::CXmlReadContext&))
    {
        m_project->BeginEdit();
        const int32_t result = section(*m_context);
        m_project->EndEdit();
        return result;
    }

    CRecordingFieldDef* Field(const char* xmlId)
    {
        return dynamic_cast<CRecordingFieldDef*>(
            QVML::FieldDefOf(*m_context, QString::fromLatin1(xmlId)));
    }

    XPtr<CContentHost> m_contentHost{new CContentHost};
    XPtr<CProject> m_project;
    CRecordingMonitor m_monitor;
    std::unique_ptr<QVML::CXmlTree> m_tree;
    std::unique_ptr<QVML::CXmlReadContext> m_context;

private:
    CreateFunction m_oldField = nullptr;
};

}  // namespace qvtest
