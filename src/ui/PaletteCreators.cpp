/*
 * Keeps a table from palette id to the function that builds that side panel, so a caller can make
 * a panel by number without knowing its class. RegisterSidePanelCreators fills the table and
 * FindPaletteCreator reads it; ids not yet registered are simply not found. The table has no lock,
 * so calls from several threads need their own ordering.
 */
#include "ui/PaletteCreators.h"

#include <map>

#include "expressions/ui/CSearchCriteriaCtrl.h"
#include "panels/comments/CCommentPanel.h"
#include "panels/common/CQVPalette.h"
#include "panels/directory/CPersonsPalette.h"
#include "panels/directory/CXFindByPhoto.h"
#include "panels/profile/CProfilePanel.h"
#include "panels/reports/CReportPanel.h"
#include "panels/search/CSearchFrameWnd.h"
#include "panels/subcharts/CChartsViewCtrl.h"
#include "panels/summary/CSummaryPanel.h"
#include "panels/tree/CTreeFrame.h"

namespace ywx {

namespace {

std::map<int, PaletteCreator>& Creators()
{
    // Built on first use, so registering works even from another file's static initialiser.
    static std::map<int, PaletteCreator> creators;
    return creators;
}

}  // namespace

void RegisterPaletteCreator(int paletteId, PaletteCreator creator)
{
    // A second registration for the same id replaces the first.
    Creators()[paletteId] = std::move(creator);
}

void ClearPaletteCreators()
{
    Creators().clear();
}

const PaletteCreator* FindPaletteCreator(int paletteId)
{
    const auto it = Creators().find(paletteId);
    // An id stored with an empty function counts as unknown, so a non-null answer can be called.
    // The pointer leads into the map: adding other ids leaves it valid, ClearPaletteCreators does
    // not.
    return it != Creators().end() && it->second ? &it->second : nullptr;
}

void RegisterSidePanelCreators()
{
    RegisterSearchCriteriaCtrl();
    RegisterPaletteCreator(CQVPalette::kComments, &CreateCommentPanel);
    RegisterPaletteCreator(CQVPalette::kSummary, &CreateSummaryPanel);
    RegisterPaletteCreator(CQVPalette::kTree, &CreateTreePanel);
    RegisterPaletteCreator(CQVPalette::kDirectory, &CreatePersonsPalette);
    RegisterPaletteCreator(CQVPalette::kFindByPhoto, &CreateFindByPhoto);
    RegisterPaletteCreator(CQVPalette::kSubCharts, &CreateSubChartsPanel);
    RegisterPaletteCreator(CQVPalette::kReports, &CreateReportPanel);
    RegisterPaletteCreator(CQVPalette::kProfile, &CreateProfilePanel);
    // ShowSearchPanel takes the application before the parent and needs one more argument, so a
    // lambda adapts it to the PaletteCreator signature.
    RegisterPaletteCreator(
        CQVPalette::kSearch, [](IPaletteManager* owner, QWidget* parent, XChartApp* app) {
            return static_cast<CQVPalette*>(ShowSearchPanel(owner, app, parent, true));
        });
}

}  // namespace ywx
