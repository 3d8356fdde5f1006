#include "storage/FileResult.h"
#include "storage/xml/ChartContent.h"

namespace QVML {

// Not read yet: a chart with hierarchy cannot be read whole, so the read fails.
int32_t ReadHierarchyParse(CXmlReadContext& /*context*/)
{
    return ywx::kFileNoReaderOrWriter;
}

int32_t ReadHierarchyBuild(CXmlReadContext& /*context*/)
{
    return ywx::kFileNoReaderOrWriter;
}

}  // namespace QVML
