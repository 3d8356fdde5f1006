/*
 * Times three storage paths on data built in memory: packing and unpacking through the gzip
 * filter, encoding and decoding with a key, and walking a record stream. Both filter benchmarks
 * run encode and then decode on one stream object, so the second call takes what the first left
 * there. The record walk reports to a visitor that only adds up lengths, which keeps the callbacks
 * cheap beside the walk itself.
 */
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "platform/io/MemoryByteStream.h"
#include "storage/filters/StreamFilters.h"
#include "storage/qvx/FrameReader.h"

namespace {
// An object stream of a large chart: repetitive text with some noise.
std::vector<uint8_t> ObjectStreamLike(size_t size)
{
    // The fixed seed gives the same bytes in every run, so timings can be compared.
    std::mt19937 rng(1);
    std::vector<uint8_t> out(size);
    for (size_t i = 0; i < size; ++i) {
        // Of every 64 bytes, 48 are text and 16 are noise: i = 47 takes character 16 of the 31, i
        // = 48 draws from rng.
        out[i] =
            static_cast<uint8_t>(i % 64 < 48 ? "Person name, title, department "[i % 31] : rng());
    }
    return out;
}

class CCountingVisitor : public QVX::XFrameVisitor {
public:
    int OnGroupOpen(uint16_t, size_t) override { return 0; }
    int OnGroupClose(uint16_t, size_t) override { return 0; }
    int OnRecord(uint16_t, const uint8_t*, size_t length, const std::vector<uint16_t>&) override
    {
        bytes += length;
        return 0;
    }
    size_t bytes = 0;
};
}  // namespace

// The embedded object stream of a 100,000-person chart is tens of megabytes before compression.
static void BM_GzipRoundTrip(benchmark::State& state)
{
    const std::vector<uint8_t> data = ObjectStreamLike(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        qvplatform::CMemoryByteStream s(data);
        ywx::GzipStream(s, ywx::kFilterEncode);
        ywx::GzipStream(s, ywx::kFilterDecode);
        benchmark::DoNotOptimize(s.Bytes().data());
    }
    // The plain size counts once per pass, though each pass both encodes and decodes it.
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GzipRoundTrip)->Arg(1 << 20)->Arg(32 << 20)->Unit(benchmark::kMillisecond);

static void BM_CryptRoundTrip(benchmark::State& state)
{
    const std::vector<uint8_t> data = ObjectStreamLike(static_cast<size_t>(state.range(0)));
    const uint8_t key[] = {'k', 'e', 'y'};
    for (auto _ : state) {
        qvplatform::CMemoryByteStream s(data);
        ywx::CryptStream(s, ywx::kFilterEncode, key, 3);
        ywx::CryptStream(s, ywx::kFilterDecode, key, 3);
        benchmark::DoNotOptimize(s.Bytes().data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CryptRoundTrip)->Arg(1 << 20)->Arg(32 << 20)->Unit(benchmark::kMillisecond);

static void BM_WalkRecords(benchmark::State& state)
{
    // Many small records, as the older record set writes them.
    std::vector<uint8_t> file = {'U', 'O', 'C', 'F', 0x01, 0x40};
    // Each record adds 12 bytes, so 1,024 of them make a file of 6 + 12,288 + 2 = 12,296 bytes.
    for (int64_t i = 0; i < state.range(0); ++i) {
        const uint8_t rec[] = {0x10, 0x01, 8, 0, 1, 2, 3, 4, 5, 6, 7, 8};
        file.insert(file.end(), std::begin(rec), std::end(rec));
    }
    file.insert(file.end(), {0x01, 0x60});
    for (auto _ : state) {
        CCountingVisitor v;
        QVX::WalkRecordStream(file.data(), file.size(), v);
        benchmark::DoNotOptimize(v.bytes);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_WalkRecords)->Range(1 << 10, 1 << 20)->Complexity();
