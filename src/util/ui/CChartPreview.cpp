/*
 * Finds, prepares and paints the preview picture of a chart file. LoadPreview reads the file
 * information and either takes the stored thumbnail or loads the project and has it render one;
 * both ways end in MakePreviewBitmap, which limits the size. The result is kept behind a lock, so
 * loading and painting may happen on different threads, and DrawPreview paints from its own copy.
 * A cancel signal held by the owner lets a load give up between its slow steps.
 */
#include "util/ui/CChartPreview.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "core/CProject.h"
#include "core/XChartApp.h"
#include "platform/TemplateLock.h"
#include "storage/ChartFileInfo.h"
#include "storage/FileResult.h"
#include "storage/FormatIds.h"
#include "storage/ProjectEntries.h"
#include "storage/Thumbnail.h"
#include "text/ThreadAuxRichEdit.h"
#include "util/SharedUtils.h"

namespace ywx {

namespace {

// A status word of this kind (modulo 4) marks a file that previews whatever its version.
constexpr int kPreviewStatusModulus = 4;
constexpr int kPreviewStatusRemainder = 2;
// Ask the project for its thumbnail, rendered anew.
constexpr uint32_t kInfoThumbnail = 0x8;
constexpr uint32_t kInfoNewThumbnail = 0x10;
// No restriction on what the loaded file may hold.
constexpr int32_t kAnyTemplateKindOfPreview = -1;
// A stored thumbnail larger than this on either side is damage, not a preview.
constexpr int kMaxThumbnailSide = 4096;
// Wait for the template lock as long as it takes.
constexpr int kWaitForever = -1;

bool HasThumbnail(const CChartFileInfo& info)
{
    return info.thumbnail.HasMemory() && info.thumbnail.ByteCount() > 0;
}

}  // namespace

// The order of the tests matters: a protected file that carries a thumbnail is still previewed,
// since the protection test comes later and only prevents opening the project.
EChartPreviewSource ChooseChartPreviewSource(int32_t readResult, const CChartFileInfo& info)
{
    if (readResult != kFileOk) {
        return EChartPreviewSource::kNothing;
    }
    const int16_t status = ProjectFileInfo::GetStatus(static_cast<uint32_t>(info.kind));
    // Status values such as 2, 6 and 10 pass here whatever the version; with any other status the
    // flags, kind and version must describe a readable file.
    const bool passes = (status > 0 && status % kPreviewStatusModulus == kPreviewStatusRemainder) ||
                        ProjectFileInfo::IsReadableKnownVersion(
                            info.flags, static_cast<uint32_t>(info.kind), info.version);
    if (!passes) {
        return EChartPreviewSource::kNothing;
    }
    if (HasThumbnail(info)) {
        return EChartPreviewSource::kStoredThumbnail;
    }
    // A protected file is not opened for its picture.
    if ((info.flags & CChartFileInfo::kFlagProtected) != 0) {
        return EChartPreviewSource::kNothing;
    }
    return EChartPreviewSource::kRenderedChart;
}

QImage MakePreviewBitmap(const CThumbnail& thumbnail)
{
    const auto& bytes = thumbnail.Bytes();
    // Takes the smaller of the stated count and the bytes really held, so a wrong count cannot
    // lead past the end of the buffer.
    const int count = std::min<int>(thumbnail.ByteCount(), static_cast<int>(bytes.size()));
    if (count <= 0) {
        return {};
    }
    // The array refers to the thumbnail's memory without copying it, so the thumbnail must stay
    // unchanged until the reader is done.
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), count);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The size a damaged header claims is checked before any pixel memory is taken.
    const QSize claimed = reader.size();
    if (!claimed.isValid() || claimed.width() > kMaxThumbnailSide ||
        claimed.height() > kMaxThumbnailSide) {
        return {};
    }
    const QImage picture = reader.read();
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0) {
        return {};
    }
    // The 1.0 keeps small pictures at their own size; larger ones shrink by the factor that fits
    // both sides.
    const double scale = std::min({1.0, double(kPreviewBitmapSide) / picture.width(),
                                   double(kPreviewBitmapSide) / picture.height()});
    const int width = std::max(1, static_cast<int>(std::lround(picture.width() * scale)));
    // A very thin picture would vanish otherwise: a height of 1 at scale 0.25 rounds to 0.
    const int height = std::max(1, static_cast<int>(std::lround(picture.height() * scale)));
    QImage bitmap(width, height, QImage::Format_RGB32);
    if (bitmap.isNull()) {
        return {};
    }
    // New image memory is not initialised, and the bitmap has no alpha, so transparent parts of
    // the picture show this white.
    bitmap.fill(Qt::white);
    QPainter painter(&bitmap);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(0, 0, width, height), picture);
    return bitmap;
}

