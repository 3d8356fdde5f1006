#include "storage/xml/CReader.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <span>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "core/CProject.h"
#include "core/XProjectHost.h"
#include "platform/ClaimedRuns.h"
#include "storage/ChartFileInfo.h"
#include "storage/FileResult.h"
#include "storage/XReadFilter.h"
#include "storage/xml/ChartXmlParse.h"
#include "util/XLocaleInfo.h"

namespace QVML {

namespace {

// What a not-chart document gives: well-formed, but not of the chart schema.
constexpr int32_t kResultNotChart = 154;
constexpr int kCopyStep = 65536;
constexpr char kProducer[] = "Quorvin 4SE(or previous)";

ChartContentReader& ContentReaderSlot()
{
    static ChartContentReader reader = nullptr;
    return reader;
}

ChartDesignSelector& DesignSelectorSlot()
{
    static ChartDesignSelector selector = nullptr;
    return selector;
}

std::atomic<CReader::EParseWorker>& ParseWorkerSetting()
{
    static std::atomic<CReader::EParseWorker> setting{CReader::EParseWorker::kBySize};
    return setting;
}

std::atomic<CReader::ETailParse>& TailParseSetting()
{
    static std::atomic<CReader::ETailParse> setting{CReader::ETailParse::kBySize};
    return setting;
}

std::atomic<CReader::EReadApart>& ReadApartSetting()
{
    static std::atomic<CReader::EReadApart> setting{CReader::EReadApart::kBySize};
    return setting;
}

// Threads at most that copy a source apart, and the pieces each takes at a time.
constexpr unsigned kMostReadThreads = 4;
constexpr size_t kPiecesPerTake = 16;

// How often a wait for the parse asks whether the user wants to stop.
constexpr std::chrono::milliseconds kStopPoll{20};

// Parses the document into a streamed tree on a thread of its own, emptying the pieces as the
// parser takes them in; with minTailBytes, also the part after the people on another (see
// CChartTail). The threads end before this does: told to stop if they still run.
class CParseWorker {
public:
    static constexpr size_t kNoTail = SIZE_MAX;

    CParseWorker(std::span<QByteArray> pieces, CXmlTree& tree, size_t minTailBytes) : m_tree(tree)
    {
        size_t total = 0;
        for (const QByteArray& piece : pieces) {
            total += static_cast<size_t>(piece.size());
        }
        if (minTailBytes != kNoTail && m_tree.PlanTail(total)) {
            m_tail = std::make_unique<CChartTail>(pieces, minTailBytes);
            try {
                m_tailThread = std::thread([this] {
                    m_tail->Parse(m_tree, [this] {
                        return m_stop.load(std::memory_order_relaxed) ||
                               m_tailStop.load(std::memory_order_relaxed);
                    });
                });
            } catch (const std::system_error&) {
                // The whole parse builds the document alone.
                m_tail.reset();
                m_tree.EndTail(false);
            }
        }
        try {
            m_thread = std::thread([this, pieces] { Parse(pieces); });
        } catch (const std::system_error&) {
            // No thread to be had: the parse runs here, before the read.
            Parse(pieces);
        }
    }
    ~CParseWorker() { Stop(); }
    CParseWorker(const CParseWorker&) = delete;
    CParseWorker& operator=(const CParseWorker&) = delete;

