#include "storage/xml/ChartContent.h"

#include <array>

#include "storage/FileResult.h"
#include "storage/xml/CFld.h"
#include "storage/xml/CReader.h"
#include "storage/xml/InfoAccess.h"

namespace QVML {

int32_t ReadChartContent(CXmlReadContext& context)
{
    using Section = int32_t (*)(CXmlReadContext&);
    // Field definitions come first: the layouts and the people name them. The hierarchy needs
    // the people and the layouts; free objects and lines anchor on its positions; the
    // parameters name positions and fields.
    static constexpr std::array<Section, 9> kSections{
        &ReadFieldDefs,      &ReadLayouts,     &ReadTitles,   &ReadPeople,     &ReadHierarchyParse,
        &ReadHierarchyBuild, &ReadFreeObjects, &ReadAuxLines, &ReadParameters,
    };
    // The people, the hierarchy and the free objects go into a scenario of their own.
    if (!context.CreateReadScenario()) {
        return ywx::kFileNoReaderOrWriter;
    }
    for (const Section section : kSections) {
        const int32_t result = section(context);
        if (!ywx::IsFileSuccess(result)) {
            return result;
        }
        context.CheckCancel();
    }
    return ywx::kFileOk;
}

void InstallChartContentReader()
{
    SetChartContentReader(&ReadChartContent);
}

ywx::XChFieldDef* FieldDefOf(const CXmlReadContext& context, const QString& id)
{
    const auto* info = LookupInfo<QV4::CFld>(context.Table(kTableFieldDefs), id, false);
    return info ? info->fieldDef.Get() : nullptr;
}

ywx::XChFieldDef* FieldDefOfUtf8(const CXmlReadContext& context, std::string_view id)
{
    const auto* info = LookupInfoUtf8<QV4::CFld>(context.Table(kTableFieldDefs), id, false);
    return info ? info->fieldDef.Get() : nullptr;
}

}  // namespace QVML
