/*
 * Runs a save from the caller's choice to a result code. Save finds the project behind the chosen
 * object, lets a CSaveFilter settle which project is written, and picks a writer by extension or
 * format id. If the writer targets an older version, a copy is brought down to it first. The
 * writer then runs as a command inside one step of the written project, whose last error becomes
 * the result. At the end the source's format id and saved date are either moved forward or put
 * back.
 */
#include <vector>

#include "core/CProject.h"
#include "core/TypeCodes.h"
#include "core/XCommand.h"
#include "core/XIterator.h"
#include "core/XSaveChoice.h"
#include "definitions/FormulaChecks.h"
#include "definitions/XChFieldDef.h"
#include "entities/XChScenario.h"
#include "entities/XChSubChart.h"
#include "model/XChart.h"
#include "platform/locale/SystemLocale.h"
#include "storage/CSerializer.h"
#include "storage/FileResult.h"
#include "storage/FormatIds.h"
#include "storage/SaveDispatch.h"
#include "storage/SaveFilter.h"
#include "storage/SaveServices.h"
#include "styles/CFieldDefStyle.h"
#include "styles/CFormula6.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"

namespace ywx {

namespace {

// The project's last-saved date and the pair of is-set flags beside its dates.
constexpr int32_t kPropSavedDate = 88;
constexpr int32_t kPropDateFlags = 97;
constexpr int kDateFlagCount = 2;
// The save flags of the callers.
constexpr int32_t kSaveFlagStreamOfProject = 1;
// With this flag the source takes on the new format id and, after a successful save, the new saved
// date.
constexpr int32_t kSaveFlagOwnFile = 2;
// The style flag of the sub-charts the oldest formats drop.
constexpr uint32_t kSubChartDroppedByOldFormats = 0x400000;

// The date carries a meaning only together with isSet, so both are read and restored as a pair.
struct SSavedDate {
    double date = 0;
    bool isSet = false;
};

SSavedDate ReadSavedDate(CProject& project)
{
    SSavedDate saved;
    saved.isSet = project.GetValue(CProject::kValueSecond, &saved.date);
    return saved;
}

void WriteSavedDate(CProject& project, const SSavedDate& saved)
{
    // The two flags are stored as one array, so the first has to be read back or writing the
    // second would overwrite it. A project with the first date set and no saved date gets {1, 0}.
    const bool firstSet = project.GetValue(CProject::kValueFirst, nullptr);
    const uint8_t flags[kDateFlagCount] = {static_cast<uint8_t>(firstSet ? 1 : 0),
                                           static_cast<uint8_t>(saved.isSet ? 1 : 0)};
    project.SetPropertyById(kPropDateFlags, flags, kDateFlagCount);
    double date = saved.date;
    project.SetPropertyById(kPropSavedDate, &date, 0);
}

// A field that yields no formula counts as supported, so it is left as it is.
bool IsFieldKindSupported(XChFieldDef& field, int32_t version)
{
    CFormula6 formula(CFormula6::kAllFieldsMask);
    return !field.GetFormula(formula) || IsFormulaStorable(formula, version);
}

// Brings the project down to an older version: what that version cannot hold is stored as plain
// values, then every object takes the version's forms.
void DowngradeProject(CProject& target, XSaveChoice& choice, int32_t formatId, int32_t version)
{
    if (formatId < kFirstFormatWithSubCharts) {
        RemoveMarkedSubCharts(target);
    }
    uint32_t options = 0;
    if (!choice.GetSaveOptions(&options)) {
        options = 0;
    }
    // With this option set, CSaveFilter has already turned the formula fields into stored ones, so
    // the search is skipped.
    if ((options & kSaveOptionStoreFormulas) == 0) {
        std::vector<XPtr<XObj>> unsupported;
        XPtr<XIterator> fields;
        target.GetFieldDefs(&fields);
        for (const XPtr<XObj>& object : ItemsOf(fields.Get())) {
            XPtr<XChFieldDef> field = XPtr<XChFieldDef>::Cast(object.Get());
            if (field && !IsFieldKindSupported(*field, version)) {
                unsupported.push_back(object);
            }
        }
        // The fields are collected first so that all changes share one step, and no step is opened
        // when there is nothing to change.
        if (!unsupported.empty()) {
            target.BeginDoing(0, 0, false);
            for (const XPtr<XObj>& field : unsupported) {
                XPropAuto<CPropT<CFieldDefStyle, kPropFieldDefStyle>> stored(
                    CFieldDefStyle::kMaskFieldClass);
                stored.fieldClass = CFieldDefStyle::kFieldClassStored;
                target.ExecuteCommand(XCommand::InitKind6WithObject(&stored, field.Get()));
            }
            target.EndDoing(0, false);
        }
    }
    // This comes after the fields were changed, so the version's forms are built from the stored
    // fields.
    target.BeginDoing(0, 0, false);
    target.CacheAllFmt(version);
    target.EndDoing(0, false);
}

}  // namespace

// Deletes one marked sub-chart per pass and lists the sub-charts afresh each time. With two marked
// sub-charts and one unmarked, the list goes from 3 to 2 to 1.
void RemoveMarkedSubCharts(CProject& project)
{
    XPtr<XIterator> scenarios;
    project.GetScenarios(&scenarios);
    for (const XPtr<XObj>& scenarioObject : ItemsOf(scenarios.Get())) {
        XPtr<XChScenario> scenario = XPtr<XChScenario>::Cast(scenarioObject.Get());
        if (!scenario) {
            continue;
        }
        XPtr<XIterator> charts;
        scenario->GetCharts(charts);
        for (const XPtr<XObj>& chartObject : ItemsOf(charts.Get())) {
            XPtr<XChart> chart = XPtr<XChart>::Cast(chartObject.Get());
            if (!chart) {
                continue;
            }
            // Each deletion shortens the list, so the walk ends.
            for (;;) {
                XPtr<XIterator> subCharts;
                chart->GetSubCharts(subCharts);
                const std::vector<XPtr<XObj>> list = ItemsOf(subCharts.Get());
                // A chart's last sub-chart stays even when it is marked, so this never empties a
                // chart.
                if (list.size() <= 1) {
                    break;
                }
                XObj* marked = nullptr;
                for (const XPtr<XObj>& subChart : list) {
                    CDataUnknown* data = subChart->AsDataObject();
                    if (data && (data->GetStateBits() & kSubChartDroppedByOldFormats)) {
                        marked = subChart.Get();
                        break;
                    }
                }
                if (!marked) {
                    break;
                }
                const size_t before = list.size();
                project.ExecuteCommand(XCommand::InitKind4ForObject(marked));
                XPtr<XIterator> after;
                chart->GetSubCharts(after);
                // If the deletion had no effect, the same sub-chart would be found again on the
                // next pass, so the walk of this chart stops here.
                if (!after || static_cast<size_t>(after->GetCount()) >= before) {
                    break;
                }
            }
        }
    }
}

int32_t CSerializer::Save(XSaveChoice& choice, XSaveBytes& sink, int32_t formatId,
                          const QString* extension, int32_t saveFlags)
{
    XObj* saveObject = choice.GetSaveObject();
    // A selection is traced to its project through its root sub-chart.
    if (XPtr<XSelection> selection = XPtr<XSelection>::Cast(saveObject)) {
        saveObject = selection->GetRootSubChart();
    }
    XPtr<CProject> source(OwningProjectOf(saveObject));
    if (!source) {
        return kResultNoSaveProject;
    }
    const int32_t currentId = source->GetFormatId();
    // A template can go into another template format or an object stream, but not into an ordinary
    // project format.
    if (IsTemplateFormatId(currentId) && !IsTemplateFormatId(formatId) &&
        !IsObjectStreamFormat(formatId)) {
        return kFileNoReaderOrWriter;
    }
    XPtr<CSaveFilter> filter(new CSaveFilter(choice, sink));
    // The filter's constructor reports failure by holding no project, for instance when the copy
    // could not be made or the choice refused it.
    if (!filter->GetProject()) {
        return kResultNothingToWrite;
    }

    // This is also the answer when neither attempt below creates a writer.
    int32_t code = kFileNoReaderOrWriter;
    XPtr<XDataWriter> writer;
    // For kFormatAny the extension is tried first, through a separate id. formatId changes only if
    // that attempt gives a writer, so the fallback below still starts from kFormatAny.
    if (formatId == kFormatAny && extension && !extension->isEmpty()) {
        int32_t workingId = kFormatByExtension;
        if (CreateWriter(workingId, extension, *filter, writer)) {
            formatId = workingId;
        }
    }
    if (!writer) {
        CreateWriter(formatId, extension, *filter, writer);
    }
    if (writer) {
        const int32_t version = writer->GetTargetVersion();
        if (version != kCurrentVersionCode) {
            // Bringing the project down to an older version changes it: a copy takes that.
            if (!filter->SwitchToCopy()) {
                return kResultNothingToWrite;
            }
            DowngradeProject(*filter->GetTargetProject(), choice, formatId, version);
            // The downgrade ran commands on the copy, and their pending update info is dropped
            // before the writer's command runs.
            filter->SettleCopy();
        }
        XPtr<CProject> target(filter->GetTargetProject());
        XPtr<XIterator> problems;
        // Losses are confirmed before the format id and saved date are touched, so a refusal
        // leaves both as they were.
        if (writer->CheckLosses(*target, problems) && !choice.ConfirmLosses(problems.Get())) {
            return kFileStopped;
        }
        int32_t newId = target->GetFormatId();
        if (IsTemplateFormatId(newId) != IsTemplateFormatId(currentId)) {
            return kFileNoReaderOrWriter;
        }
        // A save that does not stand for the source, such as one of a full copy, must not move the
        // source's format id or date, so the own-file flag is dropped.
        if (!filter->WritesForSource()) {
            saveFlags &= ~kSaveFlagOwnFile;
        }
        target->BeginDoing(0, 0, true);
        if (!IsTemplateFormatId(currentId)) {
            // A stream of the project keeps the project's own format id instead of the stream's.
            // An id that is not a project format, or is the oldest one, is replaced by the newest.
            if (IsObjectStreamFormat(formatId) && (saveFlags & kSaveFlagStreamOfProject)) {
                if (!IsProjectFormat(newId) || newId == kOldestProjectFormat) {
                    newId = kNewestProjectFormat;
                }
                target->SetCodePair(newId, -1);
            } else {
                target->SetCodePair(formatId, -1);
            }
        }
        // The old date must be read before the target is stamped, because source and target can be
        // the same project.
        const SSavedDate oldDate = ReadSavedDate(*source);
        const SSavedDate now{qvplatform::CurrentOleDate(), true};
        WriteSavedDate(*target, now);
        target->ExecuteCommand(XCommand::XCommandWithObject(kCmdRunWriter, writer.Get(), nullptr));
        code = target->GetLastError();
        // Codes that are not failures all become kFileOk, so callers see one success value.
        if (!IsFailureCode(code)) {
            code = kFileOk;
        }
        target->EndDoing(0, false);

        // The source is set explicitly in both branches, since it may itself have been the target
        // and already carry the new values. A failed own-file save gets its old date back; other
        // saves restore the old format id and date whatever the result.
        if (saveFlags & kSaveFlagOwnFile) {
            if (!IsTemplateFormatId(currentId)) {
                source->SetCodePair(formatId, -1);
            }
            WriteSavedDate(*source, IsFailureCode(code) ? oldDate : now);
        } else {
            if (!IsTemplateFormatId(currentId)) {
                source->SetCodePair(currentId, -1);
            }
            WriteSavedDate(*source, oldDate);
        }
    }
    source->SetLastError(code, IsFailureCode(code));
    return source->GetLastError();
}

}  // namespace ywx
