#include "app/ChartAppImpl.h"

#include <pwd.h>
#include <unistd.h>
#include <QDialog>
#include <algorithm>

#include "app/AppProfile.h"
#include "find/FindHolder.h"
#include "platform/settings/RegistryStore.h"
#include "ui/CDateFormatDlg.h"
#include "ui/CPswdDlg.h"
#include "ui/dialogs/ProgramHelp.h"
#include "util/PathUtils.h"
#include "util/ProfileIni.h"
#include "view/CQVView.h"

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

bool CChartAppImpl::NavigateTo(XObj* /*target*/, XObj* /*link*/)
{
    // Showing an object needs the active chart view, which arrives with the views; until then
    // nothing moves.
    return false;
}

bool CChartAppImpl::PrintObjects(const std::vector<XObj*>& /*objects*/)
{
    // Printing a list needs the print view; until it exists nothing is printed.
    return false;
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
