/*
 * Describes two XML chart formats to the serializer registry and holds the factory for their
 * reader. CreateChartReader checks the requested id first and the peeked leading bytes second, and
 * makes a CReader when both fit. The .qv5 entry carries no factories, so the registry learns its
 * id and extension but gets no reader or writer from it.
 */
#include "storage/xml/CSerializerModule.h"

#include <QFileInfo>
#include <cstring>

#include "storage/FileReadBytes.h"
#include "storage/FormatIds.h"
#include "storage/ReadFilter.h"
#include "storage/xml/CReader.h"
#include "storage/xml/CWriter.h"
#include "storage/xml/ChartContent.h"

namespace QVML {

namespace {

constexpr char kAsciiStart[] = "<?xml";
constexpr int kAsciiStartSize = 5;
// The mark takes 2 bytes and the five characters 2 each, which makes the 12 bytes of
// kUtf16StartSize and of kHeaderSize; the three must change together.
constexpr uint8_t kUtf16LeStart[] = {0xFF, 0xFE, '<', 0, '?', 0, 'x', 0, 'm', 0, 'l', 0};
constexpr uint8_t kUtf16BeStart[] = {0xFE, 0xFF, 0, '<', 0, '?', 0, 'x', 0, 'm', 0, 'l'};
constexpr int kUtf16StartSize = 12;

bool IsOfferedId(int32_t requestedId)
{
    // The .qv5 id passes too, although its entry has no factory; the content check then decides.
    return requestedId == ywx::kFormatAny || requestedId == ywx::kFormatByExtension ||
           requestedId == CSerializerModule::kQvmlFormat ||
           requestedId == CSerializerModule::kQv5Format;
}

// The folder of the file behind the filter, when it is a file.
QString SourceFolder(ywx::XReadFilter& filter)
{
    // A filter of another class, a source that is not a file and a file without a path all give an
    // empty folder.
    auto* readFilter = dynamic_cast<ywx::CReadFilter*>(&filter);
    auto* file = readFilter ? dynamic_cast<ywx::CFileReadBytes*>(readFilter->Source()) : nullptr;
    return file && !file->Path().isEmpty() ? QFileInfo(file->Path()).absolutePath() : QString();
}

}  // namespace

CSerializerModule::CSerializerModule()
{
    m_entries[0] = ywx::SSerializerEntry{kQv5Format, ".qv5", kHeaderSize, nullptr, nullptr};
    m_entries[1] = ywx::SSerializerEntry{kQvmlFormat, ".qvml", kHeaderSize, &CreateChartReader,
                                         &QV4::CreateChartWriter};
}

CSerializerModule::~CSerializerModule()
{
    for (ywx::SSerializerEntry& entry : m_entries) {
        entry = ywx::SSerializerEntry{};
    }
}

bool LooksLikeXmlChart(const uint8_t* bytes, int count)
{
    if (!bytes) {
        return false;
    }
    // The count is tested before each comparison, so a short source is not read past its end. With
    // 5 to 11 bytes just the ASCII form can match.
    if (count >= kAsciiStartSize && std::memcmp(bytes, kAsciiStart, kAsciiStartSize) == 0) {
        return true;
    }
    return count >= kUtf16StartSize && (std::memcmp(bytes, kUtf16LeStart, kUtf16StartSize) == 0 ||
                                        std::memcmp(bytes, kUtf16BeStart, kUtf16StartSize) == 0);
}

bool CreateChartReader(ywx::XReadFilter& filter, ywx::XPtr<ywx::XDataReader>& out,
                       int32_t requestedId, ywx::XSerializer& /*registry*/)
{
    // Emptied first, so that a refusal leaves no earlier reader in out.
    out.ResetObjectPtr();
    if (!IsOfferedId(requestedId)) {
        return false;
    }
    const uint8_t* bytes = nullptr;
    const int count = filter.Peek(&bytes);
    if (!LooksLikeXmlChart(bytes, count)) {
        return false;
    }
    out = ywx::XPtr<ywx::XDataReader>(new CReader(filter, SourceFolder(filter)));
    return true;
}

std::unique_ptr<ywx::XSerializerModule> CreateXmlModule()
{
    // A chart read needs its content sections as well as the frame the module offers.
    InstallChartContentReader();
    return std::make_unique<CSerializerModule>();
}

}  // namespace QVML
