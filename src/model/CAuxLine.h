#pragma once

#include <cstdint>
#include <vector>

#include "core/CDataCached.h"
#include "entities/XChAuxLine.h"
#include "model/CDrawingBind.h"
#include "undo/CDataHolded.h"

namespace ywx {

class CAuxFmt;
class XDrawingDefaults;

// Property ids of an auxiliary line. They are stored in files and undo records.
enum EAuxLineProperty : int32_t {
    kAuxLinePropStartArrow = 26,
    kAuxLinePropEndArrow = 42,
    kAuxLinePropLine = 58,
    kAuxLinePropShadow = 74,
    kAuxLinePropFlag = 80,
    kAuxLinePropDisplacements = 105,
};

// More displacement values than this are damage, not a line.
constexpr int32_t kMaxAuxLineDisplacements = 4096;

// An auxiliary line of one chart (type -43): how it looks there (line, arrows, shadow), its
// displacement values and flag, and the drawings bound to it (its label). The ends live in the
// format of the same id that the hierarchy holds.
class CAuxLine final : public XChAuxLine, public CDataHolded, public CDrawingBind {
public:
    static bool Creator(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out);

    CAuxLine(CDataUnknown* owner, int32_t id) : CDataHolded(owner, id) {}

    // XChAuxLine
    bool GetAuxLineStyle(CAuxLineStyle& style) override;
    bool GetLineShadow(CShadowStyle& style) override;
    bool GetLineStyle(CLineStyle& style) override;
    void GetDrawings(XPtr<XIterator>& out) override { CDrawingBind::GetDrawings(out); }

    // Object
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override;

    // Data object
    int32_t GetTypeCode() override { return kTypeAuxLine; }
    bool GetStyle(XProperty& property, uint8_t flag) override;
    void SetStyle(XProperty& property) override;
    using CDataUnknown::SetStyle;
    int32_t GetPropIds(const int32_t** kinds) override;
    int32_t SetPropertyById(int32_t propertyId, const void* value, int32_t extra) override;
    bool Attach() override;
    void unComplete() override;
    bool AttachChild(CDataUnknown* /*child*/) override { return false; }
    void WriteReferences(XAction& action) override;
    void WriteProperties(XAction& action) override;
    using CDataUnknown::FindObject;
    using CDataUnknown::GetObjects;

    // The format bound at attach; null before, or when the hierarchy holds none of the id.
    CAuxFmt* Format() const;
    CDataCached* StartArrow() const { return m_startArrow.Get(); }
    CDataCached* EndArrow() const { return m_endArrow.Get(); }
    CDataCached* Line() const { return m_line.Get(); }
    CDataCached* Shadow() const { return m_shadow.Get(); }
    uint8_t Flag() const { return m_flag; }
    const std::vector<double>& Displacements() const { return m_displacements; }

    // Called by the format when it leaves before its lines.
    void ForgetFormat() { m_format.ResetObjectPtr(); }

private:
    ~CAuxLine() override = default;

    int32_t SetFormatRecord(int32_t propertyId, XPtr<CDataCached>& field, int32_t typeCode,
                            const void* value);
    int32_t SetDisplacements(const void* value, int32_t count);
    // Takes the line look of the project's drawing defaults; a record they lack stays empty.
    void TakeDrawingDefaults();
    XDrawingDefaults* DrawingDefaults(XPtr<CDataUnknown>& hold);
    // The drawing defaults' record for a format property; empty when they have none.
    XPtr<CDataCached> DefaultRecord(int32_t propertyId);
    void ReportChanged();

    bool GetLineStyleOf(XProperty& property, uint32_t wanted);
    bool GetLabelOf(XProperty& property, uint32_t wanted);
    void SetLineStyleOf(XProperty& property);
    void SetLabelOf(XProperty& property);

    XPtr<CDataUnknown> m_format;
    XPtr<CDataCached> m_startArrow;
    XPtr<CDataCached> m_endArrow;
    XPtr<CDataCached> m_line;
    XPtr<CDataCached> m_shadow;
    std::vector<double> m_displacements;
    uint8_t m_flag = 0;
};

}  // namespace ywx
