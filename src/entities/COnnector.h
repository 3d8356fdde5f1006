#pragma once

#include <cstdint>
#include <memory>

#include "entities/XChConnector.h"
#include "undo/CDataHolded.h"

namespace ywx {

class CPosition;

// Property ids of a connector. They are stored in files and undo records and never change.
enum EConnectorProperty : int32_t {
    kConnectorPropShadowOld = 26,
    kConnectorPropLineOld = 42,
    kConnectorPropFirstArrowOld = 58,
    kConnectorPropSecondArrowOld = 74,
    kConnectorPropMode = 84,
    kConnectorPropLineValue = 100,
    kConnectorPropRoutingBits = 116,
};

// Change flags a connector reports.
enum EConnectorChange : uint32_t {
    kConnectorChangedLine = 0x800,
    kConnectorChangedRouting = 0x2000,
};

// One connecting line of a box (type -38). Every box owns seven, ids 0 to 6. The connector keeps
// its mode, its arrow switches and its own line value; the rest of its look lives on its box
// (fields 0x1, 0x10, 0x20 of the line style, and everything of connectors 0 and 6) or on the
// box above (fields 0x2, 0x4, 0x8 and the line shadow of connectors 1 to 5).
class COnnector final : public XChConnector, public CDataHolded {
public:
    static bool Creator(CDataUnknown* owner, int32_t id, XPtr<CDataUnknown>& out);

    static constexpr uint32_t kInitialFlags = 2;
    static constexpr int32_t kInitialLineValue = 0x12000;

    COnnector(CDataUnknown* owner, int32_t id) : CDataHolded(owner, id) {}

    // XChConnector
    int32_t GetId() override { return CDataUnknown::GetId(); }
    bool GetPosition(XPtr<XChPosition>& out) override;
    int32_t GetModeBit() override { return static_cast<int32_t>(m_flags & kConnectorModeBit); }
    int32_t GetArrowBits() override { return static_cast<int32_t>(m_flags & kConnectorArrowMask); }
    void SetModeBit(bool on) override;
    uint32_t SetFirstArrowShown(bool shown) override;
    uint32_t SetSecondArrowShown(bool shown) override;
    uint32_t GetRoutingBits() override { return m_flags & kConnectorRoutingMask; }
    bool GetLineStyle(CLineStyle& style, uint8_t flag) override;
    bool GetLineShadowStyle(CShadowStyle& style, uint8_t flag) override;
    bool GetLineLabelStyle(CLineLabelStyle& style) override;

    // Object
    bool HasName() override { return false; }
    void GetDisplayName(QString& out) override;

    // Data object
    int32_t GetTypeCode() override { return kTypeConnector; }
    bool GetStyle(XProperty& property, uint8_t flag) override;
    void SetStyle(XProperty& property) override;
    using CDataUnknown::SetStyle;
    int32_t GetPropIds(const int32_t** kinds) override;
    int32_t SetPropertyById(int32_t propertyId, const void* value, int32_t extra) override;
    bool Attach() override;
    void unComplete() override;
    bool AttachChild(CDataUnknown* /*child*/) override { return false; }
    void WriteProperties(XAction& action) override;
    using CDataUnknown::FindObject;
    using CDataUnknown::GetObjects;

    uint32_t Flags() const { return m_flags; }
    int32_t LineValue() const { return m_lineValue; }

    // While one lives, the line fields a connector takes from its source box alone (direction,
    // colour, width) are read once per source box on its thread and kept while the model stays
    // unchanged: the siblings below a box share that box's pen, and a layout reads the width of
    // each of its hundreds of thousands of segments.
    class CLineReadPass {
    public:
        CLineReadPass();
        ~CLineReadPass();
        CLineReadPass(const CLineReadPass&) = delete;
        CLineReadPass& operator=(const CLineReadPass&) = delete;

    private:
        friend class COnnector;
        struct SKept;
        std::unique_ptr<SKept> m_kept;
        CLineReadPass* m_previous;
    };

private:
    ~COnnector() override = default;

    // The box that owns the connector; null outside one.
    CPosition* Position() const;
    // The box whose look the connector shares for fields 0x2, 0x4, 0x8 and the shadow: its own
    // box for connectors 0 and 6, the box above for the others; null when there is none.
    CPosition* Source() const;
    bool UsesOwnBox() const;
    // Where changes of the mode and the line value are reported; null for nowhere.
    CPosition* ReportTarget() const;
    // The first line label bound to the box; null for none.
    CDataUnknown* FirstLabel() const;
    bool HoldsLabel() const;

    int32_t SetMode(int32_t value);
    int32_t SetLineValue(int32_t value);
    int32_t SetRoutingBits(uint32_t value);
    void SetOldLayoutRecord(int32_t propertyId, int32_t recordId);

    bool GetLineStyleOf(XProperty& property, uint32_t asked, uint8_t flag);
    bool GetLabelOf(XProperty& property, uint32_t asked);
    void SetLineStyleOf(XProperty& property);
    void SetLabelOf(XProperty& property);

    uint32_t m_flags = kInitialFlags;
    int32_t m_lineValue = kInitialLineValue;
};

}  // namespace ywx
