// Writes charts of the .qvml generator into a folder, as further seeds for fuzzing the chart
// reader beside its committed corpus: fuzz_chart_seeds FOLDER [COUNT]. Chart i has a seed of
// its own and a few more people than chart i-1, so the set covers every style list and a range
// of hierarchies; the same command writes the same bytes.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "../bench/ChartXmlGenerator.h"

namespace {
constexpr int kDefaultCount = 12;
constexpr int kMaxCount = 1000;
constexpr int kPersonsStep = 3;
}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s FOLDER [COUNT]\n", argv[0]);
        return 2;
    }
    const int count = argc == 3 ? std::atoi(argv[2]) : kDefaultCount;
    if (count < 1 || count > kMaxCount) {
        std::fprintf(stderr, "COUNT must be 1 to %d\n", kMaxCount);
        return 2;
    }
    const std::filesystem::path folder(argv[1]);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    for (int i = 0; i < count; ++i) {
        const std::string text = qvbench::CChartXmlGenerator(static_cast<uint32_t>(i + 1))
                                     .Generate(1 + i * kPersonsStep);
        const std::filesystem::path path = folder / ("generated_" + std::to_string(i) + ".qvml");
        std::ofstream out(path, std::ios::binary);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