    // Waits for the parse to end, asking between waits whether to stop it; its result, or what
    // it threw, as a parse on the calling thread would have given it.
    SParseResult Finish(const std::function<bool()>& stopRequested)
    {
        while (!m_tree.WaitForEnd(kStopPoll)) {
            if (stopRequested()) {
                m_stop.store(true, std::memory_order_relaxed);
            }
        }
        if (m_thread.joinable()) {
            m_thread.join();
        }
        if (m_tailThread.joinable()) {
            m_tailThread.join();
        }
        if (m_failure) {
            std::rethrow_exception(std::exchange(m_failure, nullptr));
        }
        return m_result;
    }
    void Stop()
    {
        m_stop.store(true, std::memory_order_relaxed);
        if (m_thread.joinable()) {
            m_thread.join();
        }
        if (m_tailThread.joinable()) {
            m_tailThread.join();
        }
    }

private:
    void Parse(std::span<QByteArray> pieces)
    {
        try {
            m_result = ParseChartXmlReleasing(
                pieces, &m_tree, [this] { return m_stop.load(std::memory_order_relaxed); },
                m_tail.get());
        } catch (...) {
            m_failure = std::current_exception();
        }
        // The tail ends first, so that all of it is set once a reader learns the parse ended.
        if (m_tail) {
            m_tailStop.store(true, std::memory_order_relaxed);
            m_tree.WaitForTail();
        }
        m_tree.EndStreaming(!m_failure && m_result.outcome == EParseOutcome::kChart);
    }

    CXmlTree& m_tree;
    std::atomic<bool> m_stop{false};
    // The whole parse has ended: a tail still parsed is of no use.
    std::atomic<bool> m_tailStop{false};
    std::unique_ptr<CChartTail> m_tail;
    std::thread m_tailThread;
    SParseResult m_result;
    std::exception_ptr m_failure;
    std::thread m_thread;
};

}  // namespace

CReader::EParseWorker CReader::SetParseWorker(EParseWorker use)
{
    return ParseWorkerSetting().exchange(use);
}

CReader::ETailParse CReader::SetTailParse(ETailParse use)
{
    return TailParseSetting().exchange(use);
}

CReader::EReadApart CReader::SetReadApart(EReadApart use)
{
    return ReadApartSetting().exchange(use);
}

ChartContentReader SetChartContentReader(ChartContentReader reader)
{
    return std::exchange(ContentReaderSlot(), reader);
}

ChartDesignSelector SetChartDesignSelector(ChartDesignSelector selector)
{
    return std::exchange(DesignSelectorSlot(), selector);
}

CReader::CReader(ywx::XReadFilter& source, const QString& baseFolder) : m_baseFolder(baseFolder)
{
    // The whole source is kept, within the cap, so that the reader does not depend on the
    // source after it was made. Each piece is filled before the next one starts, however the
    // source splits its reads.
    QByteArray piece(kCopyStep, Qt::Uninitialized);
    int filled = 0;
    if (!ReadApart(source, piece, filled) && m_sourceFailed) {
        return;
    }
    // What is left (all of a source not copied apart) is read in order.
    for (;;) {
        const int got = source.Read(piece.data() + filled, kCopyStep - filled);
        if (got <= 0) {
            break;
        }
        // A source that answers more than it was asked for is broken: nothing it gave is kept.
        if (got > kCopyStep - filled || m_sourceSize + got > kMaxSourceSize) {
            m_sourceFailed = true;
            ReleaseSource();
            return;
        }
        m_sourceSize += got;
        filled += got;
        if (filled == kCopyStep) {
            m_source.push_back(std::move(piece));
            piece = QByteArray(kCopyStep, Qt::Uninitialized);
            filled = 0;
        }
    }
    if (filled > 0) {
        piece.truncate(filled);
        m_source.push_back(std::move(piece));
    }
}

bool CReader::ReadApart(ywx::XReadFilter& source, QByteArray& last, int& filled)
{
    const EReadApart use = ReadApartSetting().load();
    const int64_t left = use == EReadApart::kNever ? -1 : source.BytesLeft();
    if (left <= 0 || (use == EReadApart::kBySize && left < kReadApartMinSize)) {
        return false;
    }
    if (left > kMaxSourceSize) {
        m_sourceFailed = true;
        return false;
    }
    const auto count = static_cast<size_t>((left + kCopyStep - 1) / kCopyStep);
    std::vector<QByteArray> pieces;
    std::vector<char*> room;
    try {
        pieces.reserve(count);
        room.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            const int64_t size = std::min<int64_t>(kCopyStep, left - int64_t(i) * kCopyStep);
            pieces.emplace_back(static_cast<qsizetype>(size), Qt::Uninitialized);
            room.push_back(pieces.back().data());
        }
    } catch (const std::bad_alloc&) {
        // Read in order, a piece at a time, as far as memory goes.
        return false;
    }
    std::atomic<bool> changed{false};
    const auto copy = [&](size_t first, size_t end) noexcept {
        for (size_t i = first; i < end && !changed.load(std::memory_order_relaxed); ++i) {
            const int64_t size = pieces[i].size();
            if (source.CopyAhead(int64_t(i) * kCopyStep, room[i], size) != size) {
                // The source is not what it said it was: shorter, or unreadable there.
                changed.store(true, std::memory_order_relaxed);
            }
        }
    };
    qvplatform::RunClaimedRuns(count, kPiecesPerTake,
                               std::min(std::thread::hardware_concurrency(), kMostReadThreads),
                               copy);
    if (changed.load() || !source.Skip(left)) {
        return false;
    }
    m_sourceSize = left;
    // The last piece, when not whole, takes any bytes the source gained meanwhile.
    if (pieces.back().size() < kCopyStep) {
        filled = static_cast<int>(pieces.back().size());
        std::memcpy(last.data(), pieces.back().constData(), static_cast<size_t>(filled));
        pieces.pop_back();
    }
    m_source = std::move(pieces);
    return true;
}

