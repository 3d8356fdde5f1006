#include "app/CQuorvinReaderView.h"

#include "app/CQVREditChart.h"
#include "app/CQuorvinReaderDoc.h"

namespace ywx {

namespace {

// Zoom values of the combo that are no percentage.
constexpr int kZoomFitWindow = -1;
constexpr int kPercent = 100;

}  // namespace

CQuorvinReaderView::CQuorvinReaderView(CQuorvinReaderDoc* document, QWidget* parent)
    : CQVView(parent), m_document(document)
{
    if (document != nullptr) {
        document->AddView(this);
    }
}

CQuorvinReaderView::~CQuorvinReaderView()
{
    // The scene goes first: the last view to leave makes the document delete it.
    ReleaseScene();
    if (m_document) {
        m_document->RemoveView(this);
    }
}

XChart* CQuorvinReaderView::GetChartToShow()
{
    return m_chartToShow != nullptr ? m_chartToShow : GetChartObject();
}

void CQuorvinReaderView::OnInitialUpdate()
{
    CQVView::OnInitialUpdate();
    // The chart to show is used once.
    m_chartToShow = nullptr;
}

void CQuorvinReaderView::BuildScene(XChart* chart, XChPosition* root, const CQVChartAttr* options)
{
    if (!m_document || root != nullptr || chart == nullptr) {
        CQVView::BuildScene(chart, root, options);
        return;
    }
    CQVREditChart* scene = m_document->FindScene(chart);
    if (scene == nullptr) {
        scene = new CQVREditChart(chart, options, m_document.data());
        scene->Rebuild();
        m_document->AddScene(scene);
    }
    ShowSharedScene(scene);
}

bool CQuorvinReaderView::OnViewMessage(int message, int value)
{
    if (message != kMsgZoom) {
        return false;
    }
    if (value == kZoomFitWindow) {
        ZoomToFit();
        return true;
    }
    if (value <= 0) {
        return false;
    }
    SetZoomFactor(float(value) / float(kPercent));
    ApplyZoom(std::nullopt);
    return true;
}

bool CQuorvinReaderView::ApplyGroup(int /*groupId*/)
{
    return false;
}

}  // namespace ywx
