/*
 * Runs the layers' start-up steps once per process, the data model first.
 */
#include "boxes/ChartStartup.h"

#include <mutex>

#include "boxes/BoxLayoutBuilding.h"
#include "boxes/content/CQVBoxLayoutInfo.h"
#include "core/ModelStartup.h"
#include "layout/makers/CChartOutline.h"
#include "scene/FreeObjectFactory.h"
#include "scene/ThumbnailRendering.h"

namespace ywx {

void StartChartLayer()
{
    static std::once_flag once;
    // A concurrent caller waits here until the first run ends; a run that throws may be tried
    // again.
    std::call_once(once, [] {
        StartModel();
        StartBoxLayer();
        nsLayout::StartLayoutMakers();
        RegisterContentArrangers();
        StartFreeObjects();
        RegisterPreviewRenderer();
    });
}

}  // namespace ywx
