#include "boxes/CQVGroupBox.h"

#include "model/XChPosition.h"

namespace ywx {

CQVGroupBox::CQVGroupBox(CQVChart* chart)
    : CQVElement(chart), m_connector(std::make_unique<CQVConnector>(this))
{
}

CQVGroupBox::~CQVGroupBox() = default;

void CQVGroupBox::SetPosition(XChPosition* position)
{
    m_position = position;
}

}  // namespace ywx
