// How the chart view follows committed changes of its chart: it keeps its selection across the
// scene's update, keeps a selected element at its place on the screen across a relayout, and
// repaints what the change touched.

#include <cmath>

#include "app/CXObjList.h"
#include "core/CProject.h"
#include "scene/CQVChart.h"
#include "scene/CQVElement.h"
#include "scene/CQVSelection.h"
#include "util/XLocaleInfo.h"
#include "view/CQVView.h"
#include "view/CViewDC.h"
#include "view/ChartUpdateHint.h"
#include "view/ViewAnchorRecord.h"
#include "view/ViewGuards.h"

namespace ywx {

namespace {

// Coordinates closer to zero than this count as zero.
constexpr double kAnchorTolerance = 1e-6;
// An anchor that moved by no more than this many pixels is left where it is.
constexpr double kAnchorSlack = 1.0;
// Repainted box rectangles grow by this much for the marks around them.
constexpr int kRepaintInflation = 2;

// Elements a relayout replaces even when the change keeps every box.
bool HoldsRebuiltKinds(const CQVSelection& selection)
{
    return selection.ContainsKind(ekConnector) || selection.ContainsKind(ekField);
}

}  // namespace

void CQVView::OnModelChanging(ChartUpdateHint& hint)
{
    RememberViewAnchor(hint);
    if (m_selection == nullptr || m_selection->IsEmpty()) {
        return;
    }
    const bool affected = hint.level != ChartUpdateHint::kLevelNone ||
                          (hint.layout.GetPurpose() != 0 && HoldsRebuiltKinds(*m_selection));
    if (affected) {
        SaveSelection();
    }
}

void CQVView::SaveSelection()
{
    if (m_selection == nullptr) {
        return;
    }
    if (m_savedSelection == nullptr) {
        m_savedSelection = std::make_unique<CXObjList>();
    }
    m_savedSelection->RemoveAll();
    for (CQVElement* element : m_selection->GetElementList()) {
        if (XObj* object = element->GetData()) {
            m_savedSelection->AddHead(object);
        }
    }
    // The elements are about to be replaced: they are not told.
    m_selection->ForgetAll();
}

bool CQVView::HasSavedSelection() const
{
    return m_savedSelection != nullptr && !m_savedSelection->IsEmpty();
}

bool CQVView::RestoreSelection()
{
    CQVChart* scene = GetChart();
    if (scene == nullptr || m_selection == nullptr || !HasSavedSelection()) {
        return false;
    }
    m_selection->ForgetAll();
    bool all = true;
    for (XObj* object : *m_savedSelection) {
        CQVElement* element = scene->FindElement(object, true);
        if (element == nullptr) {
            all = false;
            continue;
        }
        m_selection->Add(element, false);
    }
    m_savedSelection->RemoveAll();
    return all;
}

void CQVView::OnModelChanged(ChartUpdateHint& hint)
{
    CQVChart* scene = GetChart();
    CProject* project = scene != nullptr ? scene->GetChartData() : nullptr;
    if (project == nullptr) {
        m_savedSelection.reset();
        return;
    }
    XIFHolder* holder = project->GetApplicationServices();
    auto* listener = dynamic_cast<ISelectionListener*>(holder);
    const bool restored = RestoreSelection();
    const bool keep = listener == nullptr || listener->GetCurrentView() != this ||
                      (restored && hint.level != ChartUpdateHint::kLevelFullChartGone);
    ScopedRedrawOff redrawOff(this, keep);
    ViewRefreshGuard refresh(this);
    if (hint.AsksForRelayout()) {
        {
            SizeChangeGuard sizeChange(this);
            const bool anchored = m_viewAnchor != nullptr && KeepsAnchorOnRelayout();
            const bool kept = IsKeepScrollPos();
            if (anchored) {
                SetKeepScrollPos(true);
            }
            RefreshScrollSizes(true);
            SetKeepScrollPos(kept);
        }
        RestoreViewAnchor(hint);
    } else if (hint.AsksForRepaint()) {
        if (hint.repaintMode == ChartUpdateHint::kRepaintWindow) {
            viewport()->update();
            m_pendingUpdate = QRegion(viewport()->rect());
        } else if (hint.repaintMode == ChartUpdateHint::kRepaintRects) {
            for (CDRect rect : hint.repaintRects) {
                ChartRectToDevice(rect);
                const QRect device = RoundRectToDevice(rect).normalized().adjusted(
                    -kRepaintInflation, -kRepaintInflation, kRepaintInflation, kRepaintInflation);
                InvalidateDeviceArea(device);
            }
        }
        if (HasOverview()) {
            OnRefreshOverview(GetOverview());
        }
    }
    SetEditedElement(nullptr, 0);
}

void CQVView::RememberViewAnchor(const ChartUpdateHint& hint)
{
    m_viewAnchor.reset();
    if (!hint.AsksForRelayout() || m_selection == nullptr || m_selection->IsEmpty()) {
        return;
    }
    CQVElement* winner = nullptr;
    double best = 0;
    for (CQVElement* element : m_selection->GetElementList()) {
        CDRect rect;
        element->GetRect(rect);
        CDPoint corner(rect.left, rect.top);
        ChartPointToDevice(corner);
        // Corners above or left of the window count three times: the anchor is the element
        // nearest the window's top-left corner, preferably inside it.
        double distance = std::fabs(corner.x) + std::fabs(corner.y);
        if (corner.x < -kAnchorTolerance) {
            distance += 2 * std::fabs(corner.x);
        }
        if (corner.y < -kAnchorTolerance) {
            distance += 2 * std::fabs(corner.y);
        }
        if (winner == nullptr || distance < best) {
            winner = element;
            best = distance;
        }
    }
    if (winner == nullptr) {
        return;
    }
    CDRect rect;
    winner->GetRect(rect);
    CDPoint centre = rect.Center();
    ChartPointToDevice(centre);
    m_viewAnchor = std::make_unique<ViewAnchorRecord>();
    m_viewAnchor->object = XPtr<XObj>(winner->GetData());
    m_viewAnchor->centre = centre;
}

void CQVView::RestoreViewAnchor(const ChartUpdateHint& /*hint*/)
{
    CQVChart* scene = GetChart();
    if (m_viewAnchor == nullptr || !m_viewAnchor->object || scene == nullptr ||
        GetZoomMode() != kZoomFree || !KeepsAnchorOnRelayout()) {
        return;
    }
    CQVElement* element = scene->FindElement(m_viewAnchor->object.Get(), true);
    if (element == nullptr) {
        return;
    }
    CDRect rect;
    element->GetRect(rect);
    CDPoint centre = rect.Center();
    ChartPointToDevice(centre);
    const double dx = centre.x - m_viewAnchor->centre.x;
    const double dy = centre.y - m_viewAnchor->centre.y;
    if (std::fabs(dx) <= kAnchorSlack && std::fabs(dy) <= kAnchorSlack) {
        return;
    }
    const QPoint position = GetDeviceScrollPosition();
    ScrollToPosition(position.x() + static_cast<int>(std::lround(dx)),
                     position.y() + static_cast<int>(std::lround(dy)));
}

void CQVView::PrepareForSceneRebuild()
{
    m_viewAnchor.reset();
    // A selection the change already put aside is the one to take back.
    if (!HasSavedSelection()) {
        SaveSelection();
    }
}

void CQVView::OnSceneRebuilt()
{
    ViewRefreshGuard refresh(this);
    RestoreSelection();
    m_savedSelection.reset();
    SetEditedElement(nullptr, 0);
    RefreshScrollSizes(true);
    viewport()->update();
    m_pendingUpdate = QRegion(viewport()->rect());
}

}  // namespace ywx
