#include "ui/CQVRMainFrame.h"

#include <QStackedWidget>

#include "platform/Version.h"

namespace ywx {

CQVRMainFrame::CQVRMainFrame(XChartApp* app, QWidget* parent) : CMainFrameBase(app, parent)
{
    setWindowTitle(qvplatform::ProgramName());
    m_central = new QStackedWidget(this);
    m_central->addWidget(new QWidget(m_central));
    setCentralWidget(m_central);
}

CQVRMainFrame::~CQVRMainFrame() = default;

void CQVRMainFrame::ShowView(QWidget* view)
{
    if (!view) {
        return;
    }
    m_central->addWidget(view);
    m_central->setCurrentWidget(view);
}

}  // namespace ywx
