#include "core/CProject.h"
#include "entities/XChSubChart.h"
#include "storage/DesignApplier.h"
#include "storage/FileResult.h"
#include "storage/qvx/CReader.h"
#include "storage/qvx/OlderReaderState.h"

namespace QVX {

void CReader::ReadFreeObjects(uint16_t, size_t, const uint8_t*) {}
void CReader::ReadAuxLineGroup(uint16_t, size_t, const uint8_t*) {}

void CReader::FinishOlderRead()
{
    constexpr int32_t kStoppable = 1;
    constexpr int32_t kOldestFormat = 1;
    if (m_currentSubChart &&
        !ywx::ApplyDesignToSelection(m_currentSubChart.Get(), nullptr, nullptr, kStoppable)) {
        throw CReadError{ywx::kFileStopped};
    }
    if (m_project) {
        m_project->SetCodePair(kOldestFormat, 0);
    }
}

}  // namespace QVX
