#include "storage/FileResult.h"
#include "storage/xml/CLbl.h"
#include "storage/xml/ChartContent.h"

namespace QV4 {

void CLbl::ReadInfo(QVML::CXmlReadContext& /*context*/) {}

}  // namespace QV4

namespace QVML {

int32_t ReadLayouts(CXmlReadContext& /*context*/)
{
    return ywx::kFileNoReaderOrWriter;
}

}  // namespace QVML
