/*
 * Answers the active chart view through the notify interface, null without one.
 */
#include "core/XChartApp.h"

#include "core/XNotify.h"

namespace ywx {

CQVView* XChartApp::GetActiveChartView()
{
    XNotify* notify = GetNotifyIf();
    return notify ? notify->GetActiveChartView() : nullptr;
}

}  // namespace ywx
