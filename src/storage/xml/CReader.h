#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "core/XObj.h"
#include "storage/XSerializerRegistry.h"
#include "storage/xml/CXmlReadContext.h"

namespace ywx {
class XBacking;
class XReadFilter;
}  // namespace ywx

namespace QVML {

struct SParseResult;

// Reads the content sections of a chart (people, hierarchy, free objects, lines, parameters)
// once the style lists are read; answers a file result code.
using ChartContentReader = int32_t (*)(CXmlReadContext& context);
// Installs the content reader; answers the one installed before. Without one a chart cannot
// be read whole, and the read answers 106.
ChartContentReader SetChartContentReader(ChartContentReader reader);
// Lets the box designs take effect on the read project; failures there do not fail the read.
using ChartDesignSelector = void (*)(ywx::CProject& project);
ChartDesignSelector SetChartDesignSelector(ChartDesignSelector selector);

// The reader of one .qvml file. It copies the source when made and then serves one Read or
// one GetFileInfo; a second call answers the result of the first. The read runs on the
// calling thread, which it asks between values whether to stop. A large document is parsed on
// a thread of its own meanwhile, and the calling thread reads each part once it is parsed; a
// document found broken past what was read gives the same result as when it is parsed first,
// and leaves nothing read in the project.
class CReader final : public ywx::XDataReader, public ywx::CObj, public XReadMonitor {
public:
    // Larger sources are not read.
    static constexpr int64_t kMaxSourceSize = int64_t{1} << 30;
    // Messages of this kind (masked with kMessageKindMask) are shown after the read.
    static constexpr int32_t kMessageKindMask = 0xFF0;
    static constexpr int32_t kMessageKindShown = 16;
    // What GetFileInfo reports of a chart document.
    static constexpr int32_t kFileInfoFormat = 4;
    static constexpr uint32_t kFileInfoVersion = 0x100F2;
    // Smaller sources are parsed before they are read, on the calling thread: a second thread
    // gains them little, and the source it frees as it parses lies in the heap unused until
    // the chart grows into it, where a parse on the calling thread builds the tree there.
    static constexpr int64_t kParseWorkerMinSize = int64_t{64} << 20;

    // When a read parses on a thread of its own.
    enum class EParseWorker { kBySize, kAlways, kNever };
    // For all reads from now on; answers the setting before.
    static EParseWorker SetParseWorker(EParseWorker use);

    // A read that parses on a thread of its own also parses the part of the document after its
    // people (its titles, layouts and styles) on a third thread (see CChartTail) when that
    // part is at least this large: the read, which starts with the styles, then starts at once
    // rather than once the people are parsed. Smaller parts are parsed soon enough anyway.
    static constexpr int64_t kTailParseMinSize = int64_t{4} << 20;
    // When that part is parsed apart: kBySize as above, kAlways whatever its size.
    enum class ETailParse { kBySize, kAlways, kNever };
    static ETailParse SetTailParse(ETailParse use);

    // A source of at least this many bytes that can be read at any place (a plain file) is
    // copied by several threads at once, each taking runs of pieces: one thread copies a large
    // file from the system's cache at a small part of the speed several reach.
    static constexpr int64_t kReadApartMinSize = int64_t{16} << 20;
    // When a source is copied so: kBySize as above, kAlways whatever its size.
    enum class EReadApart { kBySize, kAlways, kNever };
    static EReadApart SetReadApart(EReadApart use);

    // baseFolder: the chart's own folder, for pictures it names by relative paths.
    CReader(ywx::XReadFilter& source, const QString& baseFolder);

    int32_t Read(ywx::CProject& project) override;
    int32_t GetFileInfo(ywx::CChartFileInfo& info) override;

    // XReadMonitor
    bool StopRequested() override;
    void AddMessage(int32_t kind, const QString& text, uint32_t line) override;

    // Each distinct (kind, text) pair with the first line it was given for.
    const std::map<std::pair<int32_t, QString>, uint32_t>& Messages() const { return m_messages; }

private:
    int32_t ReadParsed(ywx::CProject& project);
    int32_t ReadWhileParsing(ywx::CProject& project);
    // Reads the content of the tree into the project once the document element may be read.
    // reread: the read relied on what the document turned out not to be, and is to be made
    // again (see CXmlReadContext::SpeculationFailed).
    int32_t ReadTree(CXmlTree& tree, ywx::CProject& project, bool& reread);
    // The result of a document that did not parse as a chart, told to the user as today.
    int32_t ParseFailure(const SParseResult& parsed);
    void ShowMessages(int32_t result);
    void ReleaseSource();
    // Copies the whole of a source that tells its size into m_source on several threads,
    // leaving the last piece, when not whole, in last (filled bytes of it). False, with
    // nothing copied or consumed, when the source cannot be so copied or changed meanwhile.
    bool ReadApart(ywx::XReadFilter& source, QByteArray& last, int& filled);

    // The file's bytes in the pieces they were read in: one growing copy would copy them
    // again at every growth.
    std::vector<QByteArray> m_source;
    int64_t m_sourceSize = 0;
    QString m_baseFolder;
    bool m_sourceFailed = false;
    bool m_used = false;
    int32_t m_result = 0;
    ywx::XBacking* m_backing = nullptr;
    std::map<std::pair<int32_t, QString>, uint32_t> m_messages;
};

}  // namespace QVML
