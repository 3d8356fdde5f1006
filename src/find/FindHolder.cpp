/*
 * Joins the application, the find window and the searches. The frame with its settings and three
 * processors is made on first use, and each registered callback gets one find state. Notices from
 * the application lead through OnNotify to OnSelection, which makes the state of the shown
 * sub-chart current and publishes its settings; data changes mark the states stale. Execute then
 * works on the current state with the processor of the current mode. The window follows the Shown
 * property through a trigger, so commands set properties and do not open it directly.
 */
#include "find/FindHolder.h"

#include <QMessageBox>
#include <algorithm>

#include "app/ChartAppImpl.h"
#include "core/CDataFactory.h"
#include "core/XChartApp.h"
#include "core/XProject.h"
#include "entities/XChSubChart.h"
#include "find/FindBaseDlg.h"
#include "find/FindInfo.h"
#include "find/FindProcessors.h"
#include "scene/CQVChart.h"
#include "scene/CQVSelection.h"
#include "view/CQVView.h"
#include "view/ViewInterfaces.h"

namespace nsFind {

using namespace ywx;

namespace {

// The modes the Find command offers: Find and Advanced Find, and Replace with it.
constexpr int kModesFind = kModeFind | kModeAdvanced;
// Modes are single bits joined with OR, and ShowWindow tests them with AND to choose the pages.
constexpr int kModesWithReplace = kModeFind | kModeReplace | kModeAdvanced;
const char* const kCaptionFind = "Find";
const char* const kCaptionFindReplace = "Find and Replace";

// One runner serves the whole program; it is made on first use and starts empty, which means a
// real message box.
FindHolder::MessageRunner& MessageRunnerSlot()
{
    static FindHolder::MessageRunner runner;
    return runner;
}

// The project whose data the object belongs to; null for none.
XProject* OwningProject(XObj* object)
{
    // Each step may yield null: an object that is no data object, data without a factory, or a
    // root that is no project all end in a null result.
    CDataUnknown* data = object != nullptr ? object->AsDataObject() : nullptr;
    CDataFactory* factory = data != nullptr ? data->GetDataFactory() : nullptr;
    return factory != nullptr ? dynamic_cast<XProject*>(factory->GetRootObject()) : nullptr;
}

int RunMessageBox(QWidget* owner, const QString& text, const QString& caption, int style)
{
    const bool yesNo = (style & IFindHolderLink::kMbYesNo) == IFindHolderLink::kMbYesNo;
    QMessageBox box(yesNo ? QMessageBox::Question : QMessageBox::Information, caption, text,
                    yesNo ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok, owner);
    const int pressed = box.exec();
    switch (pressed) {
        case QMessageBox::Yes:
            return IFindHolderLink::kIdYes;
        case QMessageBox::No:
            return IFindHolderLink::kIdNo;
        case QMessageBox::Ok:
            return IFindHolderLink::kIdOk;
        // Whatever Qt returns besides the three buttons counts as Cancel.
        default:
            return IFindHolderLink::kIdCancel;
    }
}

}  // namespace

namespace Utils {

FindInfoSettingsAndSearchAreaHandler::FindInfoSettingsAndSearchAreaHandler(
    nsProp::CProperty<std::shared_ptr<FindInfoSettings>>* current,
    nsProp::CProperty<ESearchArea>* target)
    : BaseDelegate<std::shared_ptr<FindInfoSettings>>(current), m_target(target)
{
    if (current != nullptr) {
        const std::shared_ptr<FindInfoSettings> now = current->Get();
        OnChanging(&now, &now);
    }
}

FindInfoSettingsAndSearchAreaHandler::~FindInfoSettingsAndSearchAreaHandler()
{
    m_rule.reset();
}

bool FindInfoSettingsAndSearchAreaHandler::OnChanging(
    const std::shared_ptr<FindInfoSettings>* /*oldValue*/,
    const std::shared_ptr<FindInfoSettings>* newValue)
{
    // A rule watches the SelectionState of one settings object, so each change of the current
    // settings needs a new rule. With null settings m_rule ends up null and the search area no
    // longer reacts to the selection.
    std::shared_ptr<ChangePropertyHandler<ESelectionState>> rule;
    if (*newValue && m_target != nullptr) {
        // Without a selection there is nothing to search in but the sub-chart shown.
        rule =
            std::make_shared<ChangePropertyHandler<ESelectionState>>(&(*newValue)->SelectionState);
        rule->AddAction(kNothingSelected, std::make_shared<PropValueSetter<ESearchArea>>(
                                              kAreaActiveSubChart, m_target));
    }
    m_rule = std::move(rule);
    return true;
}

}  // namespace Utils

bool FindHolder::ShowFindUITrigger::OnChanging(const bool* /*oldValue*/, const bool* newValue)
{
    if (m_holder != nullptr) {
        m_holder->ShowWindow(*newValue);
    }
    return true;
}

FindHolder::FindHolder(XChartApp* owner)
{
    if (owner != nullptr) {
        Attach(owner, false);
    }
    // The frame has to exist before the two handlers are made, since they take addresses of
    // properties in its settings.
    GetDialog();
    const std::shared_ptr<CommonSettings> common = GetCommonSettings();
    m_showTrigger = std::make_shared<ShowFindUITrigger>(&common->Shown, this);
    m_areaHandler = std::make_shared<Utils::FindInfoSettingsAndSearchAreaHandler>(
        &common->CurrentSettings, &GetReplaceSettings()->SearchArea);
}

FindHolder::~FindHolder()
{
    // Detaching comes first so that no notice reaches a half-emptied holder. The show trigger must
    // go before the frame: a change of Shown after that would call ShowWindow, and GetDialog would
    // make a new frame.
    Detach(nullptr);
    m_areaHandler.reset();
    m_current.reset();
    m_states.clear();
    m_showTrigger.reset();
    m_frame.reset();
    m_processors.clear();
    m_lastSelection.clear();
}

void FindHolder::SetMessageRunner(MessageRunner runner)
{
    MessageRunnerSlot() = std::move(runner);
}

const std::shared_ptr<CFindBaseDlg>& FindHolder::GetDialog()
{
    // m_frame is still null while the CFindBaseDlg constructor runs with this holder, so that
    // constructor must not call back into GetDialog, or it would start another frame. The window's
    // parent is null when there is no owner.
    if (!m_frame) {
        XChartApp* owner = GetOwner();
        m_frame = std::make_shared<CFindBaseDlg>(
            this, owner != nullptr ? owner->GetMainAppWindow() : nullptr);
        m_processors[kModeFind] = std::make_shared<CFProcFind>(m_frame.get());
        m_processors[kModeReplace] = std::make_shared<CFProcReplace>(m_frame.get());
        m_processors[kModeAdvanced] = std::make_shared<CFProcAdvFind>(m_frame.get());
    }
    return m_frame;
}

std::shared_ptr<CommonSettings> FindHolder::GetCommonSettings()
{
    return GetDialog()->GetCommonSettings();
}

std::shared_ptr<ReplaceSettings> FindHolder::GetReplaceSettings()
{
    return GetDialog()->GetReplaceSettings();
}

IFindProcessor* FindHolder::GetProcessor(int mode) const
{
    // The map is filled by GetDialog, so before the first call of that, and for a mode without a
    // processor, the answer is null.
    const auto found = m_processors.find(mode);
    return found != m_processors.end() ? found->second.get() : nullptr;
}

// ---- IFindHolder ----

std::shared_ptr<IFindInfo> FindHolder::GetFindInfo(IFindCallback* callback)
{
    GetDialog();
    // Asking again with the same callback gives the same state, so one view never has two.
    for (const std::shared_ptr<FindInfo>& state : m_states) {
        if (state->GetCallback() == callback) {
            return state;
        }
    }
    auto state = std::make_shared<FindInfo>(callback, GetCommonSettings(), GetReplaceSettings());
    m_states.push_back(state);
    return state;
}

void FindHolder::ReleaseFindInfo(IFindCallback* callback)
{
    const auto found = std::find_if(
        m_states.begin(), m_states.end(),
        [callback](const std::shared_ptr<FindInfo>& s) { return s->GetCallback() == callback; });
    if (found == m_states.end()) {
        return;
    }
    // The current state is let go before its entry is erased. CurrentSettings is cleared only
    // while it still holds this state's settings, so settings published for another chart stay.
    if (*found == m_current) {
        const std::shared_ptr<CommonSettings> common = GetCommonSettings();
        if (common->CurrentSettings.Get() == m_current->GetSettings()) {
            common->CurrentSettings.Set(nullptr);
        }
        m_current.reset();
    }
    m_states.erase(found);
}

int FindHolder::ShowMessage(const QString& text, const QString* caption, int style)
{
    const std::shared_ptr<CFindBaseDlg>& frame = GetDialog();
    // A null caption becomes an empty one, so the runner and the message box both get a valid
    // string.
    const QString shownCaption = caption != nullptr ? *caption : QString();
    if (const MessageRunner& runner = MessageRunnerSlot()) {
        return runner(text, shownCaption, style);
    }
    return RunMessageBox(frame->GetWindow(), text, shownCaption, style);
}

nsProp::CProperty<EFindMode>* FindHolder::GetMode()
{
    // This pointer and those from the getters below lead into the settings of the frame, which the
    // call makes if needed; they are not owned by the caller.
    return &GetCommonSettings()->Mode;
}

nsProp::CProperty<int>* FindHolder::GetAvailableModes()
{
    return &GetCommonSettings()->AvailableModes;
}

nsProp::CProperty<QString>* FindHolder::GetCaption()
{
    return &GetCommonSettings()->Caption;
}

nsProp::CProperty<bool>* FindHolder::GetShown()
{
    return &GetCommonSettings()->Shown;
}

nsProp::CProperty<QString>* FindHolder::GetFindWhat()
{
    return &GetCommonSettings()->FindWhat;
}

nsProp::CProperty<std::shared_ptr<FindsHistories>>* FindHolder::GetHistories()
{
    return &GetCommonSettings()->Histories;
}

bool FindHolder::Execute(int flags)
{
    GetDialog();
    // With no current chart there is nothing to search, and a command asking for its state gets
    // false.
    if (!m_current) {
        return false;
    }
    // Keep the state alive through the search: a message box may let a view close.
    const std::shared_ptr<FindInfo> state = m_current;
    IFindProcessor* processor = GetProcessor(GetCommonSettings()->Mode.Get());
    // A query attaches too when the data changed since the list was built, so that its answer
    // speaks of the changed chart.
    if (processor != nullptr && ((flags & kExecuteQuery) == 0 || state->IsStale())) {
        // Flags 0 and 2 lack the query bit and attach on every call; flag 1 attaches only while
        // the state is stale.
        processor->AttachFindState(state.get(), false);
    }
    if (XChartApp* owner = GetOwner()) {
        // The search goes on even when an editor refuses to stop.
        owner->SetActiveEditor(nullptr);
    }
    return state->Execute(flags);
}

// ---- IFindHolderLink ----

std::shared_ptr<void> FindHolder::RegisterCallback(IFindCallback* callback)
{
    if (callback == nullptr) {
        return nullptr;
    }
    // The caller shares ownership of the state, which can therefore outlive its entry in m_states
    // after UnregisterCallback.
    return GetFindInfo(callback);
}

void FindHolder::UnregisterCallback(IFindCallback* callback)
{
    ReleaseFindInfo(callback);
}

int FindHolder::ShowMessage(const QString& text, const QString& caption, int flags)
{
    // Passing the address selects the other overload, here with a caption that is never null.
    return ShowMessage(text, &caption, flags);
}

// ---- Notifications ----

void FindHolder::OnChange(XUpdator& /*record*/)
{
    GetDialog();
    if (!m_current) {
        return;
    }
    // A running replacement changes the data itself and keeps its list.
    if (GetReplaceSettings()->ReplaceType.Get() != kReplaceTypeReplace) {
        // Every view's list speaks of the old data; each is built again once, when next used,
        // however many changes come before.
        for (const std::shared_ptr<FindInfo>& state : m_states) {
            state->MarkStale();
        }
    }
    // This runs during a replacement too, as the field definitions may change with the data;
    // RefreshFieldDefs returns early when they are still up to date.
    const std::shared_ptr<FindInfoSettings> settings = GetCommonSettings()->CurrentSettings.Get();
    if (settings) {
        RefreshFieldDefs(*settings, settings->SubChart.Get());
    }
}

void FindHolder::OnNotify(int32_t first, int32_t /*second*/)
{
    // Only a changed selection or a changed chart can alter the current state; other notices are
    // dropped.
    if (first != kViewNoticeSelection && first != kViewNoticeChart) {
        return;
    }
    XChartApp* owner = GetOwner();
    INavigation* navigation = owner != nullptr ? owner->GetNavigation() : nullptr;
    ISelectionChange* sink = navigation != nullptr ? navigation->GetActiveSelectionSink() : nullptr;
    // A sink that is no CQVView leaves subChart null, and so does a missing owner or navigation.
    // OnSelection is still called then, which clears the current state.
    auto* view = dynamic_cast<CQVView*>(sink);
    XPtr<XChSubChart> subChart;
    if (view != nullptr && view->GetChart() != nullptr) {
        view->GetChart()->GetSubChart(subChart);
    }
    std::vector<XObj*> positions;
    if (CQVSelection* selection = sink != nullptr ? sink->GetSelection() : nullptr) {
        selection->GetSelectedPositions(positions, false);
    }
    OnSelection(subChart.Get(), positions);
}

void FindHolder::OnProjectOpened(XObj* /*project*/)
{
    // Releases the objects held from the last selection; the next selection that is not empty then
    // counts as changed.
    m_lastSelection.clear();
}

void FindHolder::OnProjectClosing(XObj* /*project*/)
{
    // The held pointers would otherwise keep objects of the closing project referenced.
    m_lastSelection.clear();
}

void FindHolder::OnSelection(XChSubChart* subChart, const std::vector<XObj*>& positions)
{
    // Starts from no state, so a sub-chart that no callback claims leaves m_current null,
    // CurrentSettings is set to null below, and Execute answers false.
    m_current.reset();
    if (subChart != nullptr) {
        for (const std::shared_ptr<FindInfo>& state : m_states) {
            IFindCallback* callback = state->GetCallback();
            if (callback != nullptr && callback->GetSearchChart() == subChart) {
                m_current = state;
                break;
            }
        }
    }
    std::shared_ptr<FindInfoSettings> settings;
    if (m_current) {
        settings = m_current->GetSettings();
        settings->SubChart.Set(subChart);
        // Sorting by address and dropping nulls and duplicates makes the comparison independent of
        // order: for a selection B, A, A, null with A at the lower address the list is A, B, which
        // equals an earlier selection of A and B.
        std::vector<XObj*> sorted = positions;
        std::erase(sorted, nullptr);
        std::sort(sorted.begin(), sorted.end());
        sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
        // The sizes are compared first because this form of std::equal reads as many elements from
        // m_lastSelection as sorted has.
        const bool changed = sorted.size() != m_lastSelection.size() ||
                             !std::equal(sorted.begin(), sorted.end(), m_lastSelection.begin(),
                                         [](XObj* a, const XPtr<XObj>& b) { return a == b.Get(); });
        if (changed) {
            m_lastSelection.assign(sorted.begin(), sorted.end());
        }
        settings->SelectionState.Set(sorted.empty() ? kNothingSelected : kSomethingSelected);
        if (changed) {
            // A change stays pending until the list is next built.
            settings->SelectionChanged.Set(true);
        }
        RefreshFieldDefs(*settings, subChart);
    }
    // Published last, so handlers of CurrentSettings find the sub-chart, selection state and field
    // definitions already filled in.
    GetCommonSettings()->CurrentSettings.Set(settings);
}

void FindHolder::RefreshFieldDefs(FindInfoSettings& settings, XChSubChart* subChart)
{
    // A null sub-chart gives a null project, and the definitions are then made for no project.
    XProject* project = OwningProject(subChart);
    const std::shared_ptr<CProviderFieldDefs>& held = settings.FieldDefs.Get();
    if (held && held->IsUpToDate(project)) {
        return;
    }
    // Outdated definitions are replaced by a new object, not altered, so whoever still shares the
    // old one keeps it unchanged.
    settings.FieldDefs.Set(std::make_shared<CProviderFieldDefs>(project));
}

void FindHolder::ShowFindUI(bool withReplace)
{
    const std::shared_ptr<CommonSettings> common = GetCommonSettings();
    // The modes must be set before Shown: setting Shown leads to ShowWindow, which reads
    // AvailableModes to choose the pages of a new window.
    common->AvailableModes.Set(withReplace ? kModesWithReplace : kModesFind);
    common->Caption.Set(QString::fromLatin1(withReplace ? kCaptionFindReplace : kCaptionFind));
    common->Shown.Set(true);
    const EFindMode mode = common->Mode.Get();
    // Find and Advanced Find are kept; a mode left at Replace from earlier use goes back to Find,
    // even when the Replace page is offered.
    common->Mode.Set(mode == kModeFind || mode == kModeAdvanced ? mode : kModeFind);
}

void FindHolder::ShowWindow(bool show)
{
    const std::shared_ptr<CFindBaseDlg>& frame = GetDialog();
    // Hiding destroys only the window. The frame, the processors and the settings stay, so the
    // next showing starts from the same values.
    if (!show) {
        frame->DestroyWindow();
        return;
    }
    if (frame->GetWindow() == nullptr) {
        const int available = GetCommonSettings()->AvailableModes.Get();
        std::map<int, std::shared_ptr<IFindProcessor>> pages;
        // With the Find and Advanced Find bits set, the Replace entry gives 0 and is left out. The
        // pages share ownership of the processors with m_processors.
        for (const auto& [mode, processor] : m_processors) {
            if ((available & mode) != 0) {
                pages.emplace(mode, processor);
            }
        }
        frame->CreateWindowWithPages(pages);
    }
    // The window is asked for again because it may have been made just above; it can still be null
    // if none was created.
    if (QWidget* window = frame->GetWindow()) {
        window->show();
    }
}

}  // namespace nsFind
