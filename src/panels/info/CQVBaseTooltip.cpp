/*
 * Decides whether a tooltip has something to show for the box under the cursor, and keeps its link
 * to the project, chart and box valid while the scene changes. HasContent follows the active view
 * and records what was hit as ids; GetHitElement turns those ids back into an element of the
 * current scene on demand. Paint marks the tooltip as shown, which makes Activate and HasContent
 * refuse until OnHide clears the mark. Change and project events rebind the box or hide the
 * window.
 */
#include "panels/info/CQVBaseTooltip.h"

#include <QCursor>
#include <QWidget>

#include "boxes/CQVBox.h"
#include "boxes/content/CQVField.h"
#include "core/XChartApp.h"
#include "core/XUpdator.h"
#include "entities/XChDrawing.h"
#include "entities/XChField.h"
#include "scene/CQVChart.h"
#include "scene/CQVComment.h"
#include "util/ObjectForwarders.h"
#include "view/CQVView.h"

namespace ywx {

namespace {

// The walk that finds the box of a position again after a rebuild: hidden, collapsed and inner
// boxes included, since the tooltip may have been opened on any of them.
constexpr int kRefindWalk = kWalkHidden | kWalkCollapsed | kWalkInner;

}  // namespace

CQVBaseTooltip::CQVBaseTooltip(int32_t kind) : m_kind(kind) {}

// Ends the attachment that SetProject made, so the application does not keep a link to a destroyed
// tooltip.
CQVBaseTooltip::~CQVBaseTooltip()
{
    if (IsAttached()) {
        Detach(nullptr);
    }
}

void CQVBaseTooltip::Measure(QSize& out, const QSize* /*maximum*/)
{
    out = QSize(0, 0);
}

void CQVBaseTooltip::Paint(QPainter& /*painter*/, const QRect& /*rect*/)
{
    m_shown = true;
}

bool CQVBaseTooltip::Activate(QWidget* window)
{
    if (m_shown) {
        return false;
    }
    m_window = window;
    return true;
}

void CQVBaseTooltip::OnHide()
{
    m_shown = false;
}

void CQVBaseTooltip::GetAnchorOffset(QPoint& out, const QRect& /*windowRect*/)
{
    out = QPoint(0, 0);
}

// The old attachment ends before a new one starts, so the tooltip is attached to at most one
// application here. A project without an application is still stored, just not attached. Setting
// the same project again changes nothing.
void CQVBaseTooltip::SetProject(CProject* project)
{
    if (project == m_project.Get()) {
        return;
    }
    if (IsAttached()) {
        Detach(nullptr);
    }
    if (project != nullptr) {
        if (XChartApp* app = QueryNestedObject(project)) {
            Attach(app, false);
        }
    }
    m_project = XPtr<CProject>(project);
}

// The position is kept next to the raw element pointer because it is what finds the box again
// after a rebuild. If the element's data is not a position, GetHitElement returns null and
// OnChange does nothing.
void CQVBaseTooltip::SetElement(CQVElement* element)
{
    m_element = element;
    m_position = XPtr<XChPosition>(
        element != nullptr ? dynamic_cast<XChPosition*>(element->GetData()) : nullptr);
}

// Stores an id instead of the pointer, which a rebuild could leave dangling. At most one of the
// two ids differs from -1; null or an element of another type clears both.
void CQVBaseTooltip::SetHitElement(CQVElement* element)
{
    if (auto* field = element != nullptr ? dynamic_cast<CQVField*>(element) : nullptr) {
        m_hitFieldId = field->GetFieldId();
        m_hitElementId = -1;
        return;
    }
    auto* label = element != nullptr ? dynamic_cast<CQVLabel*>(element) : nullptr;
    m_hitElementId = label != nullptr ? label->sequence : -1;
    m_hitFieldId = -1;
}

CQVElement* CQVBaseTooltip::GetHitElement() const
{
    if (!m_position || (m_hitFieldId == -1 && m_hitElementId == -1)) {
        return nullptr;
    }
    // The box is found again: a rebuilt scene may have replaced the one first hovered.
    CQVGroupBox* found =
        m_chart != nullptr ? m_chart->FindBoxByPosition(m_position.Get(), kRefindWalk) : nullptr;
    auto* box =
        found != nullptr && found->GetKind() == ekBox ? dynamic_cast<CQVBox*>(found) : nullptr;
    if (box == nullptr) {
        return nullptr;
    }
    // A field is found in two steps: the id gives the position's field, and that field gives the
    // element in the box. If the position no longer has the field, the result is null.
    if (m_hitFieldId != -1) {
        XPtr<XChField> value;
        if (!m_position->FindFieldFormat(m_hitFieldId, &value) || !value) {
            return nullptr;
        }
        return box->FindFieldElement(value.Get(), nullptr);
    }
    return box->FindLabelById(m_hitElementId, nullptr);
}

// A view without a chart counts as none, so callers may use the chart of a returned view without
// checking.
CQVView* CQVBaseTooltip::ActiveView() const
{
    XChartApp* app = m_project ? QueryNestedObject(m_project.Get()) : nullptr;
    CQVView* view = app != nullptr ? app->GetActiveChartView() : nullptr;
    return view != nullptr && view->GetChart() != nullptr ? view : nullptr;
}

// The caller supplies hit because record is obtained from it, so hit should outlive any use of
// record. The part is set only on success, while record may be set even when null is returned;
// test the return value first.
CQVBox* CQVBaseTooltip::BoxUnderCursor(CQVView& view, int& part, CElHitTestInfo*& record,
                                       CHitTestInfo& hit) const
{
    part = 0;
    record = nullptr;
    const QPoint client = view.viewport()->mapFromGlobal(QCursor::pos());
    if (!view.viewport()->rect().contains(client) || !view.HitTestChart(client, hit)) {
        return nullptr;
    }
    CQVElement* element = hit.GetElement();
    auto* box = element->GetKind() == ekBox ? dynamic_cast<CQVBox*>(element) : nullptr;
    record = hit.GetElementResult();
    if (box == nullptr || dynamic_cast<CBoxHitTestInfo*>(record) == nullptr) {
        return nullptr;
    }
    part = record->part;
    return box;
}

CQVElement* CQVBaseTooltip::OfferedComment(CQVView& view, CQVBox& box)
{
    CQVElement* element = box.FindFirstCommentElement();
    auto* comment = element != nullptr ? dynamic_cast<CQVComment*>(element) : nullptr;
    if (comment == nullptr ||
        !IsCommentOffered(*comment, view.GetSelection(), view.GetEditedElement())) {
        return nullptr;
    }
    return comment;
}

bool CQVBaseTooltip::IsCommentOffered(CQVComment& comment, CQVSelection* selection,
                                      CQVElement* openElement)
{
    // The comment the view has open shows itself.
    if (comment.IsSelected(selection) && openElement == &comment) {
        return false;
    }
    XChDrawing* drawing = comment.GetDrawing();
    CDataUnknown* data = drawing != nullptr ? drawing->AsDataObject() : nullptr;
    // Without a drawing or data the state is 0: neither hidden nor marked to pop up, so only the
    // project's switch can still offer the comment.
    const uint32_t state = data != nullptr ? data->GetStateBits() : 0;
    if ((state & kCommentHidden) != 0) {
        return false;
    }
    // The project's comments switch (set: comments are not shown on the chart) lets every
    // comment pop up; a chart without project data has it off.
    CQVChart* chart = comment.GetChart();
    const bool popupsForAll =
        chart != nullptr && chart->GetChartData() != nullptr && !chart->ShowsComments();
    if (!popupsForAll && (state & kCommentPopup) == 0) {
        return false;
    }
    return !comment.GetBodyText().isEmpty();
}

// More than a query: it updates the chart, may switch the project and, for a profile tooltip,
// records the hit element that GetHitElement later resolves.
bool CQVBaseTooltip::HasContent()
{
    if (m_shown || !m_project) {
        return false;
    }
    CQVView* view = ActiveView();
    if (view == nullptr) {
        return false;
    }
    m_chart = view->GetChart();
    // The active view may show another project than the stored one, which is then adopted. If its
    // chart has no project data, the stored project becomes null and the answer is false.
    if (CProject* project = m_chart->GetChartData(); project != m_project.Get()) {
        SetProject(project);
        if (!m_project) {
            return false;
        }
    }
    CHitTestInfo hit;
    int part = 0;
    CElHitTestInfo* record = nullptr;
    CQVBox* box = BoxUnderCursor(*view, part, record, hit);
    if (box == nullptr) {
        return false;
    }
    if (m_kind == kKindProfile) {
        if (record->GetIndex() == -1) {
            return false;
        }
        // The plain cast holds because BoxUnderCursor returns a box only after checking the
        // record's type.
        SetHitElement(static_cast<CBoxHitTestInfo*>(record)->element);
        return true;
    }
    // A comment is offered only over the marker part of the box already bound through SetElement;
    // hovering another box does not rebind it.
    if (m_kind == kKindComment) {
        return part == kCommentMarkerPart && box == m_element &&
               OfferedComment(*view, *box) != nullptr;
    }
    return false;
}

void CQVBaseTooltip::HideWindow()
{
    if (m_owner != nullptr) {
        m_owner->HideTooltipWindow();
    }
}

// Finds the box again by its position. When it is gone, SetElement(nullptr) drops the position
// too, so later changes return at once until a new element is set.
void CQVBaseTooltip::OnChange(XUpdator& /*record*/)
{
    if (!m_position) {
        return;
    }
    CQVGroupBox* box =
        m_chart != nullptr ? m_chart->FindBoxByPosition(m_position.Get(), kRefindWalk) : nullptr;
    if (box != nullptr && box->GetKind() == ekBox) {
        SetElement(box);
    } else {
        SetElement(nullptr);
    }
}

void CQVBaseTooltip::OnNotify(int32_t /*first*/, int32_t /*second*/)
{
    if (m_shown) {
        // OnHide is virtual, so a derived tooltip cleans up its own state before the window goes.
        // HideWindow does not touch the shown mark itself.
        OnHide();
        HideWindow();
    }
}

// Unlike the closing and notify handlers, this one does not test the shown mark, so the hide steps
// run even for a tooltip that was never painted.
void CQVBaseTooltip::OnProjectOpened(XObj* /*project*/)
{
    OnHide();
    HideWindow();
}

void CQVBaseTooltip::OnProjectClosing(XObj* /*project*/)
{
    if (m_shown) {
        OnHide();
        HideWindow();
    }
}

}  // namespace ywx
