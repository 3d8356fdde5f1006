#pragma once

#include <QSize>
#include <cstdint>

class QWidget;

namespace ywx {

class IQVEditor;
class XChartApp;
class XChProfile;
class XChProject;
class XObj;

// One view of a profile in the Profile panel: a grid, an HTML page, a composite of sub-profiles
// or a row of tabs. The panel holds whichever it needs through this interface and drives it in a
// fixed order: OnBeforeProfileChange, then SetItem, SetProfile, SetApp and SetContext. The
// getters answer the held pointers without adding a reference.
class IProfileControl {
public:
    // The commands of the panel that a view may carry out.
    enum EAction : int {
        kActionEditCell = 0,
        kActionEditLink = 1,
        kActionGoToUrl = 2,
        kActionCopy = 3,
        kActionSendToSpreadsheet = 4,
        kActionPrint = 5,
        kActionPrintPreview = 6,
    };
    // What GetKind answers.
    enum EViewKind : int {
        kViewGrid = 0,
        kViewHtml = 1,
        kViewComposite = 2,
        kViewTabs = 3,
    };

    virtual ~IProfileControl() = default;

    virtual XChProfile* GetProfile() = 0;
    // Null empties the view.
    virtual void SetProfile(XChProfile* profile) = 0;
    // The element (position or person) whose values are shown.
    virtual XObj* GetItem() = 0;
    virtual void SetItem(XObj* item) = 0;
    virtual XChProject* GetContext() = 0;
    virtual void SetContext(XChProject* context) = 0;
    virtual XChartApp* GetApp() = 0;
    // The application is not counted.
    virtual void SetApp(XChartApp* app) = 0;
    virtual void OnBeforeProfileEdit() = 0;
    virtual void OnBeforeProfileChange() = 0;
    virtual void ClearSelection() = 0;
    virtual bool CanExecuteAction(int action) = 0;
    // False when the action was not done.
    virtual bool ExecuteAction(int action) = 0;
    virtual void Redraw() = 0;
    virtual QWidget* GetWindow() = 0;
    virtual int GetKind() = 0;
    virtual IQVEditor* GetEditor() { return nullptr; }
    // (-1, -1): no preference.
    virtual QSize GetPreferredSize() { return {-1, -1}; }
    // Brackets a batch of changes.
    virtual void SetUpdating(bool /*updating*/) {}
    virtual void DeactivateCells() {}
};

}  // namespace ywx
