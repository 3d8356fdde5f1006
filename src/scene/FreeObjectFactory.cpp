/*
 * Creates the scene's free objects behind the layout's factory interface: every Make method
 * forwards to one template, which builds the element, computes its geometry and returns it as a
 * raw pointer.
 */
#include "scene/FreeObjectFactory.h"

#include "scene/CQVComment.h"
#include "scene/CQVFreeObjBox.h"
#include "scene/CQVFreeObjLine.h"
#include "scene/CQVLegend.h"
#include "scene/CQVLineLabel.h"

namespace ywx {

namespace {

// A new element of the drawing, its geometry computed; none without a drawing.
template <class Element, class... Args>
Element* MakeRecalced(XChDrawing* drawing, CQVChart* chart, Args... args)
{
    // Each Make method passes this null straight on, so its caller has to allow for it.
    if (drawing == nullptr) {
        return nullptr;
    }
    // The factory keeps no pointer to the element and never deletes it.
    auto* element = new Element(drawing, chart, args...);
    element->Recalc();
    return element;
}

}  // namespace

CQVFreeObj* CFreeObjectFactory::MakeLegend(XChDrawing* drawing, CQVChart* chart, bool background)
{
    return MakeRecalced<CQVLegend>(drawing, chart, background);
}

CQVFreeObj* CFreeObjectFactory::MakeComment(XChDrawing* drawing, CQVChart* chart)
{
    return MakeRecalced<CQVComment>(drawing, chart);
}

CQVFreeObj* CFreeObjectFactory::MakeFreeLine(XChDrawing* drawing, CQVChart* chart, bool background)
{
    return MakeRecalced<CQVFreeObjLine>(drawing, chart, background);
}

CQVFreeObj* CFreeObjectFactory::MakeFreeBox(XChDrawing* drawing, CQVChart* chart, bool background)
{
    return MakeRecalced<CQVFreeObjBox>(drawing, chart, background);
}

CQVLineLabel* CFreeObjectFactory::MakeLineLabel(XChDrawing* drawing, CQVChart* chart)
{
    return MakeRecalced<CQVLineLabel>(drawing, chart);
}

void StartFreeObjects()
{
    // Static storage keeps the registered address valid after this function returns, and repeated
    // calls hand over the same object.
    static CFreeObjectFactory factory;
    RegisterFreeObjectFactory(&factory);
}

}  // namespace ywx
