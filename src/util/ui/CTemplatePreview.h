#pragma once

#include <QRect>
#include <QSize>
#include <memory>
#include <mutex>

#include "core/XPtr.h"
#include "print/filedlg/CPreviewBase.h"

namespace ywx {

class CProject;
class CQVChart;

// How a chart page of p x q device units is mapped into a client area: the window extent, and
// the viewport that keeps the page's proportions, centred.
struct STemplatePreviewMapping {
    QSize window;
    QRect viewport;
    bool IsValid() const { return !window.isEmpty() && !viewport.isEmpty(); }
};
STemplatePreviewMapping ComputeTemplatePreviewMapping(const QSize& client, const QSize& page);

// The preview pane that shows the selected chart itself, drawn live and scaled to the pane, with
// its symbols hidden.
class CTemplatePreview : public CPreviewBase {
public:
    explicit CTemplatePreview(XChartApp* owner, QWidget* parent = nullptr);
    ~CTemplatePreview() override;

    bool HasScene() const;
    // The page of the scene in its device units (p x q); empty without a scene.
    QSize GetScenePageSize() const;
    // The project shown; null without a scene.
    XPtr<CProject> GetProject() const;

protected:
    void LoadPreview(const QString& path) override;
    void DrawPreview(QPainter& painter) override;

private:
    struct SLoaded;
    void Replace(std::unique_ptr<SLoaded> loaded);
    bool IsSuperseded();

    mutable std::mutex m_sceneLock;
    // The scene and the project it shows; they live and go together.
    std::unique_ptr<SLoaded> m_loaded;
};

}  // namespace ywx
