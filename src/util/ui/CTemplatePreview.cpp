/*
 * Shows a chart file by loading its whole project and drawing the current chart's scene scaled
 * into the pane. LoadPreview reads the file's information record, loads the project, builds a
 * scene with symbols hidden and publishes both through Replace; DrawPreview then paints whatever
 * is published. The project and scene travel as one SLoaded behind m_sceneLock, which the getters,
 * the swap and the whole of a drawing take. The owner's cancel signal is polled between the costly
 * loading steps, so a load that a newer request has overtaken publishes nothing.
 */
#include "util/ui/CTemplatePreview.h"

#include <QPainter>
#include <cmath>

#include "core/CCommitScope.h"
#include "core/CProject.h"
#include "core/CurrentChart.h"
#include "core/XChartApp.h"
#include "core/XCommand.h"
#include "model/XChart.h"
#include "platform/TemplateLock.h"
#include "platform/graphics/CGraphics.h"
#include "scene/CQVChart.h"
#include "scene/ChartDrawContext.h"
#include "storage/ChartFileInfo.h"
#include "storage/FileResult.h"
#include "storage/FormatIds.h"
#include "storage/ProjectEntries.h"
#include "styles/CProjectStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"
#include "text/ThreadAuxRichEdit.h"
#include "util/CSysInfo.h"
#include "util/SharedUtils.h"

