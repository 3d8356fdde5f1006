#pragma once

#include <QLocale>
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/LocaleServices.h"
#include "core/INotifyElement.h"
#include "core/XBackingKind.h"
#include "core/XChartApp.h"
#include "core/XDataFactory.h"
#include "core/XNotify.h"
#include "platform/TemplateLock.h"
#include "storage/filters/XPasswordPrompt.h"
#include "text/CRichTextImpl.h"
#include "util/ScreenDpi.h"
#include "util/XLocaleInfo.h"

namespace nsFind {
class FindHolder;
}

namespace ywx {

class ISelectionChange;

// Moving to an object of a chart, and printing a list of objects.
class INavigation {
public:
    virtual ~INavigation() = default;
    // Shows the target (or the target of the link) in the active chart view; false when there
    // is no view, the object is missing or of another project, or the view cannot show it.
    virtual bool NavigateTo(XObj* target, XObj* link) = 0;
    virtual ISelectionChange* GetActiveSelectionSink() = 0;
    // The chart the active view shows; null without one.
    virtual XObj* GetActiveChart() = 0;
    virtual bool PrintObjects(const std::vector<XObj*>& objects) = 0;
};

// The stand-alone services every holder hands out: locale and formatting, an unknown user, a
// notice service that tells nobody, and the rich-text service.
class CQVIFHolderFake : public CLocaleServices, public XUserInfo, public XNotify {
public:
    explicit CQVIFHolderFake(const QLocale& userLocale = QLocale(),
                             const QString& programFolder = QString());
    ~CQVIFHolderFake() override;

    void GetUserName(QString& out) override { out.clear(); }
    void GetUserMailAddress(QString& out) override { out.clear(); }

    XRichText* GetRichTextService() { return &m_richText; }
    // The holder these services belong to.
    XChartApp* GetOwnerApp() const { return m_owner; }

protected:
    CRichTextImpl m_richText;
    XChartApp* m_owner = nullptr;
};

// A holder whose services are its CQVIFHolderFake part. On its own it is no application. It is
// the data source of the projects made with it: their access filter takes its handle.
template <class T>
class CQVIFHolderImpl : public T, public CQVIFHolderFake, public XDataSource {
public:
    static constexpr int32_t kAccessHandle = 1;

    using CQVIFHolderFake::CQVIFHolderFake;

    int32_t GetAccessHandle() override { return kAccessHandle; }

