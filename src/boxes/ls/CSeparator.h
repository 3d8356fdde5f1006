#pragma once

#include <QString>
#include <cstdint>

#include "core/CDataCached.h"
#include "core/CDataUnknown.h"
#include "styles/ILSHSeparator.h"

namespace ywx {

// Property ids of separators and grid lines.
enum ELSLineProperty : int32_t {
    kLSLinePropFlags = 16,
    kLSLinePropFormat = 26,
};

// A row of a cell of the older box layout (type -61) that draws a line across the cell.
class CSeparator final : public CDataUnknown, public ywxls::ILSHSeparator {
public:
    // A new separator with a solid line, not yet attached.
    static XPtr<CSeparator> Make(CDataUnknown* owner, int32_t id);
    static bool Creator(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out);

    // ILSInfo
    int32_t GetInfoKind() override { return kInfoRow; }
    bool IsEqual(ywxls::ILSInfo* other) override;
    bool AssignFrom(ywxls::ILSInfo* other) override;
    // ILSRow
    int32_t GetRowKind() override { return kRowSeparator; }
    // ILSLine
    bool GetLineStyle(CLineStyle& style) override;
    bool IsVisible() override { return true; }

    // Data object
    int32_t GetTypeCode() override { return kTypeSeparator; }
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override { out = QStringLiteral("--CSeparator--"); }
    bool GetStyle(XProperty& property, uint8_t flag) override;
    void SetStyle(XProperty& property) override;
    using CDataUnknown::SetStyle;
    int32_t SetPropertyById(int32_t propertyId, const void* value, int32_t extra) override;
    void AcceptAction(XAction& action) override;
    void OnFinalRelease() override;
    int32_t GetPropIds(const int32_t** kinds) override;

    CDataCached* LineFormat() const { return m_line.Get(); }

private:
    CSeparator(CDataUnknown* owner, int32_t id);
    ~CSeparator() override = default;

    XPtr<CDataCached> m_line;
};

}  // namespace ywx
