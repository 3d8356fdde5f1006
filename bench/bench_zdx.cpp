/*
 * Measures how long .zdx documents take to save and open in memory, and the memory each adds at
 * its peak. Chart text is generated once per size and shape, loaded into a project through the
 * chart reader, and the project is then saved into a byte sink; the read cases first make such a
 * file and open it from a byte source. A last case writes one box to a stream and reads it back
 * into the same box, with a time for each half. A failed step ends the case through SkipWithError,
 * so it reports an error instead of a figure.
 */
#include <benchmark/benchmark.h>

#include <QString>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "../tests/storage/xml/ContentChartBuilder.h"
#include "BenchMemory.h"
#include "BenchProject.h"
#include "BenchScales.h"
#include "ChartXmlGenerator.h"
#include "core/CProject.h"
#include "entities/XChSubChart.h"
#include "model/XChPosition.h"
#include "platform/io/MemoryByteStream.h"
#include "storage/CSerializer.h"
#include "storage/FileResult.h"
#include "storage/ReadFilter.h"
#include "storage/XReadBytes.h"
#include "storage/XSaveBytes.h"
#include "storage/copy/ObjectSerializers.h"
#include "storage/xml/CReader.h"
#include "storage/xml/CSerializerModule.h"
#include "storage/zdx/CLoadStorage.h"

