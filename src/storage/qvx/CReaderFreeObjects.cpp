#include "entities/XChSubChart.h"
#include "storage/DesignApplier.h"
#include "storage/qvx/CReader.h"
#include "storage/qvx/OlderReaderState.h"

namespace QVX {

void CReader::ReadFreeObjects(uint16_t, size_t, const uint8_t*) {}
void CReader::ReadAuxLineGroup(uint16_t, size_t, const uint8_t*) {}

void CReader::FinishOlderRead()
{
    if (m_currentSubChart) {
        ywx::ApplyDesignToSelection(m_currentSubChart.Get(), nullptr, nullptr, 0);
    }
}

}  // namespace QVX
