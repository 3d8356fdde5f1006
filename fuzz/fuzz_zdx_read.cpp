// Fuzzes the .zdx read into a real project: recognition of both forms, the packed header with
// its key text, decompression, the record walk, and the load storage's find-or-create, stand-ins
// and conversions of older projects. A project that reads whole is saved again.
#include <QString>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "boxes/ChartStartup.h"
#include "core/CProject.h"
#include "storage/FileResult.h"
#include "storage/XReadBytes.h"
#include "storage/XSaveBytes.h"
#include "util/XLocaleInfo.h"

namespace {
constexpr size_t kMaxInput = 1 << 22;
constexpr int32_t kNewestFormat = 31;

// Serves the input from memory. It borrows the buffer, which must outlive it.
class CSource final : public ywx::XReadBytes {
public:
    CSource(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    int Read(int size, void* buffer) override
    {
        // A negative size counts as 0 and a long request is cut to what is left: with 10 bytes and
        // m_at at 8, asking for 4 gives 2. m_at never passes m_size, so the subtraction cannot
        // wrap, and at the end Read returns 0.
        const size_t count = std::min(static_cast<size_t>(std::max(size, 0)), m_size - m_at);
        if (count > 0) {
            std::memcpy(buffer, m_data + m_at, count);
        }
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

// Collects the saved bytes in memory and reports success for every call, so saving never meets a
// failed write.
class CSink final : public ywx::XSaveBytes {
public:
    bool Write(int size, const void* data) override
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        if (size > 0 && bytes) {
            m_bytes.insert(m_bytes.end(), bytes, bytes + size);
        }
        return true;
    }
    bool Close(int) override { return true; }

private:
    std::vector<uint8_t> m_bytes;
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
    // One host serves all inputs. Its extra reference is never released, so it survives each
    // project that is made with it.
    static CHost* host = [] {
        auto* made = new CHost;
        made->AddRef();
        return made;
    }();
    if (!started || !data) {
        return 0;
    }
    const QString extension = QStringLiteral("zdx");
    // Each input gets a new project, so nothing loaded earlier is left in it; only the chart
    // layer's start-up and the host are shared between runs.
    ywx::XPtr<ywx::CProject> project(new ywx::CProject(host));
    project->Attach();
    CSource source(data, size);
    // Only a load that returned kFileOk goes on to the save; the saved bytes are dropped with the
    // sink.
    if (project->Load(source, -1, &extension) == ywx::kFileOk) {
        CSink sink;
        project->SaveToSink(sink, kNewestFormat, 0, &extension);
    }
    return 0;
}
