#include "ui/CMainFrameBase.h"

#include <QByteArray>
#include <QCloseEvent>

#include "app/AppProfile.h"
#include "core/XChartApp.h"
#include "ui/UiStyles.h"

namespace ywx {

namespace {

const QString kSettings = QStringLiteral("Settings");
// A geometry record is a few dozen bytes; anything longer is no record of ours.
constexpr int kMaxPlacementText = 1024;

}  // namespace

const QString& CMainFrameBase::PlacementKey()
{
    static const QString key = QStringLiteral("WindowPlacement");
    return key;
}

CMainFrameBase::CMainFrameBase(XChartApp* app, QWidget* parent) : QMainWindow(parent), m_app(app)
{
    resize(1024, 720);
}

CMainFrameBase::~CMainFrameBase()
{
    if (m_app) {
        m_app->LockBroadcast();
    }
}

bool CMainFrameBase::ApplyWindowPlacement()
{
    const QString text = AppProfile::GetString(kSettings, PlacementKey());
    if (text.isEmpty() || text.size() > kMaxPlacementText) {
        return false;
    }
    return restoreGeometry(QByteArray::fromBase64(text.toLatin1()));
}

void CMainFrameBase::SaveWindowPlacement() const
{
    AppProfile::WriteString(kSettings, PlacementKey(),
                            QString::fromLatin1(saveGeometry().toBase64()));
}

void CMainFrameBase::ReapplyUiStyle(int style)
{
    ApplyUiStyle(style, false);
}

void CMainFrameBase::closeEvent(QCloseEvent* event)
{
    SaveWindowPlacement();
    if (m_closeHook) {
        m_closeHook();
    }
    QMainWindow::closeEvent(event);
}

}  // namespace ywx
