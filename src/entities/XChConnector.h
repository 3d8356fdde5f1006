#pragma once

#include <cstdint>

#include "core/XObj.h"
#include "core/XPtr.h"

namespace ywx {

class CLineLabelStyle;
class CLineStyle;
class CShadowStyle;
class XChPosition;

// Bits of a connector's flag word.
enum EConnectorFlags : uint32_t {
    // The connection mode 1, 2 or 3 (property 84).
    kConnectorModeMask = 0x3,
    kConnectorModeBit = 0x1,
    // Set in modes 2 and 3: only then may the mode bit be switched.
    kConnectorModeSwitchable = 0x2,
    kConnectorFirstArrow = 0x4,
    kConnectorSecondArrow = 0x8,
    kConnectorArrowMask = kConnectorFirstArrow | kConnectorSecondArrow,
    // The five bits property 116 carries; the box's line style reports them.
    kConnectorRoutingMask = 0xF80,
};

// One of the seven connecting lines of a box (type -38, ids 0 to 6): its connection mode, which
// of its arrows are shown and its own line value. The rest of its look lives on its box or on
// the box above; the style getters gather it as the data object's `GetStyle` does. The bodies
// are the answers of an object that is no connector.
class XChConnector : public virtual XObj {
public:
    // The connector id 0 to 6; -1 for no connector.
    virtual int32_t GetId() { return -1; }
    // The box that owns the connector.
    virtual bool GetPosition(XPtr<XChPosition>& out);
    // Flag bit 0x1 (kConnectorModeBit).
    virtual int32_t GetModeBit() { return 0; }
    // Flag bits 0x4 and 0x8 (kConnectorArrowMask).
    virtual int32_t GetArrowBits() { return 0; }
    // Switches the mode between 2 and 3; does nothing in mode 1. Not recorded.
    virtual void SetModeBit(bool /*on*/) {}
    // Show or hide an arrow; answer the flag word before. Not recorded.
    virtual uint32_t SetFirstArrowShown(bool /*shown*/) { return 0; }
    virtual uint32_t SetSecondArrowShown(bool /*shown*/) { return 0; }
    // Flag bits 0xF80 (kConnectorRoutingMask), which the box's line style reports.
    virtual uint32_t GetRoutingBits() { return 0; }

    // The connector's line style (kind 2), line shadow (kind 3) and line label (kind 60), as
    // the data object's `GetStyle` with the flag gives them. Failures clear the record's mask.
    virtual bool GetLineStyle(CLineStyle& style, uint8_t flag);
    virtual bool GetLineShadowStyle(CShadowStyle& style, uint8_t flag);
    virtual bool GetLineLabelStyle(CLineLabelStyle& style);

protected:
    ~XChConnector() override = default;
};

}  // namespace ywx
