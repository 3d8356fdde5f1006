#pragma once

#include <cstdint>

namespace ywx {

struct PageSettings;

// The parameters of one layout pass of a chart. A request is present when the flag word is not
// zero; the chart's change handling adds flags to it.
class CLayoutInfo {
public:
    // Flags of the flag word that the chart's change handling sets.
    static constexpr uint32_t kFlagFreeObjectsOnly = 64;
    static constexpr uint32_t kFlagDrawingsRebuilt = 8;
    // Purposes from 1 to 127 are partial layouts.
    static constexpr int kFirstPartialPurpose = 1;
    static constexpr int kLastPartialPurpose = 127;

    CLayoutInfo() = default;

    uint32_t GetFlags() const { return m_flags; }
    void SetFlags(uint32_t flags) { m_flags = flags; }
    void AddFlags(uint32_t flags) { m_flags |= flags; }
    bool IsRequest() const { return m_flags != 0; }

    int GetPurpose() const { return m_purpose; }
    void SetPurpose(int purpose) { m_purpose = purpose; }
    bool IsPartialPurpose() const
    {
        return m_purpose >= kFirstPartialPurpose && m_purpose <= kLastPartialPurpose;
    }

    bool IsPass() const { return m_pass; }
    void SetPass(bool on) { m_pass = on; }
    bool IsSecondPass() const { return m_secondPass; }
    void SetSecondPass(bool on) { m_secondPass = on; }
    bool IsPrinting() const { return m_printing; }
    void SetPrinting() { m_printing = true; }

    // Not owned.
    const PageSettings* GetPageSettings() const { return m_pageSettings; }
    void SetPageSettings(const PageSettings* settings) { m_pageSettings = settings; }

private:
    int m_purpose = 0;
    bool m_pass = true;
    bool m_secondPass = false;
    bool m_printing = false;
    uint32_t m_flags = 0;
    const PageSettings* m_pageSettings = nullptr;
};

}  // namespace ywx
