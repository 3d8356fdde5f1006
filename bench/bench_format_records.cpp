/*
 * Measures InternValue on a project that already holds many line formats, each of a different
 * width. The formats are made and interned before the clock starts, and the loop then interns the
 * same objects again in turn.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "core/CDataFactory.h"
#include "styles/CLineStyle.h"
#include "styles/FormatRecordTypes.h"
#include "styles/StylePropertyKinds.h"
#include "styles/XPropT.h"

using namespace ywx;

namespace {

class CFormatsProject final : public CDataFactory {
public:
    CFormatsProject() : CDataFactory(nullptr) {}
    // Run here, while the object is still a CFormatsProject; after this body virtual calls no
    // longer reach the overrides below.
    ~CFormatsProject() override { CDataCacher::unComplete(); }
    int32_t GetTypeCode() override { return kTypeProject; }
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override { out.clear(); }
    void AcceptAction(XAction&) override {}
};

XPtr<XProperty> LineOfWidth(int n)
{
    RegisterStylePropertyKinds();
    XPtr<XProperty> property;
    CreateProperty(&property, kPropLineStyle);
    auto& line = dynamic_cast<XPropT<CLineStyle>&>(*property);
    line.SetMask(0x0F);
    line.style = kPenSolid;
    line.direction = CLineStyle::kDirectionTopLeftToBottomRight;
    // Only the width tells the formats apart: n = 250 gives 0.25.
    line.width = n / 1000.0;
    return property;
}

}  // namespace

// Interning a value among many distinct ones of its type must not compare it with each.
static void BM_InternAmongManyLineFormats(benchmark::State& state)
{
    RegisterFormatRecordTypes();
    XPtr<CFormatsProject> project(new CFormatsProject);
    const int count = static_cast<int>(state.range(0));
    std::vector<XPtr<XProperty>> lines;
    for (int i = 0; i < count; ++i) {
        lines.push_back(LineOfWidth(i));
        project->InternValue(lines.back().Get(), kTypeLineFmt);
    }
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(project->InternValue(lines[i].Get(), kTypeLineFmt));
        // Wraps round, so every lookup is of a value interned above.
        i = (i + 1) % count;
    }
}
BENCHMARK(BM_InternAmongManyLineFormats)->Arg(1000)->Arg(100000);
