#include "ui/CQVRMainFrame.h"

#include "platform/Version.h"
#include "view/CQVView.h"
#include "view/ViewGuards.h"

namespace ywx {

CQVRMainFrame::CQVRMainFrame(XChartApp* app, QWidget* parent) : CMainFrameBase(app, parent)
{
    setWindowTitle(qvplatform::ProgramName());
    ViewInitGuard initGuard;
    m_view = new CQVView(this);
    setCentralWidget(m_view);
    m_view->OnInitialUpdate();
}

CQVRMainFrame::~CQVRMainFrame() = default;

}  // namespace ywx
