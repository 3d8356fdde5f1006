#include "app/ChartAppImpl.h"

#include <pwd.h>
#include <unistd.h>
#include <QDialog>
#include <QPointer>
#include <algorithm>

#include "app/AppProfile.h"
#include "app/CQVExtView.h"
#include "app/CQuorvinReaderView.h"
#include "core/CProject.h"
#include "entities/XChSubChart.h"
#include "find/FindHolder.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "platform/settings/RegistryStore.h"
#include "scene/CQVChart.h"
#include "scene/CQVSelection.h"
#include "ui/CDateFormatDlg.h"
#include "ui/CPswdDlg.h"
#include "ui/CQVRChildFrame.h"
#include "ui/dialogs/ProgramHelp.h"
#include "util/PathUtils.h"
#include "util/ProfileIni.h"
#include "view/CQVView.h"
#include "view/QVSECPanWnd.h"

namespace ywx {

namespace {

const QString kSettingsSection = QStringLiteral("Settings");
const QString kAltUserNameKey = QStringLiteral("AltUserName");

// A language code names translation files: letters, digits, "-" and "_" only.
bool IsPlainLanguageCode(const QString& code)
{
    if (code.isEmpty() || code.size() > 7) {
        return false;
    }
    for (const QChar c : code) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('-') &&
            c != QLatin1Char('_')) {
            return false;
        }
    }
    return true;
}

// The object a link leads to: the position it is linked to; null when it leads nowhere.
XPtr<XObj> LinkTargetOf(XObj* link)
{
    XPtr<XObj> target;
    auto* position = dynamic_cast<XChPosition*>(link);
    if (position == nullptr || !position->GetLinkedPosition(0, target)) {
        return {};
    }
    return target;
}

// Whether the model object belongs to the project, compared through their data factories.
bool IsOfProject(XObj* object, CProject* project)
{
    CDataUnknown* data = object != nullptr ? object->AsDataObject() : nullptr;
    return data != nullptr && project != nullptr &&
           data->GetDataFactory() == static_cast<CDataFactory*>(project);
}

// The chart that holds a chart, sub-chart or position; null for anything else.
XChart* ChartOfObject(XObj* object, XPtr<XChart>& holder)
{
    if (auto* chart = dynamic_cast<XChart*>(object)) {
        return chart;
    }
    if (auto* subChart = dynamic_cast<XChSubChart*>(object)) {
        return subChart->GetChart(&holder) ? holder.Get() : nullptr;
    }
    if (auto* position = dynamic_cast<XChPosition*>(object)) {
        return position->GetChart(&holder) ? holder.Get() : nullptr;
    }
    return nullptr;
}

// Shows the object in the view, or in the page of the view's window that shows the object's
// chart: a chart or sub-chart as a whole, anything else by its box. Answers the view that shows
// it; null when none could.
CQVView* ShowInView(CQVView& view, XObj* object)
{
    CQVView* target = &view;
    XPtr<XChart> holder;
    XChart* chart = ChartOfObject(object, holder);
    const CQVChart* scene = view.GetChart();
    if (chart != nullptr && scene != nullptr && scene->GetModelChart() != chart) {
        // A reader window keeps one page per chart: the object's chart comes forward there.
        if (CQVRChildFrame* frame = CQVRChildFrame::FrameOf(&view)) {
            if (CQuorvinReaderView* page = frame->ActivateChartPage(chart)) {
                target = page;
            }
        }
    }
    if (dynamic_cast<XChart*>(object) != nullptr || dynamic_cast<XChSubChart*>(object) != nullptr) {
        return target->OpenSubChart(object, nullptr);
    }
    target->GoToObject(object, false, false);
    CQVSelection* selection = target->GetSelection();
    return selection != nullptr && !selection->IsEmpty() ? target : nullptr;
}

}  // namespace

// ---- CQVIFHolderFake ----

CQVIFHolderFake::CQVIFHolderFake(const QLocale& userLocale, const QString& programFolder)
    : CLocaleServices(userLocale, programFolder)
{
}

CQVIFHolderFake::~CQVIFHolderFake() = default;

// ---- CChartAppImpl ----

CChartAppImpl::CChartAppImpl(const QLocale& userLocale, const QString& programFolder)
    : CQVIFHolderImpl<XChartApp>(userLocale, programFolder),
      m_templateLock(std::make_unique<qvplatform::CTemplateLock>())
{
    m_owner = this;
}

CChartAppImpl::~CChartAppImpl()
{
    // The find holder leaves the sinks like any other, while the list is still there.
    m_findHolder.reset();
    // The sinks belong to their owners; they must not find this list when they go.
    const std::vector<INotifyElement*> sinks = std::move(m_sinks);
    m_sinks.clear();
    for (INotifyElement* sink : sinks) {
        if (sink && sink->GetOwner() == this) {
            sink->Detach(this);
        }
    }
}

