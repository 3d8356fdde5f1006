#include "storage/FileResult.h"
#include "storage/xml/ChartContent.h"

namespace QVML {

int32_t ReadParameters(CXmlReadContext& /*context*/)
{
    return ywx::kFileNoReaderOrWriter;
}

}  // namespace QVML
