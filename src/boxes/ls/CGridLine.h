#pragma once

#include <QString>
#include <cstdint>

#include "boxes/ls/CSeparator.h"
#include "core/CDataCached.h"
#include "core/CDataUnknown.h"
#include "styles/ILSLine.h"

namespace ywx {

// A line of the older box layout (type -64) between two of its rows (id (row, 0)) or two of its
// columns (id (0, column)). Grid lines belong to positions in the grid, not to content.
class CGridLine final : public CDataUnknown, public ywxls::ILSLine {
public:
    static constexpr uint8_t kFlagVisible = 0x01;

    // A new visible line that draws nothing, not yet attached.
    static XPtr<CGridLine> Make(CDataUnknown* owner, int32_t id);
    static bool Creator(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out);

    // ILSInfo
    int32_t GetInfoKind() override { return kInfoGridLine; }
    bool IsEqual(ywxls::ILSInfo* other) override;
    bool AssignFrom(ywxls::ILSInfo* other) override;
    // ILSLine
    bool GetLineStyle(CLineStyle& style) override;
    bool IsVisible() override { return (m_flags & kFlagVisible) != 0; }

    // Data object
    int32_t GetTypeCode() override { return kTypeGridLine; }
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override { out = QStringLiteral("--CGridLine--"); }
    bool GetStyle(XProperty& property, uint8_t flag) override;
    void SetStyle(XProperty& property) override;
    using CDataUnknown::SetStyle;
    bool GetName(XVariant& out) override;
    void SetName(const XVariant& value) override;
    int32_t SetPropertyById(int32_t propertyId, const void* value, int32_t extra) override;
    void AcceptAction(XAction& action) override;
    void OnFinalRelease() override;
    int32_t GetPropIds(const int32_t** kinds) override;

    CDataCached* LineFormat() const { return m_line.Get(); }
    uint8_t Flags() const { return m_flags; }

private:
    CGridLine(CDataUnknown* owner, int32_t id);
    ~CGridLine() override = default;

    XPtr<CDataCached> m_line;
    uint8_t m_flags = kFlagVisible;
};

}  // namespace ywx
