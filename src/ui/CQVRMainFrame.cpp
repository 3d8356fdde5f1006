#include "ui/CQVRMainFrame.h"

#include "platform/Version.h"
#include "view/CQVView.h"

namespace ywx {

CQVRMainFrame::CQVRMainFrame(XChartApp* app, QWidget* parent) : CMainFrameBase(app, parent)
{
    setWindowTitle(qvplatform::ProgramName());
    m_view = new CQVView(this);
    setCentralWidget(m_view);
}

CQVRMainFrame::~CQVRMainFrame() = default;

}  // namespace ywx
