#pragma once

#include <QString>

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/io/MemoryByteStream.h"
#include "storage/filters/XPasswordPrompt.h"
#include "storage/qvx/Framing.h"

namespace QVX {

// Where a project-file signature was found in the first bytes of a source.
enum class ESignatureMatch {
    None,
    PlainAtStart,
    ProtectedAtStart,
    PlainAfterPrefix,
    ProtectedAfterPrefix,
};

ESignatureMatch RecogniseProjectFile(const uint8_t* data, size_t size);

// How a protected file is opened: the password text that comes with the load (the stored
// password setting), then the open request's prompt.
struct CUnlockOptions {
    ywx::XPasswordPrompt* prompt = nullptr;
    std::string_view password;
    bool decipher = true;
};

// The checksum trailer as stored.
struct CFrameTrailer {
    bool present = false;
    uint16_t sum = 0;
    uint16_t xorValue = 0;
    uint32_t count = 0;
};

// Turns a whole file image into the record stream to walk: drops a skipped prefix, deciphers a
// "protected." file, checks the length and drops a trailer. walkEnd is where the walk stops.
// Results: 0; 106 not a project file; 200 a protected file that was not deciphered; 135 too short.
int PrepareProjectStream(std::vector<uint8_t>& image, const CUnlockOptions& options,
                         size_t* walkEnd, CFrameTrailer* trailer = nullptr);

// Receives the items of the walk. A non-zero answer ends the walk with that result.
class XFrameVisitor {
public:
    virtual ~XFrameVisitor() = default;
    virtual int OnGroupOpen(uint16_t tag, size_t depth) = 0;
    virtual int OnGroupClose(uint16_t openTag, size_t depth) = 0;
    virtual int OnRecord(uint16_t tag, const uint8_t* data, size_t length,
                         const std::vector<uint16_t>& openGroups) = 0;
};

// Walks records and group marks from just after the signature up to end; the walk ends after
// the outermost group 0x4001 closes. Results: 0; 136 a truncated item or a misplaced end mark; or
// what the visitor answered.
int WalkRecordStream(const uint8_t* data, size_t end, XFrameVisitor& visitor);

// Joins chunks of the embedded object stream and undoes the cipher and the compression as the file
// information says. Results: 0; 200 the stream cannot be deciphered; or the gzip filter's result.
class CEmbeddedStreamReader {
public:
    // Appends one chunk; false when the joined stream would pass the cap.
    bool AddChunk(const uint8_t* data, size_t length);
    int Finish(bool isProtected, bool isCompressed, const CUnlockOptions& options);
    qvplatform::CMemoryByteStream& Stream() { return m_stream; }

    // The joined stream never grows past this many bytes (just under 4 GiB, the filters' limit).
    static constexpr uint64_t kMaxJoinedSize = (uint64_t{1} << 32) - 1;

private:
    qvplatform::CMemoryByteStream m_stream;
};

}  // namespace QVX