    XLocaleInfo* GetLocaleInfoIf() override { return this; }
    XUserInfo* GetUserInfoIf() override { return this; }
    XRichText* GetRichTextIf() override { return GetRichTextService(); }
    XBacking* GetBackingIf() override { return this; }
    XNotify* GetNotifyIf() override { return this; }
    void GetExtraText(QString& out) override { out.clear(); }
    XChartApp* GetChartApp() override { return nullptr; }
};

// The application services: the sinks that hear of changes, the cancel signal of previews, the
// template lock, the one active edit, the user's name and the password and date-format
// dialogs. Everything but the cancel signal and the lock belongs to the user-interface thread.
class CChartAppImpl : public CQVIFHolderImpl<XChartApp>,
                      public INavigation,
                      public XPasswordPrompt,
                      public XBackingKind {
public:
    // The profile value that names the user when it is set.
    static constexpr int kMaxUserNameLength = 256;

    explicit CChartAppImpl(const QLocale& userLocale = QLocale(),
                           const QString& programFolder = QString());
    ~CChartAppImpl() override;
    CChartAppImpl(const CChartAppImpl&) = delete;
    CChartAppImpl& operator=(const CChartAppImpl&) = delete;

    // XIFHolder
    XChartApp* GetChartApp() override { return this; }
    bool AskPassword(IDecryptor* checker, uint32_t form) override;
    // XPasswordPrompt: the same dialog for an open request.
    bool AskPassword(IDecryptor& decryptor, bool userNameForm) override
    {
        return AskPassword(&decryptor, userNameForm ? 1u : 0u);
    }

    // XBackingKind: a reader, without editing services.
    int32_t GetBackingKind() override { return XBackingKind::kReader; }

    // XChartApp
    INavigation* GetNavigation() override { return this; }
    IFilePrintHandler* GetFilePrintHandler() override { return m_filePrintHandler; }
    void SetFilePrintHandler(IFilePrintHandler* handler) override { m_filePrintHandler = handler; }
    qvplatform::CTemplateLock* GetTemplateMutex() override { return m_templateLock.get(); }
    bool IsCancelSignalled() override;
    void SignalCancel() override;
    void ClearCancel() override;
    void ArmCancel(bool armed) override;
    void AddNotifySink(INotifyElement* sink, bool atHead) override;
    void RemoveNotifySink(INotifyElement* sink) override;
    bool HasNotifySink(INotifyElement* sink) override;
    void BroadcastChange(XUpdator& record) override;
    void BroadcastProjectOpened(XObj* project) override;
    void BroadcastProjectClosing(XObj* project) override;
    void LockBroadcast() override { m_broadcastLocked = true; }
    bool IsBroadcastLocked() override { return m_broadcastLocked; }
    void UnlockBroadcast() override { m_broadcastLocked = false; }
    IQVEditor* GetActiveEditor() override { return m_activeEditor; }
    IQVEditor* SetActiveEditor(IQVEditor* editor) override;
    bool EditDateFormat(uint16_t& word) override;
    void ShowHelpTopic(int topic) override;
    bool InitServices() override;
    // The one find holder of the application, made on the first request.
    nsFind::FindHolder* GetFindHolder() override;
    bool HasFindHolder() override { return m_findHolder != nullptr; }

    // XNotify
    void Notify(int32_t first, int32_t second) override;

    // XUserInfo
    void GetUserName(QString& out) override;
    void GetUserMailAddress(QString& out) override;
    void SetUserName(const QString& name) override;

    // INavigation
    bool NavigateTo(XObj* target, XObj* link) override;
    // The active chart view.
    ISelectionChange* GetActiveSelectionSink() override;
    XObj* GetActiveChart() override;
    // Prints the sub-charts (and charts) of the list after the print dialog; false when the
    // list holds none or nothing was printed.
    bool PrintObjects(const std::vector<XObj*>& objects) override;

    // The first sink of the class, head first; null when none is.
    template <class T>
    T* FindSinkOf() const
    {
        for (INotifyElement* sink : m_sinks) {
            if (auto* found = dynamic_cast<T*>(sink)) {
                return found;
            }
        }
        return nullptr;
    }
    // The sinks as they stand, null entries of a running broadcast included.
    const std::vector<INotifyElement*>& GetSinks() const { return m_sinks; }

protected:
    // The logged-on user's name; empty when the system gives none.
    virtual QString GetLoggedOnUserName() const;

private:
    // Walks the sinks head first; entries removed meanwhile are skipped and purged once the
    // outermost walk has ended.
    template <class F>
    void Broadcast(F call);
    void PurgeRemovedSinks();

    std::unique_ptr<nsFind::FindHolder> m_findHolder;
    IFilePrintHandler* m_filePrintHandler = nullptr;
    IQVEditor* m_activeEditor = nullptr;
    std::vector<INotifyElement*> m_sinks;
    std::unique_ptr<qvplatform::CTemplateLock> m_templateLock;
    std::atomic<bool> m_cancelSignalled{false};
    std::atomic<bool> m_cancelArmed{false};
    int m_broadcastDepth = 0;
    bool m_broadcastLocked = false;
    QString m_userName;
    bool m_userNameKnown = false;
};

// The screen's pixels per inch, from the one cache of the run.
inline SScreenDpi GetDefaultGuiFontScaled()
{
    return GetScreenDpi();
}

// Ends the active edit of the application; false when the editor refused to stop.
bool GetAppChartSink(XChartApp* app);
// The language the program starts in: "DefLang" of section "Program" of "LocMan.ini" in the
// program's folder, else "en".
QString GetDefaultLanguage(const QString& programFolder = QString());

}  // namespace ywx
