#include "storage/xml/ChartContent.h"

#include <array>

#include "storage/FileResult.h"
#include "storage/xml/CFld.h"
#include "storage/xml/CReader.h"
#include "storage/xml/InfoAccess.h"

namespace QVML {

int32_t ReadChartContent(CXmlReadContext& context)
{
    struct SSection {
        int32_t (*read)(CXmlReadContext&);
        // What a refusal within the section that no object of it reported left out.
        const char* part;
    };
    // Field definitions come first: the layouts and the people name them. The hierarchy needs
    // the people and the layouts; free objects and lines anchor on its positions; the
    // parameters name positions and fields.
    static constexpr std::array<SSection, 9> kSections{{
        {&ReadFieldDefs, "An object among the field definitions"},
        {&ReadLayouts, "An object among the box layouts"},
        {&ReadTitles, "An object among the page titles"},
        {&ReadPeople, "An object among the people"},
        {&ReadHierarchyParse, "An object among the hierarchy"},
        {&ReadHierarchyBuild, "An object among the hierarchy"},
        {&ReadFreeObjects, "An object among the free objects"},
        {&ReadAuxLines, "An object among the auxiliary lines"},
        {&ReadParameters, "An object among the parameters"},
    }};
    // The people, the hierarchy and the free objects go into a scenario of their own.
    if (!context.CreateReadScenario()) {
        return ywx::kFileNoReaderOrWriter;
    }
    for (const SSection& section : kSections) {
        // The parameters may hand packed data to the host: only once the document is known
        // whole. A document read while it is parsed is most often parsed whole by then.
        if (section.read == &ReadParameters && !context.WaitForWholeDocument()) {
            return ywx::kFileNoReaderOrWriter;
        }
        // A refusal left standing would silently block every later section.
        CRefusalWatch watch(context);
        const int32_t result = section.read(context);
        if (!ywx::IsFileSuccess(result)) {
            return result;
        }
        watch.LeftOut(CXmlReadContext::kNoNode, QString::fromLatin1(section.part));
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