// Centres the bitmap and shrinks it only when it does not fit. A 400 by 400 bitmap in a 200 by 100
// client area gets scale 0.25, the smaller of 0.5 and 0.25, and lands at (50, 0) as 100 by 100.
QRect PreviewBitmapRect(const QSize& client, const QSize& bitmap)
{
    if (bitmap.width() <= 0 || bitmap.height() <= 0) {
        return {};
    }
    const double scale = std::min(double(client.width()) / bitmap.width(),
                                  double(client.height()) / bitmap.height());
    int width = bitmap.width();
    int height = bitmap.height();
    if (scale < 1.0) {
        width = static_cast<int>(bitmap.width() * scale + 0.5);
        height = static_cast<int>(bitmap.height() * scale + 0.5);
    }
    return {(client.width() - width) / 2, (client.height() - height) / 2, width, height};
}

// Arms the owner's cancel signal for the lifetime of the preview; the destructor disarms it. The
// owner may be null.
CChartPreview::CChartPreview(XChartApp* owner, QWidget* parent) : CPreviewBase(owner, parent)
{
    if (owner != nullptr) {
        owner->ArmCancel(true);
    }
}

CChartPreview::~CChartPreview()
{
    // Loading is stopped before the signal is disarmed, because LoadPreview consults that signal
    // while it works.
    StopLoading();
    if (Owner() != nullptr) {
        Owner()->ArmCancel(false);
    }
}

// Returns a copy made under the lock. QImage shares its pixels until one side changes them, so
// this is cheap, and a later SetThumbnail does not disturb a painter still using the copy.
QImage CChartPreview::GetThumbnail() const
{
    std::lock_guard lock(m_thumbnailLock);
    return m_thumbnail;
}

void CChartPreview::SetThumbnail(QImage image)
{
    std::lock_guard lock(m_thumbnailLock);
    m_thumbnail = std::move(image);
}

// Without an owner there is no signal, and a load runs to its end.
bool CChartPreview::IsSuperseded()
{
    return Owner() != nullptr && Owner()->IsCancelSignalled();
}

void CChartPreview::LoadPreview(const QString& path)
{
    // Cleared first, so the previous file's picture disappears at once and each path that gives up
    // below leaves an empty preview.
    SetThumbnail({});
    {
        // Held while the file is read, loaded and rendered. The enclosing block releases it, and
        // with it the project, before the rich edits are freed.
        qvplatform::CTemplateLockScope templateLock(
            Owner() != nullptr ? Owner()->GetTemplateMutex() : nullptr, kWaitForever);
        CChartFileInfo info;
        const int32_t result = ReadProjectFileInfo(&info, &path, CChartFileInfo::kMaskThumbnail);
        switch (ChooseChartPreviewSource(result, info)) {
            case EChartPreviewSource::kStoredThumbnail:
                SetThumbnail(MakePreviewBitmap(info.thumbnail));
                break;
            case EChartPreviewSource::kRenderedChart: {
                // The signal is checked before loading, after loading and after rendering, so a
                // superseded request skips the slow work still ahead and does not store its
                // result.
                if (IsSuperseded()) {
                    break;
                }
                XPtr<CProject> project;
                const int32_t loaded = LoadProjectFromFile(&project, Owner(), &path, kFormatAny,
                                                           kAnyTemplateKindOfPreview);
                if (loaded != kFileOk || !project || IsSuperseded()) {
                    break;
                }
                // A separate record receives the rendered thumbnail, so what was read from the
                // file is not mixed with it.
                CChartFileInfo rendered;
                project->GetProjectInfo(rendered, kInfoThumbnail | kInfoNewThumbnail);
                if (HasThumbnail(rendered) && !IsSuperseded()) {
                    SetThumbnail(MakePreviewBitmap(rendered.thumbnail));
                }
                break;
            }
            case EChartPreviewSource::kNothing:
                break;
        }
    }
    // The rich edits this thread made while the chart was loaded or rendered.
    FreeThreadAuxRichEdits();
}

void CChartPreview::DrawPreview(QPainter& painter)
{
    // One copy serves both the size calculation and the drawing, so they agree even if a load
    // replaces the thumbnail meanwhile.
    const QImage thumbnail = GetThumbnail();
    if (thumbnail.isNull()) {
        return;
    }
    const QRect target = PreviewBitmapRect(size(), thumbnail.size());
    // Saved and restored so that the changed render hint does not reach what the caller paints
    // next.
    painter.save();
    // Copied, not smoothed, as the pane has always shown it.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(target, thumbnail);
    painter.restore();
}

}  // namespace ywx
