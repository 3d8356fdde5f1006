#pragma once

#include "core/CDataFactory.h"
#include "core/CProject.h"
#include "storage/XAccessFilter.h"
#include "util/XLocaleInfo.h"

namespace qvbench {

// Benchmarks build projects in memory: the access filter loads nothing on demand and the host
// offers no services. Readers and writers still run, in the steps the storage filter gives
// them: a filter that answered success without running them would report a load or a save
// that never happened.
class CBenchFilter final : public ywx::CObj, public ywx::XAccessFilter {
public:
    // The factory owns the filter, so it is not held.
    explicit CBenchFilter(ywx::CDataFactory* factory) : m_factory(factory) {}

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

class CBenchHost final : public ywx::CObj, public ywx::XIFHolder, public ywx::XDataSource {
public:
    ywx::XLocaleInfo* GetLocaleInfoIf() override { return nullptr; }
    ywx::XUserInfo* GetUserInfoIf() override { return nullptr; }
    int32_t GetAccessHandle() override { return 1; }
};

// Installs the in-memory filter for its lifetime and makes projects over one host.
class CBenchProjects {
public:
    CBenchProjects() : m_oldFilter(ywx::SetAccessFilterMaker(&MakeFilter)) {}
    ~CBenchProjects() { ywx::SetAccessFilterMaker(m_oldFilter); }
    CBenchProjects(const CBenchProjects&) = delete;
    CBenchProjects& operator=(const CBenchProjects&) = delete;

    ywx::XIFHolder* Host() { return m_host.Get(); }
    // A new project, attached when asked.
    ywx::XPtr<ywx::CProject> Make(bool attach = true)
    {
        ywx::XPtr<ywx::CProject> project(new ywx::CProject(m_host.Get()));
        if (attach) {
            project->Attach();
        }
        return project;
    }

private:
    static int32_t MakeFilter(ywx::XPtr<ywx::XAccessFilter>& out, int32_t,
                              ywx::CDataFactory* factory)
    {
        if (!factory) {
            return ywx::kAccessFilterMissingInput;
        }
        out = ywx::XPtr<ywx::XAccessFilter>(new CBenchFilter(factory));
        return 0;
    }

    ywx::AccessFilterMaker m_oldFilter;
    ywx::XPtr<CBenchHost> m_host{new CBenchHost};
};

}  // namespace qvbench
