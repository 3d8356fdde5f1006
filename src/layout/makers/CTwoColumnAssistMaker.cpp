/*
 * Ties a two-column assistant block into the passes of its owner: the block is arranged first and
 * then hung under the owner's box, and connecting takes two steps, one on each side of the owner's
 * own.
 */
#include "layout/makers/CTwoColumnAssistMaker.h"

#include "layout/makers/COneColumnMaker.h"
#include "layout/makers/ColumnLayout.h"

namespace nsLayout {

void CTwoColumnAssistMaker::ReadSpacing()
{
    CentreOwnerStem(*this);
    CMultiColumnLineMaker::ReadSpacing();
}

void CTwoColumnAssistMaker::ArrangeAsCompanion(ywx::CLayoutInfo* /*info*/)
{
    Flush();
    CMultiColumnLineMaker::Arrange();
    HangUnderOwner(*this);
    FinishOwnerAfterCompanion(m_pParent);
}

void CTwoColumnAssistMaker::Connect()
{
    if (m_children.empty()) {
        return;
    }
    SuspendOwnerLine(*this, m_children.back()->m_ptCentre.y);
}

void CTwoColumnAssistMaker::ConnectAsCompanion()
{
    if (m_pParent == nullptr || m_children.empty()) {
        return;
    }
    // Connect set the owner's line aside, so it has to come back before the assistants are joined.
    ResumeOwnerLine(*this);
    CMultiColumnLineMaker::Connect();
    HandLineToOwner(*this, true);
}

}  // namespace nsLayout
