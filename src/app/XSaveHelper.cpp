/*
 * Tells the storage layer which object a document's save writes and answers the issues the writer
 * raises. GetSaveObject picks the object by the document's save scope; ConfirmLosses shows one
 * warning and then settles the issues one by one. The selection part takes the saving view at
 * construction, while the other methods ask the document for it again, so the view must stay the
 * same and alive for the whole save.
 */
#include "app/XSaveHelper.h"

#include "app/CQuorvinDocBase.h"
#include "app/CSelection.h"
#include "app/SaveUi.h"
#include "core/CProject.h"
#include "core/XIterator.h"
#include "entities/XChSubChart.h"
#include "model/XChart.h"
#include "scene/CQVChart.h"
#include "storage/qvx/SaveErrors.h"
#include "util/StringTable.h"
#include "view/CQVView.h"

namespace ywx {

namespace {

constexpr int kStrIncompatibleFeatures = 6709;
// The answer that lets an issue repair itself as it sees fit, and the one that keeps what can be
// kept with the chart's geometry.
constexpr int32_t kIssueDefaultChoice = -1;
constexpr int32_t kIssueKeepChoice = 0;

CQVChart* SceneOf(CQVView* view)
{
    return view != nullptr ? view->GetChart() : nullptr;
}

}  // namespace

// ---- The selection part ----

XSaveHelper::CSelection::CSelection(CQVView* view) : m_view(view)
{
    if (view != nullptr) {
        // The namespace is spelled out because plain CSelection means the nested class here.
        // Without a view the pointer stays null, and the methods below answer null, 0 or false.
        m_selection = XPtr<ywx::CSelection>(new ywx::CSelection(view, view->GetSelection(), false));
    }
}

// Defined here because the header only declares the type that m_selection points to.
XSaveHelper::CSelection::~CSelection() = default;

XObj* XSaveHelper::CSelection::GetRootSubChart()
{
    return m_selection ? m_selection->GetRootSubChart() : nullptr;
}

void XSaveHelper::CSelection::GetSelectedObjects(XPtr<XIterator>& out)
{
    if (!m_selection) {
        out = nullptr;
        return;
    }
    m_selection->GetSelectedObjects(out);
}

int32_t XSaveHelper::CSelection::GetDrawingFlags(XObj* object, bool isLabel)
{
    return m_selection ? m_selection->GetDrawingFlags(object, isLabel) : 0;
}

void XSaveHelper::CSelection::GetDrawingRect(SDrawingRect& out, XObj* object, bool isLabel)
{
    // Without a selection out keeps what the caller put there.
    if (m_selection) {
        m_selection->GetDrawingRect(out, object, isLabel);
    }
}

bool XSaveHelper::CSelection::CanCopy(XObj* object)
{
    return m_selection && m_selection->CanCopy(object);
}

// ---- The helper ----

XSaveHelper::XSaveHelper(CQuorvinDocBase* document)
    : m_document(document), m_selection(document != nullptr ? document->GetSavingView() : nullptr)
{
}

XSaveHelper::~XSaveHelper() = default;

bool XSaveHelper::ConfirmLosses(XIterator* problems)
{
    QWidget* owner = m_document != nullptr ? m_document->GetMainWindow() : nullptr;
    // The user is told but not asked: the message returns no answer, and the issues are settled
    // below without further questions.
    ShowSaveMessage(owner, LoadResString(kStrIncompatibleFeatures), ESaveMessageIcon::kWarning);
    CQVView* view = m_document != nullptr ? m_document->GetSavingView() : nullptr;
    for (const XPtr<XObj>& item : ItemsOf(problems)) {
        XPtr<QVX::XSaveError> issue = XPtr<QVX::XSaveError>::Cast(item.Get());
        // An item that is not a save issue cannot be answered, so it ends the save's confirmation
        // like a refused one.
        if (!issue) {
            return false;
        }
        // Stays false when a drawing has to be placed but there is no scene to measure by, which
        // makes the whole confirmation fail.
        bool answered = false;
        if (issue->GetCode() == QVX::kErrorRebindDrawing) {
            // Drawings bound to the page are placed where the shown chart has them.
            if (CQVChart* scene = SceneOf(view)) {
                const CDSize& size = scene->GetPageSize();
                // A scene can only come from a view, so view needs no test of its own here.
                answered = issue->Resolve(kIssueKeepChoice, scene->GetTitleHeight(false),
                                          view->GetZoomFactor(), size.cx, size.cy);
            }
        } else {
            answered = issue->Resolve(kIssueDefaultChoice, 0, 0, 0, 0);
        }
        if (!answered) {
            return false;
        }
    }
    return true;
}

XObj* XSaveHelper::GetSaveObject()
{
    if (m_document == nullptr) {
        return nullptr;
    }
    CProject* project = m_document->GetProject();
    CQVChart* scene = SceneOf(m_document->GetSavingView());
    XObj* object = nullptr;
    switch (m_document->GetSaveScope()) {
        case CQuorvinDocBase::kScopeProject:
            if (project != nullptr) {
                // The conversion goes by way of XProject, so the pointer handed out is that base's
                // XObj.
                XProject* asProject = project;
                object = asProject;
            }
            break;
        case CQuorvinDocBase::kScopeChart:
            if (scene != nullptr && scene->GetModelChart() != nullptr) {
                object = scene->GetModelChart();
            }
            break;
        case CQuorvinDocBase::kScopeSubChart:
            if (XChSubChart* shown = scene != nullptr ? FindShownSubChart(scene) : nullptr) {
                object = shown;
            }
            break;
        case CQuorvinDocBase::kScopeSelection:
            // The result points into this helper and is valid only while the helper lives. Only
            // the view is tested, not whether anything is selected.
            if (m_selection.HasView()) {
                XSelection* selection = &m_selection;
                object = selection;
            }
            break;
        default:
            break;
    }
    return object;
}

bool XSaveHelper::GetObjectsOfType(int32_t /*typeCode*/, XPtr<XIterator>* out)
{
    if (out != nullptr) {
        *out = nullptr;
    }
    // True comes together with a null iterator, so a caller has to test the iterator as well.
    return m_document != nullptr;
}

bool XSaveHelper::GetExtraObjects(XPtr<XIterator>* out)
{
    if (out != nullptr) {
        *out = nullptr;
    }
    return false;
}

bool XSaveHelper::GetSaveOptions(uint32_t* out)
{
    // The flags are written to out even when they are 0 and the answer is false.
    const uint32_t flags = m_document != nullptr ? m_document->GetSaveFlags() : 0;
    if (out != nullptr) {
        *out = flags;
    }
    return flags != 0;
}

}  // namespace ywx