void CReader::ReleaseSource()
{
    m_source.clear();
    m_source.shrink_to_fit();
    m_sourceSize = 0;
}

bool CReader::StopRequested()
{
    return m_backing && m_backing->StopRequested();
}

void CReader::AddMessage(int32_t kind, const QString& text, uint32_t line)
{
    m_messages.try_emplace(std::make_pair(kind, text), line);
}

void CReader::ShowMessages(int32_t result)
{
    if (!m_backing) {
        return;
    }
    for (const auto& [message, line] : m_messages) {
        if ((message.first & kMessageKindMask) == kMessageKindShown) {
            m_backing->ShowReadMessage(result, static_cast<int32_t>(line), message.second);
        }
    }
}

int32_t CReader::Read(ywx::CProject& project)
{
    if (m_used) {
        return m_result;
    }
    m_used = true;
    m_backing = project.GetBacking();
    try {
        m_result = ReadParsed(project);
    } catch (const CReadCancelled&) {
        m_result = ywx::kFileStopped;
    } catch (...) {
        // Memory exhaustion or any other failure while reading: the file is not read.
        m_result = ywx::kFileNoReaderOrWriter;
    }
    ShowMessages(m_result);
    m_backing = nullptr;
    return m_result;
}

int32_t CReader::ReadParsed(ywx::CProject& project)
{
    if (m_sourceFailed || m_sourceSize == 0) {
        return ywx::kFileNoData;
    }
    const EParseWorker worker = ParseWorkerSetting().load();
    if (worker == EParseWorker::kAlways ||
        (worker == EParseWorker::kBySize && m_sourceSize >= kParseWorkerMinSize)) {
        return ReadWhileParsing(project);
    }
    CXmlTree tree;
    // The bytes go as the parser takes them in: the tree holds everything that is read.
    const SParseResult parsed =
        ParseChartXmlReleasing(m_source, &tree, [this] { return StopRequested(); });
    ReleaseSource();
    if (parsed.outcome != EParseOutcome::kChart) {
        return ParseFailure(parsed);
    }
    if (StopRequested()) {
        return ywx::kFileStopped;
    }
    bool reread = false;
    return ReadTree(tree, project, reread);
}

