#include "storage/FileResult.h"
#include "storage/xml/CFld.h"
#include "storage/xml/ChartContent.h"

namespace QV4 {

void CFld::ReadInfo(QVML::CXmlReadContext& /*context*/) {}

}  // namespace QV4

namespace QVML {

int32_t ReadFieldDefs(CXmlReadContext& /*context*/)
{
    return ywx::kFileNoReaderOrWriter;
}

}  // namespace QVML
