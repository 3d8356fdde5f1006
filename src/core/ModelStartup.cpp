/*
 * Runs the model's registration and installation steps in one fixed sequence, at most once to
 * completion per process. The steps take no arguments from the caller and report no status back,
 * so whatever they set up is reached through the registries and services themselves. A new
 * registration belongs inside the guarded block, where it shares the same guarantee.
 */
#include "core/ModelStartup.h"

#include <mutex>

#include "core/DataCreators.h"
#include "definitions/CBoxDesign.h"
#include "definitions/CClamping.h"
#include "definitions/CFieldDef.h"
#include "definitions/CIndex.h"
#include "definitions/DesignItemKinds.h"
#include "definitions/ProjectSetUp.h"
#include "definitions/StyleDefaultsRegistry.h"
#include "entities/DrawingContent.h"
#include "expressions/formulas/ChartFormulas.h"
#include "model/CPosition.h"
#include "model/ChartCommands.h"
#include "reports/CIndexItem.h"
#include "reports/CProfile.h"
#include "reports/CSummary.h"
#include "reports/ReportCreators.h"
#include "storage/CSerializer.h"
#include "storage/CollectUnusedFieldDefs.h"
#include "storage/DesignApplier.h"
#include "storage/copy/CSubChartKeeper.h"
#include "storage/copy/CopyServices.h"
#include "storage/templates/TemplateBuilding.h"
#include "styles/FormatRecordTypes.h"
#include "styles/StylePropertyKinds.h"
#include "undo/CTracking.h"
#include "util/NumberParsers.h"
#include "util/pictures/CQvImgMgr.h"

namespace ywx {

void StartModel()
{
    static std::once_flag once;
    // Threads that call at the same time wait here until the running call has finished, so none
    // returns to a half-filled model. If a step throws, the flag stays unset and the next call
    // starts again from the first step. No step may call StartModel itself, as it would wait on
    // its own call.
    std::call_once(once, [] {
        RegisterStylePropertyKinds();
        RegisterDataCreators();
        CFieldDef::BindCreator();
        CBoxDesign::BindCreators();
        BindReportCreators();
        CProfile::BindCreators();
        CIndexItem::BindCreator();
        CSummary::BindCreators();
        CClamping::BindCreators();
        CIndex::BindCreator();
        CTracking::BindCreators();
        InstallProjectSetUp();
        InstallCopyServices();
        InstallDesignApplier();
        InstallTemplateEntries();
        RegisterStyleDefaults();
        RegisterDesignItemKinds();
        RegisterFormatRecordTypes();
        CPosition::InstallServices();
        SetChartFormulaEngine(&GetFormulaEngine());
        InstallChartCommands();
        StartDrawingContent();
        StartStorage();
        // Only the maker function is handed over; no keeper is made at this point.
        SetSubChartKeeperMaker(&CSubChartKeeper::Make);
        CCollectFDAction::RegisterBuiltInReferences();
        RegisterDefaultAmountParser();
        // The readers store the pictures a file embeds through the project's picture manager.
        StartPictures();
    });
}

}  // namespace ywx