int32_t CReader::ReadWhileParsing(ywx::CProject& project)
{
    CXmlTree tree;
    tree.BeginStreaming();
    const ETailParse tail = TailParseSetting().load();
    const size_t minTailBytes = tail == ETailParse::kAlways   ? 0
                                : tail == ETailParse::kBySize ? size_t{kTailParseMinSize}
                                                              : CParseWorker::kNoTail;
    // Declared after the tree: the threads that build it end before it goes.
    CParseWorker worker(m_source, tree, minTailBytes);
    const auto stopRequested = [this] { return StopRequested(); };
    if (!tree.WaitUntilReadable()) {
        // Nothing of the document may be read: the parse says why, as it would have at once.
        const SParseResult parsed = worker.Finish(stopRequested);
        ReleaseSource();
        return ParseFailure(parsed);
    }
    int32_t result = ywx::kFileNoReaderOrWriter;
    bool reread = false;
    std::exception_ptr failure;
    try {
        if (StopRequested()) {
            throw CReadCancelled{};
        }
        result = ReadTree(tree, project, reread);
    } catch (const CReadCancelled&) {
        // The worker is told to stop as it goes.
        throw;
    } catch (...) {
        // A document broken further on fails as such, whatever its reading came to.
        failure = std::current_exception();
    }
    const SParseResult parsed = worker.Finish(stopRequested);
    ReleaseSource();
    if (parsed.outcome != EParseOutcome::kChart) {
        // Broken past what was read: the read leaves the project as a parse that found the
        // damage first would have, and tells nothing of what it read.
        m_messages.clear();
        project.Clear();
        return ParseFailure(parsed);
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    if (reread) {
        // The document is whole now, and nothing of it was given back: read it as if parsed
        // first.
        m_messages.clear();
        project.Clear();
        result = ReadTree(tree, project, reread);
    }
    return result;
}

int32_t CReader::ParseFailure(const SParseResult& parsed)
{
    if (parsed.outcome == EParseOutcome::kStopped) {
        return ywx::kFileStopped;
    }
    const int32_t result =
        parsed.outcome == EParseOutcome::kNotChart ? kResultNotChart : ywx::kFileNoReaderOrWriter;
    if (m_backing) {
        m_backing->ShowReadMessage(result, parsed.line, parsed.message);
    }
    return result;
}

int32_t CReader::ReadTree(CXmlTree& tree, ywx::CProject& project, bool& reread)
{
    CXmlReadContext context(tree, &project, this);
    context.SetBaseFolder(m_baseFolder);
    context.SetReleasableTree(&tree);
    context.ReadStyleLists();
    // The file infos were read whole into their infos: their pictures' text is not looked at
    // again.
    context.ReleaseTexts("/qvml:chart/qvml:styles/qvml:files");
    const ChartContentReader content = ContentReaderSlot();
    // Without the content sections the chart would open empty: that is no success.
    const int32_t result = content ? content(context) : ywx::kFileNoReaderOrWriter;
    const bool whole = context.WaitForWholeDocument();
    reread = context.SpeculationFailed();
    if (ywx::IsFileSuccess(result) && whole) {
        if (const ChartDesignSelector selector = DesignSelectorSlot()) {
            try {
                selector(project);
            } catch (...) {
                // The designs are applied again whenever the chart changes.
            }
        }
    }
    return result;
}

int32_t CReader::GetFileInfo(ywx::CChartFileInfo& info)
{
    if (m_used) {
        return m_result;
    }
    m_used = true;
    if (m_sourceFailed || m_sourceSize == 0) {
        m_result = ywx::kFileNoData;
        return m_result;
    }
    try {
        const SParseResult parsed = ParseChartXml(m_source, nullptr);
        m_result = parsed.outcome == EParseOutcome::kChart      ? ywx::kFileOk
                   : parsed.outcome == EParseOutcome::kNotChart ? kResultNotChart
                                                                : ywx::kFileNoReaderOrWriter;
    } catch (...) {
        m_result = ywx::kFileNoReaderOrWriter;
    }
    ReleaseSource();
    if (m_result != ywx::kFileOk) {
        return m_result;
    }
    info.kind = kFileInfoFormat;
    info.version = kFileInfoVersion;
    info.hierarchyId = -1;
    info.hierarchyTypeCode = -1;
    info.sixthWord = -1;
    info.thumbnail.Clear();
    info.producerName = QString::fromLatin1(kProducer);
    return m_result;
}

}  // namespace QVML
