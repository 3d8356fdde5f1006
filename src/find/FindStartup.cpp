/*
 * Connects the reader's views and documents to the find code through two registered callbacks. One
 * finds the find holder for a view, the other opens the box named by chart link parameters.
 */
#include "find/FindStartup.h"

#include <QString>

#include "app/CQuorvinDocBase.h"
#include "app/CQuorvinReaderDoc.h"
#include "app/CQuorvinReaderView.h"
#include "core/CProject.h"
#include "core/XChartApp.h"
#include "find/FindHolder.h"
#include "find/LinkParameters.h"

namespace nsFind {

using namespace ywx;

bool ApplyChartLinkParameters(CProject& project, const QString& parameters,
                              IChartLinkOpener* opener)
{
    // Without an opener there is nothing to navigate with, so the parameters are not even parsed.
    if (opener == nullptr) {
        return false;
    }
    return nmPars::OpenLinkParameters(
        parameters, nmPars::SSeparators(), &project,
        [opener](XObj* box, XChart* chart) { return opener->NavigateToItem(box, chart); });
}

void StartFind()
{
    // The holder is looked up through the view's document and application; if either is absent,
    // the answer is null.
    CQuorvinReaderView::SetFindHolderLookup([](CQuorvinReaderView& view) -> IFindHolderLink* {
        CQuorvinReaderDoc* document = view.GetDocument();
        XChartApp* app = document != nullptr ? document->GetApp() : nullptr;
        return app != nullptr ? app->GetFindHolder() : nullptr;
    });
    CQuorvinDocBase::SetLinkParameterHandler(&ApplyChartLinkParameters);
}

}  // namespace nsFind
