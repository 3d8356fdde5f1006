/*
 * Remembers the last design item found for one chart and stamp, reached through a per-thread
 * pointer to the innermost pass. Passes nest by saving and restoring that pointer, so they must
 * end in reverse order on the thread that opened them.
 */
#include "model/SpacingReadPass.h"

namespace ywx {

namespace {

thread_local CSpacingReadPass* t_spacingPass = nullptr;

}  // namespace

CSpacingReadPass::CSpacingReadPass() : m_previous(t_spacingPass)
{
    t_spacingPass = this;
}

CSpacingReadPass::~CSpacingReadPass()
{
    t_spacingPass = m_previous;
}

CSpacingReadPass* CSpacingReadPass::Current()
{
    return t_spacingPass;
}

bool CSpacingReadPass::Find(const CDataUnknown* chart, uint64_t stamp, CDataUnknown*& design) const
{
    // The flag, not the pointer, marks a kept result, so a kept null design still counts as found.
    if (!m_kept || m_chart != chart || m_stamp != stamp) {
        return false;
    }
    design = m_design;
    return true;
}

void CSpacingReadPass::Keep(const CDataUnknown* chart, uint64_t stamp, CDataUnknown* design,
                            const XPtr<XObj>& hold)
{
    m_hold = hold;
    m_chart = chart;
    m_stamp = stamp;
    m_design = design;
    m_kept = true;
}

}  // namespace ywx
