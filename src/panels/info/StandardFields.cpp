#include "panels/info/IStandardFields.h"

#include "core/XProject.h"
#include "print/export/FieldIdentification.h"

namespace Report {

namespace {

IStandardFields* g_standardFields = nullptr;

// The program's own identification: the standard names of the user-interface language, and the
// fields the project's stored or automatic identification pairs with them.
class CStandardFields final : public IStandardFields {
public:
    QString GetStandardFieldName(int32_t index) override
    {
        return nmIdentify::GetStandardFieldName(index);
    }
    void IdentifyFields(ywx::XChProject* project, std::map<int32_t, int32_t>& result) override
    {
        result.clear();
        if (ywx::XProject* asProject = project ? project->AsProject() : nullptr) {
            nmIdentify::IdentifyFields(asProject, result);
        }
    }
};

}  // namespace

void RegisterStandardFields(IStandardFields* service)
{
    g_standardFields = service;
}

IStandardFields* GetStandardFields()
{
    return g_standardFields;
}

void StartStandardFields()
{
    static CStandardFields service;
    RegisterStandardFields(&service);
}

}  // namespace Report
