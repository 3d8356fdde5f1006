// Fuzzes the front of the .qvml read: recognition, the streaming validating parse into the
// compact tree, and every style list with its references, filters and value forms.
#include <QByteArray>
#include <cstddef>
#include <cstdint>

#include "storage/xml/CSerializerModule.h"
#include "storage/xml/CXmlReadContext.h"
#include "storage/xml/CXmlTree.h"
#include "storage/xml/ChartXmlParse.h"

namespace {
constexpr size_t kMaxInput = 1 << 22;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxInput) {
        return 0;
    }
    QVML::LooksLikeXmlChart(data, static_cast<int>(size));
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QVML::CXmlTree tree;
    if (QVML::ParseChartXml(bytes, &tree).outcome != QVML::EParseOutcome::kChart) {
        return 0;
    }
    QVML::CXmlReadContext context(tree, nullptr, nullptr);
    context.ReadStyleLists();
    return 0;
}