nsFind::FindHolder* CChartAppImpl::GetFindHolder()
{
    if (!m_findHolder) {
        m_findHolder = std::make_unique<nsFind::FindHolder>(this);
    }
    return m_findHolder.get();
}

ISelectionChange* CChartAppImpl::GetActiveSelectionSink()
{
    // Through the application's own answer, which a derived application gives.
    return static_cast<XChartApp*>(this)->GetActiveChartView();
}

bool CChartAppImpl::AskPassword(IDecryptor* checker, uint32_t form)
{
    if (!checker) {
        return false;
    }
    CPswdDlg dialog(*checker, form != 0);
    return dialog.exec() == QDialog::Accepted;
}

bool CChartAppImpl::IsCancelSignalled()
{
    // The signal resets itself when it is seen.
    return m_cancelArmed.load() && m_cancelSignalled.exchange(false);
}

void CChartAppImpl::SignalCancel()
{
    m_cancelSignalled.store(true);
}

void CChartAppImpl::ClearCancel()
{
    m_cancelSignalled.store(false);
}

void CChartAppImpl::ArmCancel(bool armed)
{
    m_cancelArmed.store(armed);
}

void CChartAppImpl::AddNotifySink(INotifyElement* sink, bool atHead)
{
    // A sink cannot join while a broadcast walks the list.
    if (!sink || m_broadcastDepth > 0 || HasNotifySink(sink)) {
        return;
    }
    if (atHead) {
        m_sinks.insert(m_sinks.begin(), sink);
    } else {
        m_sinks.push_back(sink);
    }
}

void CChartAppImpl::RemoveNotifySink(INotifyElement* sink)
{
    if (!sink) {
        return;
    }
    auto it = std::find(m_sinks.begin(), m_sinks.end(), sink);
    if (it == m_sinks.end()) {
        return;
    }
    if (m_broadcastDepth > 0) {
        *it = nullptr;  // the walk skips it; the outermost walk purges it
    } else {
        m_sinks.erase(it);
    }
}

bool CChartAppImpl::HasNotifySink(INotifyElement* sink)
{
    return sink && std::find(m_sinks.begin(), m_sinks.end(), sink) != m_sinks.end();
}

template <class F>
void CChartAppImpl::Broadcast(F call)
{
    struct SDepth {
        CChartAppImpl& app;
        explicit SDepth(CChartAppImpl& a) : app(a) { ++app.m_broadcastDepth; }
        ~SDepth()
        {
            if (--app.m_broadcastDepth == 0) {
                app.PurgeRemovedSinks();
            }
        }
    } depth(*this);
    // No sink joins during the walk, so the list keeps its length.
    for (size_t i = 0; i < m_sinks.size(); ++i) {
        if (INotifyElement* sink = m_sinks[i]) {
            call(*sink);
        }
    }
}

void CChartAppImpl::PurgeRemovedSinks()
{
    m_sinks.erase(std::remove(m_sinks.begin(), m_sinks.end(), nullptr), m_sinks.end());
}

void CChartAppImpl::BroadcastChange(XUpdator& record)
{
    Broadcast([&record](INotifyElement& sink) { sink.OnChange(record); });
}

void CChartAppImpl::BroadcastProjectOpened(XObj* project)
{
    Broadcast([project](INotifyElement& sink) { sink.OnProjectOpened(project); });
}

void CChartAppImpl::BroadcastProjectClosing(XObj* project)
{
    if (m_broadcastLocked) {
        return;
    }
    Broadcast([project](INotifyElement& sink) { sink.OnProjectClosing(project); });
}

void CChartAppImpl::Notify(int32_t first, int32_t second)
{
    if (m_broadcastLocked) {
        return;
    }
    Broadcast([first, second](INotifyElement& sink) { sink.OnNotify(first, second); });
}

IQVEditor* CChartAppImpl::SetActiveEditor(IQVEditor* editor)
{
    if (m_activeEditor) {
        IQVEditor* old = m_activeEditor;
        m_activeEditor = nullptr;
        if (!old->EndEdit(this)) {
            m_activeEditor = old;
        }
    }
    if (!m_activeEditor && editor && editor->BeginEdit(this)) {
        m_activeEditor = editor;
    }
    return m_activeEditor;
}

bool CChartAppImpl::EditDateFormat(uint16_t& word)
{
    CDateFormatDlg dialog(word);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    word = dialog.GetFormatWord();
    return true;
}

void CChartAppImpl::ShowHelpTopic(int topic)
{
    ShowProgramHelp(topic, kHelpShowContext);
}

bool CChartAppImpl::InitServices()
{
    // The chart formats register with the storage layer's start-up.
    return StartServices(true);
}

