#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

#include "storage/qvx/RecordStreamWriter.h"

namespace ywx {
class CProject;
}

namespace QVX {

class CWriter;

// Writes the records of one save into the writer's record stream: the file information, the two
// header records and the outermost group with the compatibility chart and the embedded project.
class CWriteHelper {
public:
    explicit CWriteHelper(CWriter& writer);

    // False when the project may not be saved in this form (nothing is written then), when the
    // embedded project cannot be produced, or when a record could not be written.
    bool WriteRecords(ywx::CProject& project);
    bool WrotePreview() const { return m_previewWritten; }
    const QString& GenerationName() const { return m_generationName; }

private:
    bool WriteFileInfo(ywx::CProject& project, const SEmbeddedStream& stream);
    bool WriteHeaderRecords();
    bool WriteChartBody();
    bool WritePreviewObject();

    // Record primitives.
    bool Mark(uint16_t tag);
    bool WordRecord(uint16_t tag, uint16_t value);
    bool TextRecord(uint16_t tag, const char* text);
    bool Record(uint16_t tag, const std::vector<uint8_t>& data);
    bool Attribute(uint16_t kind, uint32_t value);

    CWriter& m_writer;
    bool m_ok = true;
    QString m_generationName;
    int32_t m_ids[4] = {};
    std::vector<uint8_t> m_preview;
    int m_previewKind = 0;
    int m_previewWidth = 0;
    int m_previewHeight = 0;
    bool m_previewWritten = false;
};

}  // namespace QVX
