#pragma once

#include "layout/IFreeObjectFactory.h"

namespace ywx {

// Makes the scene elements of a chart's drawings: free boxes (shapes, text boxes and pictures),
// free lines, comments, legends and line labels. Every element made is recomputed once before
// the chart takes it.
class CFreeObjectFactory final : public IFreeObjectFactory {
public:
    CQVFreeObj* MakeLegend(XChDrawing* drawing, CQVChart* chart, bool background) override;
    CQVFreeObj* MakeComment(XChDrawing* drawing, CQVChart* chart) override;
    CQVFreeObj* MakeFreeLine(XChDrawing* drawing, CQVChart* chart, bool background) override;
    CQVFreeObj* MakeFreeBox(XChDrawing* drawing, CQVChart* chart, bool background) override;
    CQVLineLabel* MakeLineLabel(XChDrawing* drawing, CQVChart* chart) override;
};

// Registers the program's factory; later calls do nothing.
void StartFreeObjects();

}  // namespace ywx
