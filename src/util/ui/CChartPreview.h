#pragma once

#include <QImage>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <mutex>

#include "print/filedlg/CPreviewBase.h"

namespace ywx {

class CThumbnail;
struct CChartFileInfo;

// The side that a preview picture fits into, in pixels.
inline constexpr int kPreviewBitmapSide = 176;

// Where a chart file's preview comes from, decided by its information record.
enum class EChartPreviewSource {
    kNothing,
    // The picture stored in the file.
    kStoredThumbnail,
    // A picture rendered from the loaded chart.
    kRenderedChart,
};

// Whether a chart file that read with the result and the record (read for its thumbnail) can
// be previewed, and from what.
EChartPreviewSource ChooseChartPreviewSource(int32_t readResult, const CChartFileInfo& info);

// The picture of a stored thumbnail fitted into 176 x 176 pixels on white, proportions kept and
// never enlarged; a null image when the bytes do not decode or claim an unreasonable size.
QImage MakePreviewBitmap(const CThumbnail& thumbnail);

// Where a bitmap of the size is drawn in a client area: reduced to fit (never enlarged) and
// centred.
QRect PreviewBitmapRect(const QSize& client, const QSize& bitmap);

// The preview pane of the chart open dialogs: the thumbnail stored in the selected chart file,
// else one rendered from the chart loaded for it.
class CChartPreview : public CPreviewBase {
public:
    explicit CChartPreview(XChartApp* owner, QWidget* parent = nullptr);
    ~CChartPreview() override;

    // The picture shown now; null when there is none.
    QImage GetThumbnail() const;

protected:
    void LoadPreview(const QString& path) override;
    void DrawPreview(QPainter& painter) override;

private:
    void SetThumbnail(QImage image);
    // Whether a newer request asks the running load to stop.
    bool IsSuperseded();

    mutable std::mutex m_thumbnailLock;
    QImage m_thumbnail;
};

}  // namespace ywx
