// Fuzzes the project-file container: recognition, whole-file decryption, trailer, the record walk,
// the embedded object stream's cipher and compression, and the formula texts of records; then the
// whole read of a project file into a project, and its file information for previews.
#include <QString>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "boxes/ChartStartup.h"
#include "core/CProject.h"
#include "storage/ChartFileInfo.h"
#include "storage/FileResult.h"
#include "storage/ProjectEntries.h"
#include "storage/XReadBytes.h"
#include "storage/filters/IDecryptor.h"
#include "storage/qvx/FrameReader.h"
#include "storage/qvx/QvxForm.h"
#include "util/XLocaleInfo.h"

namespace {
// Each accepted input is read by two routes. The first prepares a copy of the bytes, walks its
// records with a visitor that gathers stream chunks and reads formula records, and then finishes
// the gathered streams. The second loads the original bytes into a new project and reads their
// file information. The second route runs even when preparation fails, and results are mostly
// dropped, since the aim is that no input crashes the readers.
constexpr size_t kMaxInput = 1 << 22;
// The seeds protect their files and streams with this password.
constexpr char kSeedPassword[] = "pw";
// Records whose data the seeds fill with formula texts.
constexpr uint16_t kFormulaRecord = 0x0321;

class CVisitor : public QVX::XFrameVisitor {
public:
    int OnGroupOpen(uint16_t, size_t) override { return 0; }
    int OnGroupClose(uint16_t, size_t) override { return 0; }
    int OnRecord(uint16_t tag, const uint8_t* data, size_t length,
                 const std::vector<uint16_t>& open) override
    {
        // Chunks count only when the innermost open group is an object stream; the empty test must
        // come first because back() needs an element. Both readers get the same bytes, as one is
        // later finished as plain and the other as enciphered.
        if (tag == QVX::kRecordObjectChunk && !open.empty() &&
            open.back() == QVX::kGroupObjectStream) {
            plain.AddChunk(data, length);
            enciphered.AddChunk(data, length);
        } else if (tag == kFormulaRecord) {
            QVX::CQvxForm form(data, length);
            sink ^= form.Values().field;
        }
        return 0;
    }
    QVX::CEmbeddedStreamReader plain;
    QVX::CEmbeddedStreamReader enciphered;
    int sink = 0;
};

// Serves the caller's bytes without copying or owning them, so the buffer must outlive the source.
class CSource final : public ywx::XReadBytes {
public:
    CSource(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    int Read(int size, void* buffer) override
    {
        // A negative size becomes 0 before the cast, which would otherwise make it huge. The count
        // never exceeds what remains, so m_at cannot pass m_size and the subtraction cannot wrap.
        // With 10 bytes and m_at at 8, a request for 5 gives 2, and the next gives 0.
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

// Answers the password prompt with the seeds' password.
class CHost final : public ywx::CObj, public ywx::XIFHolder, public ywx::XDataSource {
public:
    ywx::XLocaleInfo* GetLocaleInfoIf() override { return nullptr; }
    ywx::XUserInfo* GetUserInfoIf() override { return nullptr; }
    int32_t GetAccessHandle() override { return 1; }
    bool AskPassword(IDecryptor* checker, uint32_t) override
    {
        return checker && checker->TryPassword(QString::fromLatin1(kSeedPassword));
    }
};

void ReadWhole(const uint8_t* data, size_t size)
{
    static const bool started = [] {
        ywx::StartChartLayer();
        return true;
    }();
    // The extra reference is never released, so the host outlives each project that is given a
    // pointer to it.
    static CHost* host = [] {
        auto* made = new CHost;
        made->AddRef();
        return made;
    }();
    if (!started || !data) {
        return;
    }
    const QString extension = QStringLiteral(".qvx");
    ywx::XPtr<ywx::CProject> project(new ywx::CProject(host));
    project->Attach();
    CSource source(data, size);
    project->Load(source, -1, &extension);
    // A second source starts at offset 0, wherever the load left the first one.
    CSource preview(data, size);
    ywx::CChartFileInfo info;
    ywx::ReadSourceFileInfo(&info, &preview, 0xFF);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxInput) {
        return 0;
    }
    // Preparation works on a copy because the fuzzer's input must not be changed and ReadWhole
    // needs the original bytes.
    std::vector<uint8_t> image(data, data + size);
    QVX::CUnlockOptions options;
    options.password = kSeedPassword;
    size_t end = 0;
    if (QVX::PrepareProjectStream(image, options, &end) != 0) {
        ReadWhole(data, size);
        return 0;
    }
    CVisitor visitor;
    QVX::WalkRecordStream(image.data(), end, visitor);
    // The streams are finished only after the walk, when their chunks have been gathered.
    visitor.plain.Finish(false, true, options);
    visitor.enciphered.Finish(true, true, options);
    ReadWhole(data, size);
    return 0;
}
