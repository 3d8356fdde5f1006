#include "layout/makers/CMultiColumnMaker.h"

#include "layout/makers/CMultiColumnLineMaker.h"
#include "layout/makers/CMultiColumnTreeMaker.h"

namespace nsLayout {

CMultiColumnMaker::CMultiColumnMaker(IContour* box, int code) : CLayoutMaker(box, code) {}

void CMultiColumnMaker::OnTreeBuilt() {}

void CMultiColumnMaker::Arrange() {}

int CMultiColumnMaker::GetBandingOffset() const
{
    return 0;
}

int CMultiColumnMaker::RowOf(int) const
{
    return 0;
}

int CMultiColumnMaker::PlaceOf(int) const
{
    return 0;
}

int CMultiColumnMaker::GetRowCount() const
{
    return 0;
}

CMultiColumnLineMaker::CMultiColumnLineMaker(IContour* box, int code) : CMultiColumnMaker(box, code)
{
}

CMultiColumnLineMaker::CMultiColumnLineMaker(IContour* box, int code, int columns)
    : CMultiColumnMaker(box, code), m_columns(columns)
{
}

int CMultiColumnLineMaker::GetColumnsPerRow() const
{
    return 2 * m_columns;
}

void CMultiColumnLineMaker::PlaceColumns() {}

void CMultiColumnLineMaker::Connect() {}

CMultiColumnTreeMaker::CMultiColumnTreeMaker(IContour* box, int code) : CMultiColumnMaker(box, code)
{
}

int CMultiColumnTreeMaker::GetColumnsPerRow() const
{
    return m_columns;
}

void CMultiColumnTreeMaker::PlaceColumns() {}

void CMultiColumnTreeMaker::Connect() {}

}  // namespace nsLayout
