#pragma once

#include <cstdint>
#include <map>

#include <QString>

#include "core/XPtr.h"
#include "core/XVariant.h"

namespace ywx {

class CProject;
class CQVSelection;
class CQVView;
class XChart;
class XChConstant;
class XChHierarchy;
class XChScenario;
class XIterator;
class XObj;

// What the scale dialog reads of a chart view: the fits, the limits and the current factor.
class IScaleProvider {
public:
    virtual ~IScaleProvider() = default;
    virtual double GetFitScale() = 0;
    virtual double GetFitWidthScale() = 0;
    virtual double GetMinScale() = 0;
    virtual double GetMaxScale() = 0;
    virtual double GetScale() = 0;
};

// Lets other windows show a data object in a chart view.
class ISelectAction {
public:
    virtual ~ISelectAction() = default;
    virtual void GoTo(XObj* object) = 0;
    // Reserved; answers null.
    virtual XObj* GetReserved() = 0;
};

class IConstantEdit;

// What the application's selection listener reads of the view whose selection changed.
class ISelectionChange {
public:
    virtual ~ISelectionChange() = default;
    // The project that owns the scene's data; null without a scene.
    virtual CProject* GetChartProject() = 0;
    // out is emptied, then filled with the chart's scenario (hierarchy); the object or null.
    virtual XChScenario* GetScenario(XPtr<XChScenario>& out) = 0;
    virtual XChHierarchy* GetHierarchy(XPtr<XChHierarchy>& out) = 0;
    virtual XObj* GetChartDataObject() = 0;
    virtual XChart* GetChartObject() = 0;
    virtual CQVSelection* GetSelection() = 0;
    // Reserved; answers null.
    virtual XObj* GetReservedObject() = 0;
    virtual IConstantEdit* GetConstantEdit() = 0;
    // The top object of the chart or sub-chart shown; null when nothing is shown.
    virtual XObj* GetDisplayedRoot() { return nullptr; }
};

// Typed constants of the shown project, converted with the user's locale.
class IConstantEdit {
public:
    // Value kinds a constant is converted to (the variant kinds of the same values).
    static constexpr int kKindText = kVarText;
    static constexpr int kKindNumber = kVarNumber;
    static constexpr int kKindDate = kVarDate;

    virtual ~IConstantEdit() = default;
    // Converts the value in place to the target kind, reading it as the field kind suggests;
    // false, with the value emptied, when it cannot.
    virtual bool ConvertConstant(XVariant& value, int targetKind, int fieldKind) = 0;
    // The project's constants; true when the application's backing service is of kind 0.
    virtual bool GetConstants(XPtr<XIterator>& out) = 0;
    // Opens one edit step of that name for the constants' changes; its handle, 0 when none
    // can be opened.
    virtual int64_t BeginEdit(const QString& stepName) = 0;
    // Inside a step: a null constant makes a new one, a null name deletes the constant.
    virtual void SetConstant(XChConstant* constant, const QString* name, const XVariant& value,
                             uint32_t typeWord) = 0;
    virtual void EndEdit(int64_t handle) = 0;
};

// The view's tree data, a map that tree panels keep per view.
class ITreeDataHolder {
public:
    using TreeData = std::map<QString, XVariant>;
    virtual ~ITreeDataHolder() = default;
    // Stores the map's address in out and answers it.
    virtual TreeData* GetTreeData(TreeData** out) = 0;
};

// The notices a chart view has the application send its panels (XNotify::Notify, first value)
// when what they show may have changed; the panels read the active view for the rest.
enum EViewNotice : int32_t {
    kViewNoticeSelection = 1,  // the selection changed
    kViewNoticeChart = 2,      // the view shows another chart or sub-chart
    kViewNoticeActivated = 3,  // the view became the active one
};

// Opens the links the user follows in a chart: web and mail addresses, documents. The
// application registers its opener at start-up; without one no link opens.
class ILinkOpener {
public:
    virtual ~ILinkOpener() = default;
    // Opens the link text; useBrowser and preferBrowserForHtml choose where web pages open,
    // onWorker lets the opening run on a thread of its own, folder (may be empty) is where
    // relative links are found and helper (may be null) resolves the program's own links.
    // False when it could not be opened.
    virtual bool OpenLink(const QString& link, bool useBrowser, bool onWorker,
                          const QString& folder, bool preferBrowserForHtml, XObj* helper) = 0;
};
// The application's link opener; null until one is registered. Not owned.
ILinkOpener* GetLinkOpener();
void SetLinkOpener(ILinkOpener* opener);

// The application's selection listener: told once, when the outermost redraw suspension of
// its current view ends, that the view's selection may have changed. The application's service
// holder (the one its projects are made with) is the listener when it implements this.
class ISelectionListener {
public:
    virtual ~ISelectionListener() = default;
    // The view whose selection the side panels show; null for none.
    virtual CQVView* GetCurrentView() = 0;
    virtual void OnSelectionChanged(ISelectionChange* change, CQVView* view) = 0;
};

}  // namespace ywx
