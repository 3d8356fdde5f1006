// Fuzzes the reader of packed report lists: every report that reads whole is applied to a
// project of four fields. The project's reports pack into a list that reads back into as many
// reports, and those pack into the same bytes again.
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "boxes/ChartStartup.h"
#include "core/CDataFactory.h"
#include "core/CProject.h"
#include "core/XIterator.h"
#include "definitions/XChFieldDef.h"
#include "expressions/IFieldMap.h"
#include "reports/PackedReports.h"
#include "storage/XAccessFilter.h"
#include "util/XLocaleInfo.h"

namespace {
constexpr size_t kMaxInput = 1 << 20;
// The seeds refer to fields 1 to 4.
constexpr int32_t kFieldCount = 4;

void Check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

// Projects in memory: the filter loads nothing and runs the steps it is given.
class CFilter final : public ywx::CObj, public ywx::XAccessFilter {
public:
    explicit CFilter(ywx::CDataFactory* factory) : m_factory(factory) {}
    int32_t RunPrimaryAccess(ywx::XAccessOperation& operation) override
    {
        const int32_t result = operation.FirstStep(*this);
        return result != 0 ? result : operation.MiddleStep(static_cast<ywx::XObj*>(m_factory));
    }
    int32_t RunSecondaryAccess(ywx::XAccessOperation& operation) override
    {
        const int32_t result = operation.MiddleStep(this);
        return result != 0 ? result : operation.LastStep(*m_factory);
    }
    void RequestLoad(ywx::CDataUnknown*, uint32_t) override {}
    void GetSelector(ywx::XPtr<ywx::XObj>& out) override { out.ResetObjectPtr(); }

private:
    ywx::CDataFactory* m_factory;
};

int32_t MakeFilter(ywx::XPtr<ywx::XAccessFilter>& out, int32_t, ywx::CDataFactory* factory)
{
    if (!factory) {
        return ywx::kAccessFilterMissingInput;
    }
    out = ywx::XPtr<ywx::XAccessFilter>(new CFilter(factory));
    return 0;
}

class CHost final : public ywx::CObj, public ywx::XIFHolder, public ywx::XDataSource {
public:
    ywx::XLocaleInfo* GetLocaleInfoIf() override { return nullptr; }
    ywx::XUserInfo* GetUserInfoIf() override { return nullptr; }
    int32_t GetAccessHandle() override { return 1; }
};

class CIdMap final : public expression::IFieldMap {
public:
    int32_t GetFieldId(ywx::XChFieldDef* field) override { return field ? field->GetId() : -1; }
};

ywx::XPtr<ywx::CProject> MakeProject(CHost& host)
{
    ywx::XPtr<ywx::CProject> project(new ywx::CProject(&host));
    project->Attach();
    project->BeginEdit();
    for (int32_t id = 1; id <= kFieldCount; ++id) {
        ywx::XPtr<ywx::XChFieldDef> field;
        project->CreateFieldDef(&field, id);
    }
    project->EndEdit();
    return project;
}

int ReportCount(ywx::CProject& project)
{
    ywx::XPtr<ywx::XIterator> reports;
    project.GetReports(&reports);
    return static_cast<int>(ywx::ItemsOf(reports.Get()).size());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxInput) {
        return 0;
    }
    static const bool started = [] {
        ywx::StartChartLayer();
        ywx::SetAccessFilterMaker(&MakeFilter);
        return true;
    }();
    Check(started);
    static CHost* host = [] {
        auto* made = new CHost;
        made->AddRef();
        return made;
    }();
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    ywx::XPtr<ywx::CProject> project = MakeProject(*host);
    project->BeginEdit();
    ywx::UnpackReports(*project, bytes, nullptr, nullptr);
    project->EndEdit();

    CIdMap map;
    const QByteArray packed = ywx::PackReports(*project, map, nullptr);
    ywx::XPtr<ywx::CProject> again = MakeProject(*host);
    again->BeginEdit();
    Check(ywx::UnpackReports(*again, packed, nullptr, nullptr));
    again->EndEdit();
    // Every report the list holds reads back: the writer leaves out what it cannot write.
    Check(packed.size() >= 8);
    const auto* head = reinterpret_cast<const uint8_t*>(packed.constData());
    const int listed = head[4] | (head[5] << 8) | (head[6] << 16) | (head[7] << 24);
    Check(listed <= ReportCount(*project));
    Check(ReportCount(*again) == listed);
    Check(ywx::PackReports(*again, map, nullptr) == packed);
    return 0;
}
