#include "storage/FileResult.h"
#include "storage/xml/ChartContent.h"

namespace QVML {

// Not read yet: a chart with auxiliary lines cannot be read whole, so the read fails.
int32_t ReadAuxLines(CXmlReadContext& /*context*/)
{
    return ywx::kFileNoReaderOrWriter;
}

}  // namespace QVML
