#include "panels/info/IStandardFields.h"

namespace Report {

namespace {
IStandardFields* g_standardFields = nullptr;
}

void RegisterStandardFields(IStandardFields* service)
{
    g_standardFields = service;
}

IStandardFields* GetStandardFields()
{
    return g_standardFields;
}

}  // namespace Report