namespace {

using Bytes = std::vector<uint8_t>;
// The write and the read cases both save with this value, so the file that is opened has the same
// form as the one whose save is measured.
constexpr int32_t kZdxNewest = 31;

// Reads from a borrowed buffer without copying it, so the buffer must outlive the source. m_at
// never passes m_size, which keeps the subtraction in Read from wrapping round.
class CBytesSource final : public ywx::XReadBytes {
public:
    CBytesSource(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    int Read(int size, void* buffer) override
    {
        // A negative size counts as 0 and a request past the end is cut short: with 10 bytes and
        // m_at at 8, a Read of 4 copies 2 and returns 2, and the next returns 0.
        const size_t count = std::min(static_cast<size_t>(std::max(size, 0)), m_size - m_at);
        std::memcpy(buffer, m_data + m_at, count);
        m_at += count;
        return static_cast<int>(count);
    }
    bool Close(int) override { return true; }
    bool Rewind() override
    {
        m_at = 0;
        return true;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// Appends each block in the order written, so no disk time enters the save. The growth of m_bytes
// does count in the measured peak. m_bytes is public so that ReadZdx can move the finished file
// out.
class CBytesSink final : public ywx::XSaveBytes {
public:
    bool Write(int size, const void* data) override
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        m_bytes.insert(m_bytes.end(), bytes, bytes + size);
        return true;
    }
    bool Close(int) override { return true; }
    Bytes m_bytes;
};

const QString& Extension()
{
    // Static because the callers pass its address on; the pointer stays valid for the whole run.
    static const QString extension = QStringLiteral("zdx");
    return extension;
}

// Reads a chart document into the project as an open does.
bool LoadChart(ywx::CProject& project, const std::string& text)
{
    // The callback captures nothing, so the text goes in and the result comes out through this
    // struct. The result stays -1 when the callback returns before Read.
    struct SLoad {
        const std::string* text;
        int32_t result = -1;
    } load{&text};
    project.LoadFrom(
        [](ywx::XObj* target, void* context) {
            auto* load = static_cast<SLoad*>(context);
            ywx::CProject* typed = ZD5::LoadTarget(target);
            // Declared ahead of the filter, which is given its address, so that it is destroyed
            // after the filter.
            CBytesSource source(reinterpret_cast<const uint8_t*>(load->text->data()),
                                load->text->size());
            ywx::XPtr<ywx::CReadFilter> filter(
                new ywx::CReadFilter(&source, QVML::CSerializerModule::kHeaderSize));
            ywx::XPtr<ywx::XDataReader> reader;
            ywx::CSerializer registry;
            if (!typed || !QVML::CreateChartReader(*filter, reader, 4, registry)) {
                return false;
            }
            load->result = reader->Read(*typed);
            return ywx::IsFileSuccess(load->result);
        },
        &load);
    return ywx::IsFileSuccess(load.result);
}

enum class EShape { kGenerated, kChain };

// Each text is made on the first request for its size and shape and then kept, so the write and
// read cases of one size share it. Adding to a std::map does not move its other entries, so
// references handed out earlier stay good.
const std::string& ChartText(int persons, EShape shape)
{
    static std::map<std::pair<int, EShape>, std::string> texts;
    auto it = texts.find({persons, shape});
    if (it == texts.end()) {
        std::string text = shape == EShape::kChain
                               ? qvtest::CContentChartBuilder::DeepChain(persons)
                               : qvbench::CChartXmlGenerator(42).Generate(persons);
        it = texts.emplace(std::make_pair(persons, shape), std::move(text)).first;
    }
    return it->second;
}

// Saving a generated project (or a chain as deep as it is long) as .zdx: one marking and one
// writing pass, compression once. peak_MB is the memory the save adds at its peak.
void WriteZdx(benchmark::State& state, EShape shape)
{
    qvbench::CBenchProjects projects;
    ywx::XPtr<ywx::CProject> project = projects.Make();
    if (!LoadChart(*project, ChartText(static_cast<int>(state.range(0)), shape))) {
        state.SkipWithError("the chart did not load");
        return;
    }
    double peak = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        // A new sink in each iteration keeps file_KB the size of one save and not the sum of
        // several.
        CBytesSink sink;
        // Loading the chart may already have pushed the peak higher than the save will, so it is
        // reset before the starting level is taken.
        qvbench::ResetPeak();
        const long before = qvbench::StatusBytes("VmRSS:");
        const int32_t result = project->SaveToSink(sink, kZdxNewest, 0, &Extension());
        peak = qvbench::PeakMegabytesSince(before);
        if (result != ywx::kFileOk) {
            state.SkipWithError("the save failed");
            break;
        }
        bytes = sink.m_bytes.size();
    }
    state.counters["peak_MB"] = peak;
    state.counters["file_KB"] = static_cast<double>(bytes) / 1024.0;
    state.SetComplexityN(state.range(0));
}

// Opening the .zdx file of the same project: expansion, the record walk and find-or-create.
void ReadZdx(benchmark::State& state, EShape shape)
{
    qvbench::CBenchProjects projects;
    Bytes file;
    {
        // The block releases the source project and the sink before the measured loop; only the
        // file's bytes are carried over.
        ywx::XPtr<ywx::CProject> source = projects.Make();
        CBytesSink sink;
        // The save runs only if the chart loaded, since || stops at the first failure.
        if (!LoadChart(*source, ChartText(static_cast<int>(state.range(0)), shape)) ||
            source->SaveToSink(sink, kZdxNewest, 0, &Extension()) != ywx::kFileOk) {
            state.SkipWithError("no file to read");
            return;
        }
        file = std::move(sink.m_bytes);
    }
    double peak = 0;
    for (auto _ : state) {
        ywx::XPtr<ywx::CProject> project = projects.Make();
        CBytesSource source(file.data(), file.size());
        qvbench::ResetPeak();
        const long before = qvbench::StatusBytes("VmRSS:");
        const int32_t result = project->Load(source, -1, &Extension());
        peak = qvbench::PeakMegabytesSince(before);
        if (result != ywx::kFileOk) {
            state.SkipWithError("the read failed");
            break;
        }
        state.PauseTiming();
        // The project is released while the timer is paused, so that taking down a large project
        // does not count as reading time.
        project = {};
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peak;
    state.SetComplexityN(state.range(0));
}

}  // namespace

static void BM_ZdxWrite(benchmark::State& state)
{
    WriteZdx(state, EShape::kGenerated);
}
// With one iteration per size, peak_MB belongs to that single save; WriteZdx overwrites the figure
// in each pass and does not keep the largest.
BENCHMARK(BM_ZdxWrite)->Apply(qvbench::ChartScales)->Iterations(1);

static void BM_ZdxRead(benchmark::State& state)
{
    ReadZdx(state, EShape::kGenerated);
}
BENCHMARK(BM_ZdxRead)->Apply(qvbench::ChartScales)->Iterations(1);

static void BM_ZdxWriteChain(benchmark::State& state)
{
    WriteZdx(state, EShape::kChain);
}
// In a chain the count is also the depth, so any step that recursed once per level would nest
// 100000 calls here.
BENCHMARK(BM_ZdxWriteChain)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

static void BM_ZdxReadChain(benchmark::State& state)
{
    ReadZdx(state, EShape::kChain);
}
BENCHMARK(BM_ZdxReadChain)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

// WriteObject and ReadObject of one box with that many reports, as the undo records do.
static void BM_ZdxObjectWriteRead(benchmark::State& state)
{
    const int children = static_cast<int>(state.range(0));
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<qvml:chart xmlns:qvml=\"urn:yarrowmede:qvml\"><qvml:hierarchy><qvml:company>"
        "<qvml:position id=\"root\">";
    // The boxes all sit directly under root with ids of their own: 10000 children run from p0 to
    // p9999.
    for (int i = 0; i < children; ++i) {
        text += "<qvml:position id=\"p" + std::to_string(i) + "\"/>";
    }
    text += "</qvml:position></qvml:company></qvml:hierarchy></qvml:chart>\n";
    qvbench::CBenchProjects projects;
    ywx::XPtr<ywx::CProject> project = projects.Make();
    ywx::XPtr<ywx::XChSubChart> subChart;
    if (!LoadChart(*project, text) || !project->GetMainSubChart(&subChart) || !subChart) {
        state.SkipWithError("the chart did not load");
        return;
    }
    ywx::XChPosition* position = subChart->GetRootPosition();
    ywx::CDataUnknown* box = position ? position->AsDataObject() : nullptr;
    ywx::XPtr<ywx::XObj> made;
    project->MakeStreamWriterSerializer(made);
    // The next call puts the reader into made, so the writer needs an owner of its own; the raw
    // writer pointer below is used until the function ends.
    ywx::XPtr<ywx::XObj> writerObject = made;
    project->MakeStreamReaderSerializer(made);
    auto* writer = dynamic_cast<ywx::XObjectWriter*>(writerObject.Get());
    auto* reader = dynamic_cast<ywx::XObjectReader*>(made.Get());
    if (!box || !writer || !reader) {
        state.SkipWithError("no box or no serializers");
        return;
    }
    double writeMs = 0;
    double readMs = 0;
    double peak = 0;
    for (auto _ : state) {
        qvbench::ResetPeak();
        const long before = qvbench::StatusBytes("VmRSS:");
        qvplatform::CMemoryByteStream buffer;
        // The benchmark's own time covers both halves and the memory queries, so the two counters
        // take their times from these clock readings.
        auto t0 = std::chrono::steady_clock::now();
        const int32_t written = writer->WriteObject(box, buffer);
        auto t1 = std::chrono::steady_clock::now();
        // A reference into the buffer's storage, so buffer has to live until ReadObject has
        // returned.
        const Bytes& bytes = buffer.Bytes();
        const int32_t read =
            reader->ReadObject(box, bytes.data(), static_cast<int32_t>(bytes.size()));
        auto t2 = std::chrono::steady_clock::now();
        peak = qvbench::PeakMegabytesSince(before);
        // Both results are tested after the last clock reading, which keeps the tests out of the
        // times. A failed write is therefore still followed by a read before the case ends.
        if (written != ywx::kFileOk || read != ywx::kFileOk) {
            state.SkipWithError("the box did not write and read");
            break;
        }
        writeMs = std::chrono::duration<double, std::milli>(t1 - t0).count();
        readMs = std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    state.counters["write_ms"] = writeMs;
    state.counters["read_ms"] = readMs;
    state.counters["peak_MB"] = peak;
}
BENCHMARK(BM_ZdxObjectWriteRead)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);