namespace ywx {

namespace {

constexpr int32_t kAnyTemplateKindOfTemplatePreview = -1;
constexpr int kWaitForTemplateLock = -1;

// The lowest byte is red, then green, then blue: 0x00FF8000 gives red 0, green 128, blue 255.
QColor ColorOfColorRef(uint32_t color)
{
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

// A file the pane may open: readable in a version the program reads, and not protected.
bool IsPreviewableTemplate(int32_t readResult, const CChartFileInfo& info)
{
    return readResult == kFileOk &&
           ProjectFileInfo::IsReadableKnownVersion(info.flags, static_cast<uint32_t>(info.kind),
                                                   info.version) &&
           (info.flags & CChartFileInfo::kFlagProtected) == 0;
}

// Symbols are never shown in the preview, whatever the file says: the same switch the Symbols
// command sends.
void HideSymbols(CProject& project)
{
    // The mask names one property, so the command changes symbol visibility and carries no other
    // project style.
    XPropAuto<CPropT<CProjectStyle, kPropProjectStyle>> style(CProjectStyle::kMaskShowSymbols);
    style.showSymbols = 0;
    XProject* target = &project;
    CCommitScope scope(&project);
    project.ExecuteCommand(XCommand::InitKind6WithObject(&style, target));
}

}  // namespace

struct CTemplatePreview::SLoaded {
    // The project is released after the scene that shows it.
    XPtr<CProject> project;
    // Members are destroyed in reverse order of declaration, so the scene must stay below the
    // project for a load that is dropped before publishing.
    std::unique_ptr<CQVChart> scene;
};

// Fits the page to the client area by its tighter side, enlarging as well as reducing. A 100 x 100
// page in a 400 x 200 client gives a width of 200, a scale of 2 and a 200 x 200 viewport at x 100,
// y 0. An empty page or client gives a mapping whose IsValid is false.
STemplatePreviewMapping ComputeTemplatePreviewMapping(const QSize& client, const QSize& page)
{
    const int p = page.width();
    const int q = page.height();
    if (p <= 0 || q <= 0 || client.width() <= 0 || client.height() <= 0) {
        return {};
    }
    int width = client.width();
    const int height = client.height();
    const float a = static_cast<float>(p) / static_cast<float>(q);
    const float b = static_cast<float>(width) / static_cast<float>(height);
    // A page narrower in proportion than the client is limited by the height, so the usable width
    // shrinks; otherwise the full client width sets the scale.
    if (a < b) {
        width = static_cast<int>(static_cast<float>(height) * a);
    }
    const double c = static_cast<double>(width) / p;
    const int viewportWidth = static_cast<int>(p * c);
    const int viewportHeight = static_cast<int>(c * q);
    const int x = viewportWidth < client.width() ? (client.width() - viewportWidth) / 2 : 0;
    const int y = viewportHeight < client.height() ? (client.height() - viewportHeight) / 2 : 0;
    return {QSize(p, q), QRect(x, y, viewportWidth, viewportHeight)};
}

CTemplatePreview::CTemplatePreview(XChartApp* owner, QWidget* parent) : CPreviewBase(owner, parent)
{
    if (owner != nullptr) {
        owner->ArmCancel(true);
    }
    SetBackgroundColor(ColorOfColorRef(GetSysInfo().colors[CSysInfo::kColorButtonShadow]));
}

CTemplatePreview::~CTemplatePreview()
{
    // Loading stops first, because LoadPreview polls the cancel signal and stores into m_loaded,
    // both of which are given up below. This cannot wait for the base destructor, which runs when
    // this class's members are already gone.
    StopLoading();
    if (Owner() != nullptr) {
        Owner()->ArmCancel(false);
    }
    Replace(nullptr);
}

bool CTemplatePreview::HasScene() const
{
    std::lock_guard lock(m_sceneLock);
    return m_loaded != nullptr;
}

// Rounds the extent the same way DrawPreview does, so the result matches the window that the page
// is drawn in.
QSize CTemplatePreview::GetScenePageSize() const
{
    std::lock_guard lock(m_sceneLock);
    if (!m_loaded) {
        return {};
    }
    CDSize extent = m_loaded->scene->GetPageExtent();
    m_loaded->scene->ScaleToDevice(extent);
    return {static_cast<int>(std::lround(extent.cx)), static_cast<int>(std::lround(extent.cy))};
}

XPtr<CProject> CTemplatePreview::GetProject() const
{
    std::lock_guard lock(m_sceneLock);
    return m_loaded ? m_loaded->project : XPtr<CProject>();
}

// Swaps under the lock but tears the old scene down after releasing it, so a drawing or a getter
// waits only for the pointer exchange. Once swapped out, the old pair can no longer be reached
// through m_loaded. Null just clears the pane.
void CTemplatePreview::Replace(std::unique_ptr<SLoaded> loaded)
{
    std::unique_ptr<SLoaded> old;
    {
        std::lock_guard lock(m_sceneLock);
        old = std::move(m_loaded);
        m_loaded = std::move(loaded);
    }
    if (old) {
        old->scene.reset();
        old->project = nullptr;
    }
}

// Without an owner there is no signal to ask, and a load runs to its end.
bool CTemplatePreview::IsSuperseded()
{
    return Owner() != nullptr && Owner()->IsCancelSignalled();
}

void CTemplatePreview::LoadPreview(const QString& path)
{
    // The old scene goes before the new file is looked at, so a file that is refused or fails to
    // load leaves the pane empty.
    Replace(nullptr);
    {
        qvplatform::CTemplateLockScope templateLock(
            Owner() != nullptr ? Owner()->GetTemplateMutex() : nullptr, kWaitForTemplateLock);
        CChartFileInfo info;
        // The record is read and judged first, so a protected or unreadable file is turned away
        // before the full project load.
        const int32_t result = ReadProjectFileInfo(&info, &path, CChartFileInfo::kMaskThumbnail);
        if (IsPreviewableTemplate(result, info) && !IsSuperseded()) {
            auto loaded = std::make_unique<SLoaded>();
            const int32_t code = LoadProjectFromFile(&loaded->project, Owner(), &path, kFormatAny,
                                                     kAnyTemplateKindOfTemplatePreview);
            XPtr<XChart> chart;
            if (code == kFileOk && loaded->project && !IsSuperseded() &&
                GetCurrentChart(*loaded->project, &chart) && chart) {
                loaded->scene = std::make_unique<CQVChart>(chart.Get());
                loaded->scene->Rebuild();
                // Symbols are hidden while the scene is still local to this call; after Replace a
                // drawing could already show them.
                HideSymbols(*loaded->project);
                if (!IsSuperseded()) {
                    Replace(std::move(loaded));
                }
            }
        }
    }
    // Reached on success, refusal and cancellation alike, since no branch above returns early, and
    // after the template lock has been released.
    FreeThreadAuxRichEdits();
}

void CTemplatePreview::DrawPreview(QPainter& painter)
{
    // Held until the drawing ends, so Replace cannot take away the scene while it is in use.
    std::lock_guard lock(m_sceneLock);
    if (!m_loaded) {
        return;
    }
    CQVChart& scene = *m_loaded->scene;
    CDSize extent = scene.GetPageExtent();
    scene.ScaleToDevice(extent);
    const QSize page(static_cast<int>(std::lround(extent.cx)),
                     static_cast<int>(std::lround(extent.cy)));
    const STemplatePreviewMapping mapping = ComputeTemplatePreviewMapping(size(), page);
    if (!mapping.IsValid()) {
        return;
    }
    painter.save();
    // The painter maps the window, in page units, onto the viewport, in pane pixels; that pair
    // does all the scaling and centring.
    painter.setWindow(QRect(QPoint(0, 0), mapping.window));
    painter.setViewport(mapping.viewport);
    {
        // The scene draws in inches at its own zoom: the page then spans the window.
        const CDPoint zoom = scene.GetZoom();
        // The graphics object lives in its own block so that it is gone before the painter's state
        // is restored.
        qvplatform::CGraphics g(painter, zoom.x, zoom.y);
        scene.PrepareGraphics(g, nullptr, nullptr);
        ChartDrawContext context;
        context.InitFromScale(1.0, nullptr);
        context.offScreen = true;
        scene.Draw(g, &context);
    }
    painter.restore();
}

}  // namespace ywx
