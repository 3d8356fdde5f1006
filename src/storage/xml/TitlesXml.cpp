#include "storage/FileResult.h"
#include "storage/xml/ChartContent.h"

namespace QVML {

int32_t ReadTitles(CXmlReadContext& /*context*/)
{
    return ywx::kFileNoReaderOrWriter;
}

}  // namespace QVML
