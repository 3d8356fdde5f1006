#pragma once

#include <cstdint>
#include <vector>

#include "undo/CDataHolded.h"

namespace ywx {

class CAuxLine;
class CRecord;

// Property ids of an auxiliary line's format. They are stored in files and undo records.
enum EAuxFmtProperty : int32_t {
    kAuxFmtPropStartEdge = 32,
    kAuxFmtPropEndEdge = 48,
    kAuxFmtPropStartRecord = 74,
    kAuxFmtPropEndRecord = 90,
    kAuxFmtPropOption = 96,
    kAuxFmtPropEdgeExtension = 112,
};

// What a change of a line or its format reports on the hierarchy.
constexpr uint32_t kChangedHierarchyAuxLines = 0x10000;

// Formats older than these versions know edge 5 only as 4 (start) and 2 (end), and write no
// option or edge extension.
constexpr int32_t kVersionAuxEdgeFive = 0x000600F2;
constexpr int32_t kVersionAuxOption = 0x000800F2;

// The shared part of an auxiliary line (type -44), a child of the hierarchy: which two records
// the line joins and at which edge of each box it starts and ends. Every chart's line of the
// same id shares it.
class CAuxFmt final : public CDataHolded {
public:
    static bool Creator(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out);

    CAuxFmt(CDataUnknown* owner, int32_t id) : CDataHolded(owner, id) {}

    // Object
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override;

    // Data object
    int32_t GetTypeCode() override { return kTypeAuxFmt; }
    bool GetStyle(XProperty& property, uint8_t flag) override;
    void SetStyle(XProperty& property) override;
    using CDataUnknown::SetStyle;
    int32_t SetPropertyById(int32_t propertyId, const void* value, int32_t extra) override;
    bool Attach() override;
    void unComplete() override;
    bool AttachChild(CDataUnknown* /*child*/) override { return false; }
    void WriteProperties(XAction& action) override;
    using CDataUnknown::FindObject;
    using CDataUnknown::GetObjects;

    // Kept by the lines as they attach and leave.
    void AddLine(CAuxLine* line);
    void RemoveLine(CAuxLine* line);
    const std::vector<CAuxLine*>& Lines() const { return m_lines; }

    // The edges as a style shows them: the stored code with its extension bits 4 to 6.
    uint8_t FullStartEdge() const;
    uint8_t FullEndEdge() const;
    uint8_t StartEdgeByte() const { return m_startEdge; }
    uint8_t EndEdgeByte() const { return m_endEdge; }
    uint8_t Option() const { return m_option; }
    uint8_t EdgeExtension() const { return m_edgeExtension; }
    // The record an end lies on; null when the end is the hierarchy itself.
    CDataUnknown* StartRecord() const { return m_startRecord.Get(); }
    CDataUnknown* EndRecord() const { return m_endRecord.Get(); }

private:
    ~CAuxFmt() override = default;

    int32_t SetByte(int32_t propertyId, uint8_t& field, const void* value);
    int32_t SetRecord(int32_t propertyId, XPtr<CDataUnknown>& field, const void* value);

    std::vector<CAuxLine*> m_lines;
    uint8_t m_startEdge = 0;
    uint8_t m_endEdge = 0;
    XPtr<CDataUnknown> m_startRecord;
    XPtr<CDataUnknown> m_endRecord;
    uint8_t m_option = 0;
    uint8_t m_edgeExtension = 0;
};

}  // namespace ywx
