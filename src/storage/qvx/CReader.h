#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/XObj.h"
#include "core/XPtr.h"
#include "platform/io/MemoryByteStream.h"
#include "storage/ChartFileInfo.h"
#include "storage/XSerializerRegistry.h"

namespace ywxls {
class ILSBoxLayout;
}

namespace ywx {
class CProject;
class XChPosition;
class XChSubChart;
class XReadFilter;
class XSerializer;
}  // namespace ywx

namespace QVX {

class CEmbeddedStreamReader;
struct COlderState;
struct SDesignRow;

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
        kOlderChart,
        kOlderFieldDefs,
        kOlderTitles,
        kOlderBoxLayouts,
        kOlderFonts,
        kOlderFills,
        kOlderPositionTree,
        kOlderFreeObjects,
        kOlderAuxLines,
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
    // One item of the walk: a group mark opens or closes its group on the tag stack and
    // switches to and from the group's own reader around it; a record goes to the current
    // reader.
    void WalkItem(uint16_t tag, size_t length, const uint8_t* data);
    // Sees every style the readers of the oldest generation send to an object, before it is
    // sent; for checks of what a file gives.
    using StyleObserver = std::function<void(ywx::XObj* property, ywx::XObj* target)>;
    void SetStyleObserver(StyleObserver observer) { m_styleObserver = std::move(observer); }
    // What the readers of the oldest generation collected.
    const COlderState& Older() const { return *m_older; }
    // Builds a box layout from a copy of the prototype, with the rows of its design codes, and
    // keeps it under the layout id; margins in file units as stored. Nothing without a
    // prototype.
    void BuildBoxLayout(uint16_t id, const int16_t (&margins)[4],
                        const std::vector<SDesignRow>& rows, ywxls::ILSBoxLayout* prototype);
    // The picture being collected: its kind (0 none) and, for a bitmap, where its pixels begin.
    int PictureKind() const { return m_pictureKind; }
    uint32_t PixelOffset() const { return m_pixelOffset; }
    // How many pictures were completed, and the first bytes of the last one.
    int PicturesMade() const { return m_picturesMade; }
    const std::vector<uint8_t>& LastPictureBytes() const { return m_lastPicture; }

    const ywx::CChartFileInfo& FileInfo() const { return m_info; }
    // Sends a style to an object with a property command, as every record reader does.
    void SendStyleTo(ywx::XObj* property, ywx::XObj* target) { SendStyle(property, target); }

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

    // Readers of the oldest generation's groups.
    void ReadFontGroup(uint16_t tag, size_t length, const uint8_t* data);
    void ReadFillGroup(uint16_t tag, size_t length, const uint8_t* data);
    void ReadBoxLayoutGroup(uint16_t tag, size_t length, const uint8_t* data);
    void ReadFieldDefGroup(uint16_t tag, size_t length, const uint8_t* data);
    void ReadChartGroup(uint16_t tag, size_t length, const uint8_t* data);
    void ReadTitleGroup(uint16_t tag, size_t length, const uint8_t* data);
    void ReadChartRecord(uint16_t tag, size_t length, const uint8_t* data);
    void FinishPageSetup();
    void ReadReportBytes(size_t length, const uint8_t* data);
    // Style blocks: a 0x61 record into the accumulators (pass 1) or the default text style.
    void ApplyStyleProperty(const uint8_t* data, bool toDefault, bool chartPass1);
    void FinishChartStyleBlock();
    void ApplyTitleText();
    void ApplyFieldFormulas();
    void ReadFieldRecord(uint16_t tag, size_t length, const uint8_t* data);
    // The position tree: branches, positions and their values, connectors.
    void ReadPositionTree(uint16_t tag, size_t length, const uint8_t* data);
    void CheckPositionTreeRecord(uint16_t tag, size_t length, const uint8_t* data);
    void BuildBranch(ywx::XChPosition* position, uint16_t key);
    void ReadPositionRecord(uint16_t tag, size_t length, const uint8_t* data);
    void ReadConnectorRecord(uint16_t tag, size_t length, const uint8_t* data);
    void OpenConnectorGroup();
    void OpenFieldValueGroup();
    void FlushPositionText();
    void SelectFieldValue(int32_t fieldId);
    void ReadPositionTextProperty(const uint8_t* data);
    void StartSubChartAt(ywx::XChPosition* position);
    // The position whose branch layout and spacing a branch record's formats reach.
    ywx::XChPosition* BranchTarget();
    // Free objects and auxiliary lines.
    void ReadFreeObjects(uint16_t tag, size_t length, const uint8_t* data);
    void StartDrawing(size_t length, const uint8_t* data);
    void ReadDrawingTextProperty(size_t length, const uint8_t* data);
    void FinishDrawingText();
    // A picture record of the free objects that carries the file's preview.
    void ReadDrawingPicture(size_t length, const uint8_t* data);
    void ReadAuxLineGroup(uint16_t tag, size_t length, const uint8_t* data);
    // After the last pass of a file of the oldest generation.
    void FinishOlderRead();
    // The innermost open group, 0 outside every group.
    uint16_t InnermostGroup() const { return m_tags.empty() ? 0 : m_tags.back(); }
    // The bytes from a record's data to the end of the file image; unbounded for data that lie
    // elsewhere.
    uint64_t BytesLeftFrom(const uint8_t* data) const;
    ywx::XObj* ChartOfSubChart();
    // The target project as the target of commands; only while a read runs.
    ywx::XObj* ProjectObject();
    void SendStyle(ywx::XObj* property, ywx::XObj* target);
    void ToChart(ywx::XObj* property, bool alsoTheChart);
    void ToSubChart(ywx::XObj* property);
    void ToProjectDefaults(ywx::XObj* property);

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
    std::vector<uint16_t> m_tags;
    std::unique_ptr<COlderState> m_older;
    StyleObserver m_styleObserver;
    bool m_noEmbeddedStream = true;
    bool m_sawEmbeddedGroup = false;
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
