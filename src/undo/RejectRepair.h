#pragma once

#include <array>
#include <memory>

namespace ywx {

class CTrackItem;

// Mends the structure around the reject of one tracked item: part of its work is done when it
// is built (before the item's doings are replayed backwards), the rest when it goes (after).
class CRejectRepair {
public:
    class CFixer {
    public:
        virtual ~CFixer() = default;
    };

    explicit CRejectRepair(CTrackItem* item);
    ~CRejectRepair();
    CRejectRepair(const CRejectRepair&) = delete;
    CRejectRepair& operator=(const CRejectRepair&) = delete;

private:
    // Added-box clearer, (none), empty-group remover, reject preparer, (none), assignment
    // unlinker.
    std::array<std::unique_ptr<CFixer>, 6> m_fixers;
};

}  // namespace ywx
