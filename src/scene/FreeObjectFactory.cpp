#include "scene/FreeObjectFactory.h"

#include "scene/CQVFreeObjBox.h"

namespace ywx {

CQVFreeObj* CFreeObjectFactory::MakeLegend(XChDrawing* /*drawing*/, CQVChart* /*chart*/,
                                           bool /*background*/)
{
    return nullptr;  // made once the class exists
}

CQVFreeObj* CFreeObjectFactory::MakeComment(XChDrawing* /*drawing*/, CQVChart* /*chart*/)
{
    return nullptr;  // made once the class exists
}

CQVFreeObj* CFreeObjectFactory::MakeFreeLine(XChDrawing* /*drawing*/, CQVChart* /*chart*/,
                                             bool /*background*/)
{
    return nullptr;  // made once the class exists
}

CQVFreeObj* CFreeObjectFactory::MakeFreeBox(XChDrawing* drawing, CQVChart* chart, bool background)
{
    if (drawing == nullptr) {
        return nullptr;
    }
    auto* box = new CQVFreeObjBox(drawing, chart, background);
    box->Recalc();
    return box;
}

CQVLineLabel* CFreeObjectFactory::MakeLineLabel(XChDrawing* /*drawing*/, CQVChart* /*chart*/)
{
    return nullptr;  // made once the class exists
}

void StartFreeObjects()
{
    static CFreeObjectFactory factory;
    RegisterFreeObjectFactory(&factory);
}

}  // namespace ywx
