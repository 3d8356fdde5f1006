#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/XObj.h"
#include "core/XPtr.h"
#include "platform/io/MemoryByteStream.h"
#include "storage/ChartFileInfo.h"
#include "storage/XSerializerRegistry.h"

namespace ywx {
class CProject;
class XChSubChart;
class XReadFilter;
class XSerializer;
}  // namespace ywx

namespace QVX {

class CEmbeddedStreamReader;

// Reads a project file into a project: the whole file is read into memory once, deciphered when
// it is protected, checked for its framing and then walked three times, each record going to the
// reader of the group it lies in. Files of the current generations carry the project as an
// embedded object stream, which the project's own load reads.
class CReader final : public ywx::CObj, public ywx::XDataReader {
public:
    // The exception of the walk and the record readers: a file result code.
    struct CReadError {
        int code;
    };

    // Record readers current inside a group.
    enum class EHandler {
        kTopLevel,
        // Groups of the oldest generation, read by readers not built yet: their records are
        // passed over.
        kOlderGroup,
        kEmbeddedStream,
        kPicture,
    };

    CReader(ywx::XReadFilter* source, size_t headerOffset);
    ~CReader() override;

    int32_t Read(ywx::CProject& project) override;
    int32_t GetFileInfo(ywx::CChartFileInfo& info) override;
    // Loads the joined embedded stream into the target project through the .zdx rows; 0 or the
    // load's result.
    int32_t ReadEmbeddedStream(qvplatform::ByteStream& stream);

    // The picture reader: a 0x85 record, or a piece of the picture being collected. The object
    // that receives a finished picture is the picture target. Throws CReadError.
    void ReadPictureRecord(uint16_t tag, size_t length, const uint8_t* data);
    void SetPictureTarget(ywx::XObj* target) { m_pictureTarget = ywx::XPtr<ywx::XObj>(target); }
    // Hands one record (or a group mark, with no data) to the current record reader, as the walk
    // does; pictures of several pieces take every record until their last piece.
    void DispatchRecord(uint16_t tag, size_t length, const uint8_t* data);
    void SetTargetForRecords(ywx::CProject* project, int pass);
    // The picture being collected: its kind (0 none) and, for a bitmap, where its pixels begin.
    int PictureKind() const { return m_pictureKind; }
    uint32_t PixelOffset() const { return m_pixelOffset; }
    // How many pictures were completed, and the first bytes of the last one.
    int PicturesMade() const { return m_picturesMade; }
    const std::vector<uint8_t>& LastPictureBytes() const { return m_lastPicture; }

    const ywx::CChartFileInfo& FileInfo() const { return m_info; }

private:
    class CWalker;

    // Reads the whole source into memory once; false when there are no data.
    bool LoadData();
    // Checks the framing and finds where the walk ends; 0 or a result code.
    int PrepareRecords(size_t* walkEnd);
    int RunPasses(size_t walkEnd);
    void ReadTopLevel(uint16_t tag, size_t length, const uint8_t* data);
    void ReadEmbeddedGroup(uint16_t tag, size_t length, const uint8_t* data);
    void FinishEmbeddedStream();
    void FinishPicture();
    void DropPicture();
    void RestoreView();

    ywx::XPtr<ywx::XReadFilter> m_source;
    size_t m_headerOffset;
    bool m_loaded = false;
    std::vector<uint8_t> m_data;
    ywx::CChartFileInfo m_info;

    ywx::CProject* m_project = nullptr;
    ywx::XPtr<ywx::XChSubChart> m_currentSubChart;
    int32_t m_savedMode = 0;
    int m_pass = 0;
    EHandler m_current = EHandler::kTopLevel;
    std::vector<EHandler> m_handlers;
    bool m_noEmbeddedStream = true;
    std::unique_ptr<CEmbeddedStreamReader> m_embedded;

    // The picture being collected.
    EHandler m_beforePicture = EHandler::kTopLevel;
    int m_pictureKind = 0;
    std::unique_ptr<qvplatform::CMemoryByteStream> m_picture;
    uint32_t m_pixelOffset = 0;
    int m_piecesLeft = 0;
    uint32_t m_pictureBytes = 0;
    ywx::XPtr<ywx::XObj> m_pictureTarget;
    int m_picturesMade = 0;
    std::vector<uint8_t> m_lastPicture;
};

// The reader factory of the project-file rows: takes ids -1, 0 and the project ids 1 to 29.
bool CreateProjectReader(ywx::XReadFilter& filter, ywx::XPtr<ywx::XDataReader>& out,
                         int32_t requestedId, ywx::XSerializer& registry);

// Fills info from a file information record (record 4) as previews read it; false when the
// record is too short to hold one.
bool ReadInfoRecordForPreview(const uint8_t* data, size_t length, ywx::CChartFileInfo& info);
// Fills info from a file information record as a load reads it.
void ReadInfoRecordForLoad(const uint8_t* data, size_t length, ywx::CChartFileInfo& info);
// The preview from a picture record's kind, size and bytes.
void BuildThumbnail(int storedKind, int width, int height, const uint8_t* bytes, size_t count,
                    ywx::CThumbnail& out);

}  // namespace QVX
