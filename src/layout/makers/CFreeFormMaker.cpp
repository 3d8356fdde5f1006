#include "layout/makers/CFreeFormMaker.h"

#include "layout/IContour.h"
#include "layout/makers/LayoutMakerFactory.h"

namespace nsLayout {

CFreeFormMaker::CFreeFormMaker(IContour* box, int /*routing*/)
    : CDrillMaker(box, box->IsDrillDown())
{
}

CFreeFormMaker::~CFreeFormMaker() = default;

void CFreeFormMaker::PlaceLeftToRight() {}
void CFreeFormMaker::PlaceRightToLeft() {}
void CFreeFormMaker::PlaceBottomUp(LUnit) {}
void CFreeFormMaker::Arrange() {}
void CFreeFormMaker::ComputeConnectionPoints()
{
    CDrillMaker::ComputeConnectionPoints();
}
void CFreeFormMaker::Connect() {}
void CFreeFormMaker::SetAttachFromTop(LUnit d)
{
    CDrillMaker::SetAttachFromTop(d);
}
void CFreeFormMaker::OnEnterPlace(int, LUnit) {}
void CFreeFormMaker::OnEnterRelease() {}
void CFreeFormMaker::SetOpenDirections(int, bool) {}
void CFreeFormMaker::SetLineEnds(int, int) {}
void CFreeFormMaker::SetEntrySides(int, bool) {}
ISegment* CFreeFormMaker::ConnectToParentFreeForm(const ywx::CDPoint&, const ywx::CDPoint&)
{
    return nullptr;  // not built yet
}
void CFreeFormMaker::GetPassItems(EPass, std::vector<CPassItem>&) {}
void CFreeFormMaker::RefreshLinkGeometry() {}
void CFreeFormMaker::PermuteSides(const int[4]) {}
void CFreeFormMaker::BuildRoute() {}

}  // namespace nsLayout
