#include "storage/FileResult.h"
#include "storage/xml/ChartContent.h"

namespace QVML {

// Not read yet: a chart with people cannot be read whole, so the read fails.
int32_t ReadPeople(CXmlReadContext& /*context*/)
{
    return ywx::kFileNoReaderOrWriter;
}

}  // namespace QVML
