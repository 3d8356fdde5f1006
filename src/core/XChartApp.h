#pragma once

#include <QString>
#include <cstdint>

#include "util/XLocaleInfo.h"

class QWidget;

namespace nsFind {
class FindHolder;
}
namespace Report {
class IPredefinedReportCache;
}
namespace qvplatform {
class CTemplateLock;
}

namespace ywx {

class CQVView;
class INavigation;
class INotifyElement;
class IPrintDataHolder;
class XUpdator;

// The grid editors that take part in the hand-over of the one active edit.
class IQVEditor {
public:
    virtual ~IQVEditor() = default;
    // Agrees to become the active editor.
    virtual bool BeginEdit(XChartApp* app) = 0;
    // Commits and agrees to stop; false keeps the editor active.
    virtual bool EndEdit(XChartApp* app) = 0;
    virtual bool IsEditing() = 0;
};

// What the main frame runs in place of its own printing when a handler is set.
class IFilePrintHandler {
public:
    virtual ~IFilePrintHandler() = default;
    virtual void OnFilePrint() = 0;
};

// The application's own services beside those every holder hands out: the notification sinks
// and their broadcasts, the cancel signal of previews, the template lock, the active edit and
// the views and panels that are open. Operations the reader never uses are left out; those
// below answer none (null, false, nothing) unless the application answers them.
class XChartApp : public XIFHolder {
public:
    // The active view as the application's notice service names it.
    virtual CQVView* GetActiveChartView();
    virtual QWidget* GetMainAppWindow() { return nullptr; }
    virtual Report::IPredefinedReportCache* GetPredefinedReports() { return nullptr; }
    virtual INavigation* GetNavigation() { return nullptr; }
    virtual IPrintDataHolder* GetPrintDataHolder() { return nullptr; }
    virtual IFilePrintHandler* GetFilePrintHandler() { return nullptr; }
    virtual void SetFilePrintHandler(IFilePrintHandler* /*handler*/) {}
    virtual INotifyElement* FindProfilePanel() { return nullptr; }
    // A helper that opens links for the document of the active view; false without one.
    virtual bool CreateLinkOpenerHelper(XObj** out)
    {
        if (out) {
            *out = nullptr;
        }
        return false;
    }
    // Held by whoever reads a chart or template file for a preview.
    virtual qvplatform::CTemplateLock* GetTemplateMutex() { return nullptr; }

    // The cancel signal of previews: a signal is seen once, and only while armed.
    virtual bool IsCancelSignalled() { return false; }
    virtual void SignalCancel() {}
    virtual void ClearCancel() {}
    virtual void ArmCancel(bool /*armed*/) {}

    // The notification sinks, called head first.
    virtual void AddNotifySink(INotifyElement* sink, bool atHead) = 0;
    virtual void RemoveNotifySink(INotifyElement* sink) = 0;
    virtual bool HasNotifySink(INotifyElement* sink) = 0;
    virtual void BroadcastChange(XUpdator& /*record*/) {}
    virtual void BroadcastProjectOpened(XObj* /*project*/) {}
    virtual void BroadcastProjectClosing(XObj* /*project*/) {}
    virtual void LockBroadcast() {}
    virtual bool IsBroadcastLocked() { return false; }
    virtual void UnlockBroadcast() {}

    virtual bool HasFindByPhotoPanel() { return FindFindByPhotoPanel() != nullptr; }
    virtual bool HasFindHolder() { return GetFindHolder() != nullptr; }
    virtual nsFind::FindHolder* GetFindHolder() { return nullptr; }
    virtual INotifyElement* FindFindByPhotoPanel() { return nullptr; }
    virtual void ShowFindByPhotoIfCreated(bool show)
    {
        if (HasFindByPhotoPanel()) {
            ShowFindByPhotoPanel(show);
        }
    }
    virtual bool HasSearchPanel() { return FindSearchPanel() != nullptr; }
    virtual INotifyElement* FindSearchPanel() { return nullptr; }

    virtual IQVEditor* GetActiveEditor() { return nullptr; }
    // Ends the active edit and hands it to the editor; answers the editor active afterwards.
    virtual IQVEditor* SetActiveEditor(IQVEditor* /*editor*/) { return nullptr; }
    // Lets the user edit a date-format word; true on OK, the word unchanged otherwise.
    virtual bool EditDateFormat(uint16_t& /*word*/) { return false; }
    virtual void ShowHelpTopic(int /*topic*/) {}

    // Registers the chart formats and starts the shared services; false when they did not
    // start.
    virtual bool InitServices() { return false; }
    virtual void ShowFindByPhotoPanel(bool /*show*/) {}

protected:
    ~XChartApp() override = default;
};

}  // namespace ywx
