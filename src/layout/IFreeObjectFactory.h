#pragma once

namespace ywx {

class CQVChart;
class CQVFreeObj;
class CQVLineLabel;
class XChDrawing;

// Makes the scene elements of a chart's drawings. The free-object classes register one at the
// chart layer's start-up; without one a chart shows no free objects and no line labels. Every
// maker answers a new element owned by the caller, or null when it makes none.
class IFreeObjectFactory {
public:
    virtual ~IFreeObjectFactory() = default;

    virtual CQVFreeObj* MakeLegend(XChDrawing* drawing, CQVChart* chart, bool background) = 0;
    virtual CQVFreeObj* MakeComment(XChDrawing* drawing, CQVChart* chart) = 0;
    virtual CQVFreeObj* MakeFreeLine(XChDrawing* drawing, CQVChart* chart, bool background) = 0;
    virtual CQVFreeObj* MakeFreeBox(XChDrawing* drawing, CQVChart* chart, bool background) = 0;
    // The label of the connecting line into the box the drawing is bound to.
    virtual CQVLineLabel* MakeLineLabel(XChDrawing* drawing, CQVChart* chart) = 0;
};

// Registers the factory (not owned; null takes it away again) and answers the registered one.
void RegisterFreeObjectFactory(IFreeObjectFactory* factory);
IFreeObjectFactory* GetFreeObjectFactory();

}  // namespace ywx