QString CChartAppImpl::GetLoggedOnUserName() const
{
    if (const passwd* entry = getpwuid(geteuid()); entry && entry->pw_name) {
        return QString::fromLocal8Bit(entry->pw_name).left(kMaxUserNameLength);
    }
    return qEnvironmentVariable("USER").left(kMaxUserNameLength);
}

void CChartAppImpl::GetUserName(QString& out)
{
    if (m_userNameKnown) {
        out = m_userName;
        return;
    }
    const QString loggedOn = GetLoggedOnUserName();
    if (loggedOn.isEmpty()) {
        out.clear();
        return;
    }
    m_userName =
        AppProfile::GetString(kSettingsSection, kAltUserNameKey, loggedOn).left(kMaxUserNameLength);
    m_userNameKnown = true;
    out = m_userName;
}

void CChartAppImpl::GetUserMailAddress(QString& out)
{
    QString address;
    if (qvplatform::ReadRegistryString(
            qvplatform::kRegCurrentUser,
            QStringLiteral("Software\\Microsoft\\Internet Account Manager\\Accounts\\00000001"),
            QStringLiteral("SMTP Email Address"), address) &&
        address.size() <= kMaxUserNameLength) {
        out = address;
    }
}

void CChartAppImpl::SetUserName(const QString& name)
{
    m_userName = name.left(kMaxUserNameLength);
    m_userNameKnown = true;
    AppProfile::WriteString(kSettingsSection, kAltUserNameKey, m_userName);
}

XObj* CChartAppImpl::GetActiveChart()
{
    CQVView* view = static_cast<XChartApp*>(this)->GetActiveChartView();
    return view != nullptr ? view->GetChartDataObject() : nullptr;
}

bool CChartAppImpl::NavigateTo(XObj* target, XObj* link)
{
    CQVView* view = static_cast<XChartApp*>(this)->GetActiveChartView();
    CQVChart* scene = view != nullptr ? view->GetChart() : nullptr;
    if (scene == nullptr || scene->GetModelChart() == nullptr) {
        return false;
    }
    const XPtr<XObj> object = link != nullptr ? LinkTargetOf(link) : XPtr<XObj>(target);
    if (!object || !IsOfProject(object.Get(), scene->GetChartData())) {
        return false;
    }
    QPointer<QVSECPanWnd> overview = view->HasOverview() ? view->GetOverview() : nullptr;
    CQVView* shown = ShowInView(*view, object.Get());
    if (shown != nullptr && shown != view && overview) {
        // The overview follows the view that now shows the object, where it stood.
        const QRect place = overview->geometry();
        const QPoint topRight = overview->mapToGlobal(QPoint(place.width(), 0));
        view->HideOverview();
        const QRect moved(topRight - QPoint(place.width(), 0), place.size());
        shown->ShowOverview(moved,
                            place.height() > 0 ? double(place.width()) / place.height() : 1.0);
    }
    if (shown == nullptr) {
        return false;
    }
    if (link != nullptr) {
        shown->GoToObject(object.Get(), false, false);
    }
    return true;
}

bool CChartAppImpl::PrintObjects(const std::vector<XObj*>& objects)
{
    std::vector<XPtr<XChSubChart>> held;
    for (XObj* object : objects) {
        if (auto* subChart = dynamic_cast<XChSubChart*>(object)) {
            held.emplace_back(subChart);
        } else if (auto* chart = dynamic_cast<XChart*>(object)) {
            // A chart prints as its main sub-chart.
            XPtr<XChSubChart> main;
            if (chart->GetMainSubChart(main) && main) {
                held.push_back(main);
            }
        }
    }
    if (held.empty()) {
        return false;
    }
    std::vector<XChSubChart*> charts;
    charts.reserve(held.size());
    for (const XPtr<XChSubChart>& subChart : held) {
        charts.push_back(subChart.Get());
    }
    // A view of its own prints the list, so that the shown views keep what they show.
    CQVExtView printer(GetMainAppWindow());
    printer.setGeometry(0, 0, 1, 1);
    return printer.PrintCharts(charts);
}

bool GetAppChartSink(XChartApp* app)
{
    if (!app || !app->GetActiveEditor()) {
        return true;
    }
    app->SetActiveEditor(nullptr);
    return app->GetActiveEditor() == nullptr;
}

QString GetDefaultLanguage(const QString& programFolder)
{
    const QString folder = programFolder.isEmpty() ? GetModuleFolder() : programFolder;
    const QString value = ReadProfileString(CombinePath(folder, QStringLiteral("LocMan.ini")),
                                            QStringLiteral("Program"), QStringLiteral("DefLang"),
                                            QStringLiteral("NUL"));
    if (value.compare(QLatin1String("NUL"), Qt::CaseInsensitive) == 0 ||
        !IsPlainLanguageCode(value)) {
        return QStringLiteral("en");
    }
    return value;
}

}  // namespace ywx
