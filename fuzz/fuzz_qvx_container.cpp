// Fuzzes the project-file container: recognition, whole-file decryption, trailer, the record walk,
// the embedded object stream's cipher and compression, and the formula texts of records.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "storage/qvx/FrameReader.h"
#include "storage/qvx/QvxForm.h"

namespace {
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
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxInput) {
        return 0;
    }
    std::vector<uint8_t> image(data, data + size);
    QVX::CUnlockOptions options;
    options.password = kSeedPassword;
    size_t end = 0;
    if (QVX::PrepareProjectStream(image, options, &end) != 0) {
        return 0;
    }
    CVisitor visitor;
    QVX::WalkRecordStream(image.data(), end, visitor);
    visitor.plain.Finish(false, true, options);
    visitor.enciphered.Finish(true, true, options);
    return 0;
}
