#pragma once

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "app/FindCallback.h"
#include "core/INotifyElement.h"
#include "core/XPtr.h"
#include "find/FindEnums.h"
#include "find/FindSettings.h"
#include "find/FindUtils.h"
#include "find/Property.h"

namespace ywx {
class CQVSelection;
class XChartApp;
class XChSubChart;
class XObj;
class XUpdator;
}  // namespace ywx

namespace nsFind {

class CFindBaseDlg;
class FindInfo;
class IFindInfo;
class IFindProcessor;

// The find machinery as the commands and pages of the program reach it.
class IFindHolder {
public:
    // Flags of Execute.
    enum EExecuteFlags : int {
        kExecuteNext = 0,
        kExecuteQuery = 1,
        kExecuteBackwards = 2,
    };

    virtual ~IFindHolder() = default;
    virtual std::shared_ptr<IFindInfo> GetFindInfo(IFindCallback* callback) = 0;
    virtual void ReleaseFindInfo(IFindCallback* callback) = 0;
    // Shows a message box owned by the find window; answers the button pressed.
    virtual int ShowMessage(const QString& text, const QString* caption, int style) = 0;
    // The properties of the common settings that the commands set.
    virtual nsProp::CProperty<EFindMode>* GetMode() = 0;
    virtual nsProp::CProperty<int>* GetAvailableModes() = 0;
    virtual nsProp::CProperty<QString>* GetCaption() = 0;
    virtual nsProp::CProperty<bool>* GetShown() = 0;
    virtual nsProp::CProperty<QString>* GetFindWhat() = 0;
    virtual nsProp::CProperty<std::shared_ptr<FindsHistories>>* GetHistories() = 0;
    // Find Next (0), its command state (1: only ask whether it would do something) and Find
    // Previous (2).
    virtual bool Execute(int flags) = 0;
};

namespace Utils {

// Whenever the current chart has no box selected, the Replace page searches the sub-chart
// shown.
class FindInfoSettingsAndSearchAreaHandler final
    : public BaseDelegate<std::shared_ptr<FindInfoSettings>> {
public:
    FindInfoSettingsAndSearchAreaHandler(
        nsProp::CProperty<std::shared_ptr<FindInfoSettings>>* current,
        nsProp::CProperty<ESearchArea>* target);
    ~FindInfoSettingsAndSearchAreaHandler() override;
    bool OnChanging(const std::shared_ptr<FindInfoSettings>* oldValue,
                    const std::shared_ptr<FindInfoSettings>* newValue) override;

private:
    nsProp::CProperty<ESearchArea>* m_target;
    std::shared_ptr<ChangePropertyHandler<ESelectionState>> m_rule;
};

}  // namespace Utils

// The one owner of the find machinery of the program: the find window's frame with the
// settings, the three processors, one find state per chart view, and the selection and data
// changes the application reports.
class FindHolder final : public IFindHolder, public IFindHolderLink, public ywx::INotifyElement {
public:
    // Shows or hides the find window as Shown changes.
    class ShowFindUITrigger final : public Utils::BaseDelegate<bool> {
    public:
        ShowFindUITrigger(nsProp::CProperty<bool>* shown, FindHolder* holder)
            : BaseDelegate<bool>(shown), m_holder(holder)
        {
        }
        bool OnChanging(const bool* oldValue, const bool* newValue) override;

    private:
        FindHolder* m_holder;
    };

    // Attaches to the application as a notification sink.
    explicit FindHolder(ywx::XChartApp* owner);
    ~FindHolder() override;
    FindHolder(const FindHolder&) = delete;
    FindHolder& operator=(const FindHolder&) = delete;

    // IFindHolder
    std::shared_ptr<IFindInfo> GetFindInfo(IFindCallback* callback) override;
    void ReleaseFindInfo(IFindCallback* callback) override;
    int ShowMessage(const QString& text, const QString* caption, int style) override;
    nsProp::CProperty<EFindMode>* GetMode() override;
    nsProp::CProperty<int>* GetAvailableModes() override;
    nsProp::CProperty<QString>* GetCaption() override;
    nsProp::CProperty<bool>* GetShown() override;
    nsProp::CProperty<QString>* GetFindWhat() override;
    nsProp::CProperty<std::shared_ptr<FindsHistories>>* GetHistories() override;
    bool Execute(int flags) override;

    // IFindHolderLink: a chart view's callback registers here and holds its find state.
    std::shared_ptr<void> RegisterCallback(IFindCallback* callback) override;
    void UnregisterCallback(IFindCallback* callback) override;
    int ShowMessage(const QString& text, const QString& caption, int flags) override;

    // INotifyElement
    void OnChange(ywx::XUpdator& record) override;
    void OnNotify(int32_t first, int32_t second) override;
    void OnProjectOpened(ywx::XObj* project) override;
    void OnProjectClosing(ywx::XObj* project) override;

    // The view's Find command: the find window with the Find and Advanced Find pages (and the
    // Replace page with withReplace), shown on the Find page unless it shows Advanced Find.
    void ShowFindUI(bool withReplace);
    // What a view reports: the sub-chart it shows and the positions selected in it.
    void OnSelection(ywx::XChSubChart* subChart, const std::vector<ywx::XObj*>& positions);

    // The frame object, made on first use.
    const std::shared_ptr<CFindBaseDlg>& GetDialog();
    std::shared_ptr<CommonSettings> GetCommonSettings();
    std::shared_ptr<ReplaceSettings> GetReplaceSettings();
    IFindProcessor* GetProcessor(int mode) const;
    // The find state of the chart reported last; null without one.
    const std::shared_ptr<FindInfo>& GetCurrent() const { return m_current; }
    size_t GetFindInfoCount() const { return m_states.size(); }

    // How messages are shown; tests answer them. Null shows a message box.
    using MessageRunner =
        std::function<int(const QString& text, const QString& caption, int style)>;
    static void SetMessageRunner(MessageRunner runner);

private:
    void ShowWindow(bool show);
    void RefreshFieldDefs(FindInfoSettings& settings, ywx::XChSubChart* subChart);

    std::shared_ptr<FindInfo> m_current;
    std::shared_ptr<CFindBaseDlg> m_frame;
    std::vector<std::shared_ptr<FindInfo>> m_states;
    std::map<int, std::shared_ptr<IFindProcessor>> m_processors;
    // Sorted by address; held, so that an address is never that of a later object.
    std::vector<ywx::XPtr<ywx::XObj>> m_lastSelection;
    std::shared_ptr<ShowFindUITrigger> m_showTrigger;
    std::shared_ptr<Utils::FindInfoSettingsAndSearchAreaHandler> m_areaHandler;
};

}  // namespace nsFind
