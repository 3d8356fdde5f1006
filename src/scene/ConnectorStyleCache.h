#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "styles/CLineStyle.h"

namespace ywx {

class XChConnector;

// The stored line styles that connectors gave during one pass over the scene, so that the
// segments of one connector (they come one after another in a walk) read it once. Only for a
// pass in which no style changes; a slot taken by another connector is read again.
class CConnectorStyleCache {
public:
    struct SEntry {
        const XChConnector* connector = nullptr;
        uint32_t mask = 0;
        bool found = false;
        CLineStyle style{0};
    };

    // The slot for the connector and field mask; filled tells whether it already holds them.
    SEntry& Slot(const XChConnector* connector, uint32_t mask, bool& filled)
    {
        const size_t at = (std::hash<const void*>()(connector) ^ mask) % kSlots;
        SEntry& entry = m_slots[at];
        filled = entry.connector == connector && entry.mask == mask && connector != nullptr;
        entry.connector = connector;
        entry.mask = mask;
        return entry;
    }

private:
    static constexpr size_t kSlots = 509;
    std::array<SEntry, kSlots> m_slots;
};

}  // namespace ywx
