// Fuzzes the reading of object-storage XML documents into a real project: the parse without a
// schema, the element and attribute patterns, the numbers, the text and stream entries and the
// load storage behind them. A document that reads is written again.
#include <QByteArray>
#include <cstddef>
#include <cstdint>

#include "boxes/ChartStartup.h"
#include "core/CProject.h"
#include "core/XObj.h"
#include "storage/FileResult.h"
#include "storage/XSaveFilter.h"
#include "storage/xml/Qv5Read.h"
#include "storage/xml/Qv5Writer.h"
#include "util/XLocaleInfo.h"

namespace {
constexpr size_t kMaxInput = 1 << 22;

class CFilter final : public ywx::CObj, public ywx::XSaveFilter {
public:
    bool GetObjectsOfType(int32_t, ywx::XPtr<ywx::XIterator>& out) override
    {
        out.ResetObjectPtr();
        return true;
    }
    XObj* GetProject() override { return nullptr; }
    int Write(const void*, int size) override { return size; }
};

class CHost final : public ywx::CObj, public ywx::XIFHolder, public ywx::XDataSource {
public:
    ywx::XLocaleInfo* GetLocaleInfoIf() override { return nullptr; }
    ywx::XUserInfo* GetUserInfoIf() override { return nullptr; }
    int32_t GetAccessHandle() override { return 1; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxInput) {
        return 0;
    }
    static const bool started = [] {
        ywx::StartChartLayer();
        return true;
    }();
    static CHost* host = [] {
        auto* made = new CHost;
        made->AddRef();
        return made;
    }();
    if (!started || !data) {
        return 0;
    }
    ywx::XPtr<ywx::CProject> project(new ywx::CProject(host));
    project->Attach();
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (QV5::ReadObjectStorage(bytes, *project) == ywx::kFileOk) {
        ywx::XPtr<CFilter> filter(new CFilter);
        ywx::XPtr<QV5::CWriter> writer(new QV5::CWriter(filter.Get()));
        writer->Write(*project);
    }
    return 0;
}
