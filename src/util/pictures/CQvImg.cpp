/*
 * Turns one picture, from a file, a web address or a stored stream, into sizes, pixels, saved
 * bytes and drawings. Drawing, thumbnails and fills go through Decode, which asks the manager's
 * cache first, then reads and decodes the source bytes and keeps the result under a size bucket.
 * m_state steers that path: a failed picture yields a placeholder, a pending one also asks for its
 * download. Sizes come from MeasureOnce, which takes them from the header when it can and by a
 * decode otherwise. Where both locks are needed, the manager's is taken before m_measureLock.
 */
#include "util/pictures/CQvImg.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "platform/io/MemoryByteStream.h"
#include "styles/CPictureStyle.h"
#include "util/IQvStreamMgr.h"
#include "util/PathUtils.h"
#include "util/StringTable.h"
#include "util/pictures/CQvImgMgr.h"
#include "util/pictures/CXImgConverter.h"
#include "util/pictures/PictureDecoder.h"
#include "util/pictures/PictureFormats.h"

using namespace ywx;

namespace {

// The size of a picture whose own size cannot be read: 20 by 25 points.
constexpr double kDefaultWidthInches = 0.2777777777777778;
constexpr double kDefaultHeightInches = 0.3472222222222222;
// A transparency up to this counts as opaque, so the painter's opacity is left alone.
constexpr float kTransparencyEpsilon = 1e-6f;
// Stands for no background. FromColorRef drops the top byte, so without the test in HasBackground
// this value would paint black.
constexpr uint32_t kNoColor = 0xFF000000u;
// Scaled decodes come in powers of two from this side up, so that nearby drawing sizes share
// one cached picture.
constexpr int kSmallestBucket = 16;

enum : int {
    kStrFirstStatus = 8003,
    kStrFontFamilyNotFound = 8017,
};

// Red sits in the lowest byte, then green, then blue; the top byte is ignored. 0x00FF0000 is
// therefore pure blue.
QColor FromColorRef(uint32_t c)
{
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

// The style has a background only when its mask says the word is set and the word is a colour.
bool HasBackground(const CPictureStyle& style)
{
    return (style.mask & CPictureStyle::kMaskPictureWord) != 0 && style.pictureWord != kNoColor;
}

// Halves go up for negative values too: 2.5 gives 3 and -2.5 gives -2.
int HalfUp(double v)
{
    return static_cast<int>(std::floor(v + 0.5));
}

// Fits a picture of the natural size into the rectangle, by the style's placement; centred on
// the side with room when there is no style.
QRect PlaceNatural(QSizeF natural, const QRect& bounds, const CPictureStyle* style)
{
    // Guards the divisions below; a picture without a size takes the whole rectangle.
    if (natural.width() <= 0 || natural.height() <= 0) {
        return bounds;
    }
    const double sx = bounds.width() / natural.width();
    const double sy = bounds.height() / natural.height();
    // 0x1E holds both centring values, 0x06 across and 0x18 down.
    const uint8_t placement = style != nullptr ? style->GetPlacement() : 0x1E;
    QRect placed = bounds;
    // The smaller scale decides, so the picture touches two opposite sides and has room on the
    // other two. A natural size of 4 by 2 in 200 by 200 gives scales 50 and 100: the height
    // becomes 2 * 50 = 100, and centring puts the top 50 further down. Equal scales keep the whole
    // rectangle.
    if (sy > sx) {
        const int height = HalfUp(natural.height() * sx);
        const int room = bounds.height() - height;
        // 0x08 puts the picture at the bottom and 0x18 in the middle; any other value leaves it at
        // the top.
        const int v = placement & 0x18;
        placed.setHeight(height);
        if (v == 0x08) {
            placed.moveTop(bounds.top() + room);
        } else if (v == 0x18) {
            placed.moveTop(bounds.top() + room / 2);
        }
    } else if (sy < sx) {
        const int width = HalfUp(natural.width() * sy);
        const int room = bounds.width() - width;
        // 0x02 puts the picture at the right and 0x06 in the centre; any other value leaves it at
        // the left.
        const int h = placement & 0x06;
        placed.setWidth(width);
        if (h == 0x02) {
            placed.moveLeft(bounds.left() + room);
        } else if (h == 0x06) {
            placed.moveLeft(bounds.left() + room / 2);
        }
    }
    return placed;
}

// Rounds up to a power of two: 5 gives 16 and 100 gives 128. The second test in the loop ends the
// doubling once the bucket reaches kMaxPictureSide, however large the need.
int BucketFor(int need)
{
    int bucket = kSmallestBucket;
    while (bucket < need && bucket < kMaxPictureSide) {
        bucket *= 2;
    }
    return bucket;
}

void DrawWithOpacity(QPainter& painter, const QRectF& target, const QImage& image,
                     float transparency)
{
    if (transparency > kTransparencyEpsilon) {
        // The painter may already have an opacity, so the two are multiplied: 0.8 with a
        // transparency of 0.25 draws at 0.6. The old value is put back for the caller's later
        // drawing.
        const qreal old = painter.opacity();
        painter.setOpacity(old * (1.0 - transparency));
        painter.drawImage(target, image);
        painter.setOpacity(old);
    } else {
        painter.drawImage(target, image);
    }
}

// The nine pieces of a frame: corners keep their size, edges and centre stretch.
void DrawNineParts(QPainter& painter, const QImage& image, const CImgDrawRequest& request)
{
    // The frame is composed in device pixels, so a margin of 8 stays 8 pixels on a painter that
    // scales by 2. Taking the lengths of the transformed axes gives the right scale on a rotated
    // painter too.
    const QTransform device = painter.deviceTransform();
    const double fx = std::max(std::hypot(device.m11(), device.m12()), 1e-9);
    const double fy = std::max(std::hypot(device.m21(), device.m22()), 1e-9);
    const int dw = static_cast<int>(std::ceil(request.Width() * fx));
    const int dh = static_cast<int>(std::ceil(request.Height() * fy));
    // The product is taken in 64 bits, since two large int sides could overflow before the limit
    // is checked.
    if (dw <= 0 || dh <= 0 || static_cast<int64_t>(dw) * dh > kMaxPicturePixels) {
        return;
    }
    QImage frame(dw, dh, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and pieces that are skipped or partly transparent would
    // let them show.
    frame.fill(Qt::transparent);
    {
        // The inner block ends this painter before the finished frame is drawn from.
        QPainter p(&frame);
        const int sw = image.width();
        const int sh = image.height();
        const int l = request.marginLeft;
        const int t = request.marginTop;
        const int r = request.marginRight;
        const int b = request.marginBottom;
        const int m = request.marginLeft;  // every destination margin follows the left one
        // Pieces without area are skipped. This happens with a zero margin, or when the margins
        // use up the source or the destination.
        const auto piece = [&](QRect src, QRect dst) {
            if (src.width() > 0 && src.height() > 0 && dst.width() > 0 && dst.height() > 0) {
                p.drawImage(dst, image, src);
            }
        };
        // The two-point QRect includes both of its corners, so one is taken off to make x1 and y1
        // exclusive: box(0, 0, 10, 10) is 10 by 10.
        const auto box = [](int x0, int y0, int x1, int y1) {
            return QRect(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1));
        };
        // The centre comes first and the corners last, so corners win where pieces overlap. With a
        // margin of 8 in a frame 12 wide, the middle would run from 8 to 4 and is skipped, and the
        // right corners are drawn over part of the left ones.
        piece(box(l, t, sw - r, sh - b), box(m, m, dw - m, dh - m));
        piece(box(0, t, l, sh - b), box(0, m, m, dh - m));
        piece(box(l, 0, sw - r, t), box(m, 0, dw - m, m));
        piece(box(sw - r, t, sw, sh - b), box(dw - m, m, dw, dh - m));
        piece(box(l, sh - b, sw - r, sh), box(m, dh - m, dw - m, dh));
        piece(box(0, 0, l, t), box(0, 0, m, m));
        piece(box(0, sh - b, l, sh), box(0, dh - m, m, dh));
        piece(box(sw - r, sh - b, sw, sh), box(dw - m, dh - m, dw, dh));
        piece(box(sw - r, 0, sw, t), box(dw - m, 0, dw, m));
    }
    // The frame goes back into the logical rectangle, where the painter's own transform brings it
    // to about one frame pixel for each device pixel.
    painter.drawImage(QRectF(request.Left(), request.Top(), request.Width(), request.Height()),
                      frame);
}

}  // namespace

// For pictures known by their location. Any kind but kImagePath is taken as an address, so stored
// pictures need the other constructor.
CQvImg::CQvImg(CQvImgMgr* manager, int32_t kind, const QString& location)
    : m_manager(manager), m_kind(kind), m_location(location)
{
    if (kind == kImagePath) {
        m_needsConversion = GetPictureFormatOfPath(location, m_format);
        // A missing file fails right here, so Decode answers with the placeholder without trying
        // to read it.
        if (!IsExistingFile(location)) {
            m_state = m_resultState = kStateFailed;
            m_lastStatus = kPictureFileNotFound;
        }
    } else {
        // Nothing is fetched yet: the first Decode or RequestDownload queues the download.
        m_state = m_resultState = kStatePending;
        m_needsConversion = GetPictureFormatOfUrl(location, m_format);
    }
}

// Both stream ids start out the same. ReadSourceBytes reads an embedded picture through
// m_decodeStreamId, while m_streamId is the one it uses for web pictures.
CQvImg::CQvImg(CQvImgMgr* manager, int32_t streamId, uint32_t format)
    : m_manager(manager),
      m_kind(kImageEmbedded),
      m_format(format),
      m_streamId(streamId),
      m_decodeStreamId(streamId)
{
}

CQvImg::~CQvImg()
{
    // The state is set before the manager is told, so whoever looks at the picture during the
    // notice sees that it is going away. Its decoded images are dropped because the cache is asked
    // by this pointer, which a later picture could get again.
    m_state = m_resultState = kStateDestroyed;
    if (m_manager != nullptr) {
        m_manager->ForgetDecoded(this);
        m_manager->NotifyChanged(this);
    }
}

// Gives the picture up; the caller must not use it afterwards. Without a manager it deletes
// itself, so it must have been made with new. Otherwise the manager is told through the call that
// fits the kind.
void CQvImg::Release()
{
    if (m_manager == nullptr) {
        delete this;
        return;
    }
    switch (m_kind) {
        case kImagePath:
            m_manager->ForgetFilePicture(this);
            break;
        case kImageUrl:
            m_manager->ForgetUrlPicture(this);
            break;
        default:
            m_manager->ForgetStoredPicture(this);
            break;
    }
}

IQvImgMgr* CQvImg::GetManager()
{
    return m_manager;
}

// Makes the state left in m_resultState the current one. Images decoded under the old state are
// dropped before the manager is notified, so a redraw set off by the notice cannot pick them up.
// An unchanged state causes no notice.
void CQvImg::ApplyResult()
{
    if (m_state == m_resultState) {
        return;
    }
    m_state = m_resultState;
    if (m_manager != nullptr) {
        m_manager->ForgetDecoded(this);
        m_manager->NotifyChanged(this);
    }
}

void CQvImg::Fail(int32_t status)
{
    // Both states are set together, so a later ApplyResult finds no difference and sends no notice
    // for this failure.
    m_state = m_resultState = kStateFailed;
    m_lastStatus = status;
    if (m_manager != nullptr) {
        m_manager->ForgetDecoded(this);
    }
}

bool CQvImg::ReadSourceBytes(QByteArray& bytes, int32_t* status)
{
    // Set first, so that the early returns below already carry a reason.
    if (status != nullptr) {
        *status = kPictureGenericError;
    }
    if (m_kind == kImagePath) {
        return ReadPictureFile(m_location, bytes, status);
    }
    // A downloaded picture is read from the stream m_streamId names; an id of 0 or less means
    // there is no stream.
    const int32_t id = m_kind == kImageUrl ? m_streamId : m_decodeStreamId;
    IQvStreamMgr* store = m_manager != nullptr ? m_manager->GetStreamManager() : nullptr;
    if (id <= 0 || store == nullptr) {
        return false;
    }
    std::unique_ptr<qvplatform::ByteStream> stream = store->OpenStream(id);
    if (!stream) {
        return false;
    }
    // A stream over the size limit is reported as out of memory, any other unreadable one as an
    // unknown format.
    if (!ReadPictureStream(*stream, bytes)) {
        if (status != nullptr) {
            *status =
                stream->Size() > kMaxPictureBytes ? kPictureOutOfMemory : kPictureUnknownFormat;
        }
        return false;
    }
    if (status != nullptr) {
        *status = kPictureOk;
    }
    return true;
}

// Gives the image for a drawing of maxSize device pixels, or at full size when maxSize is invalid.
// isPicture tells a real picture from a placeholder; without a manager the placeholder is a null
// image, so callers must test for that. It must not call MeasureOnce, which runs it while holding
// the non-recursive m_measureLock.
QImage CQvImg::Decode(QSize maxSize, bool& isPicture)
{
    isPicture = false;
    const auto placeholder = [&](int kind) {
        return m_manager != nullptr ? m_manager->GetPlaceholder(kind) : QImage();
    };
    // Failure lasts: the source is not read again while the state stays failed.
    if (m_state == kStateFailed) {
        return placeholder(CQvImgMgr::kPlaceholderMissing);
    }
    // RequestDownload acts only on a pending picture, so drawing again during a download does not
    // queue it twice.
    if (m_state == kStatePending || m_state == kStateDownloading) {
        RequestDownload();
        return placeholder(CQvImgMgr::kPlaceholderDownloading);
    }
    // The bucket of a scaled decode: the longest side the drawing needs, in powers of two;
    // 0 is the picture at its own size.
    int bucket = 0;
    if (maxSize.isValid() && m_sizeCached && m_info.width > 0 && m_info.height > 0) {
        // The larger scale is taken so that the decode covers the request both ways. A 1000 by 500
        // picture for 100 by 100 has scales 0.1 and 0.2, needs a longest side of 200 and gets
        // bucket 256.
        const double scale = std::max(double(maxSize.width()) / m_info.width,
                                      double(maxSize.height()) / m_info.height);
        const int need = static_cast<int>(std::ceil(scale * std::max(m_info.width, m_info.height)));
        const int candidate = BucketFor(need);
        // A bucket no smaller than the picture would save nothing, so bucket 0, the full size, is
        // used.
        if (candidate < std::max(m_info.width, m_info.height)) {
            bucket = candidate;
        }
    }
    QImage image;
    if (m_manager != nullptr && m_manager->FindDecoded(this, bucket, image)) {
        isPicture = true;
        return image;
    }
    QByteArray bytes;
    int32_t status = kPictureGenericError;
    if (!ReadSourceBytes(bytes, &status)) {
        // A failed read must not leave an OK status behind.
        Fail(status == kPictureOk ? kPictureGenericError : status);
        return placeholder(CQvImgMgr::kPlaceholderMissing);
    }
    SDecodedPicture decoded;
    status = DecodePicture(bytes, m_format, decoded, bucket > 0 ? QSize(bucket, bucket) : QSize());
    if (status != kPictureOk) {
        Fail(status);
        return placeholder(CQvImgMgr::kPlaceholderMissing);
    }
    m_lastStatus = kPictureOk;
    // The size is still unknown here, so bucket is 0 and the decode was at full size; a scaled one
    // would record the wrong pixel counts. The flag is stored last, with release order, so a
    // thread that sees it in MeasureOnce also sees the values written before it.
    if (!m_sizeCached && (m_state == kStateReady || m_state == kStateDownloaded)) {
        m_inches = decoded.inches;
        m_info = {decoded.bitsPerPixel, decoded.pixels.width(), decoded.pixels.height()};
        m_bitsKnown = true;
        m_sizeCached.store(true, std::memory_order_release);
    }
    image = decoded.image;
    // The first decode is at full size, to measure; a drawing that needs less keeps less.
    if (bucket == 0 && maxSize.isValid() && m_sizeCached) {
        const int need = std::max(maxSize.width(), maxSize.height());
        const int candidate = BucketFor(need);
        if (candidate < std::max(image.width(), image.height())) {
            bucket = candidate;
            image =
                image.scaled(QSize(bucket, bucket), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
    }
    if (m_manager != nullptr) {
        m_manager->KeepDecoded(this, bucket, image);
    }
    isPicture = true;
    return image;
}

// Answers whether the size is known, reading it at most once. The usual case takes no lock: the
// acquire load pairs with the release store that follows the size values.
bool CQvImg::MeasureOnce()
{
    if (m_sizeCached.load(std::memory_order_acquire)) {
        return true;
    }
    {
        // Boxes measured side by side often show one picture: one thread reads its size and
        // the others wait for it, while other pictures are read at the same time.
        const std::lock_guard<std::mutex> lock(m_measureLock);
        // Another thread may have measured the picture while this one waited. The lock already
        // orders the memory, so a relaxed load is enough.
        if (m_sizeCached.load(std::memory_order_relaxed)) {
            return true;
        }
        // A failed picture only has a placeholder, which has no size of the picture's.
        if (m_state == kStateFailed) {
            return false;
        }
        if (MeasureFromHeader()) {
            return true;
        }
    }
    // Decoding shares the manager's cache, placeholders and downloads with every other
    // picture: it is done one picture at a time. The manager's lock comes first, so that what
    // a decode sets off never waits for a picture whose reader waits for the manager.
    std::unique_lock<std::recursive_mutex> shared;
    if (m_manager != nullptr) {
        shared = std::unique_lock<std::recursive_mutex>(m_manager->GetSharedStateLock());
    }
    // m_measureLock was let go above and is taken again only after the manager's lock, to keep
    // their order. The size may have arrived in between, hence the second check.
    const std::lock_guard<std::mutex> lock(m_measureLock);
    if (!m_sizeCached.load(std::memory_order_relaxed)) {
        bool isPicture = false;
        // Only the size is wanted here. A placeholder leaves the flag unset, so a pending picture
        // answers false, though its download has now been asked for.
        Decode(QSize(), isPicture);
    }
    return m_sizeCached.load(std::memory_order_relaxed);
}

// Called with m_measureLock held, as it writes the size values. A false answer does not mark the
// picture as failed; MeasureOnce then tries a full decode.
bool CQvImg::MeasureFromHeader()
{
    // Only a picture that is there to decode, as Decode would measure it.
    if (m_state != kStateReady && m_state != kStateDownloaded) {
        return false;
    }
    QByteArray bytes;
    if (!ReadSourceBytes(bytes)) {
        return false;
    }
    QSize pixels;
    QSizeF inches;
    if (!ReadPictureHeaderSize(bytes, m_format, pixels, inches)) {
        return false;
    }
    // The bits a pixel are known once the picture is decoded.
    m_inches = inches;
    m_info = {0, pixels.width(), pixels.height()};
    m_bitsKnown = false;
    m_sizeCached.store(true, std::memory_order_release);
    return true;
}

bool CQvImg::GetSize(QSizeF& inches)
{
    if (!MeasureOnce()) {
        return false;
    }
    inches = m_inches;
    return true;
}

// Unlike GetSize, which leaves its argument alone on failure, this sets both values to 0.
bool CQvImg::GetSizeInches(double& width, double& height)
{
    QSizeF size;
    if (!GetSize(size)) {
        width = height = 0;
        return false;
    }
    width = size.width();
    height = size.height();
    return true;
}

bool CQvImg::GetInfo(CImgPixelInfo& info)
{
    if (!MeasureOnce()) {
        return false;
    }
    if (!m_bitsKnown) {
        // Measured from its header: the bits a pixel come from decoding it.
        QByteArray bytes;
        SDecodedPicture decoded;
        // This decode is at full size and bypasses the cache. Should it fail, the count stays 0,
        // the answer is still true and the decode is not tried again.
        if (ReadSourceBytes(bytes) && DecodePicture(bytes, m_format, decoded) == kPictureOk) {
            m_info.bitsPerPixel = decoded.bitsPerPixel;
        }
        m_bitsKnown = true;
    }
    info = m_info;
    return true;
}

// Both sides of the answer are above 0, which lets PlaceInRectF divide by them.
QSizeF CQvImg::NaturalSizeOrDefault()
{
    QSizeF size;
    if (!GetSize(size) || size.width() <= 0 || size.height() <= 0) {
        return QSizeF(kDefaultWidthInches, kDefaultHeightInches);
    }
    return size;
}

bool CQvImg::SaveToStream(qvplatform::ByteStream& stream, uint32_t& format)
{
    // An unknown format asks for the picture's own; on success format tells what was written.
    const uint32_t asked = format == kPictureUnknown ? m_format : format;
    QByteArray bytes;
    // The picture's own bytes go out unchanged: no recompression, and a picture this program
    // cannot decode still keeps its data.
    if (asked == m_format && ReadSourceBytes(bytes)) {
        format = m_format;
        return stream.Write(bytes.constData(), bytes.size()) == bytes.size();
    }
    // From here on the picture has to be encoded anew, which needs real pixels. A pending or
    // failed picture would only supply a placeholder, and that must not be saved as the picture.
    if (m_state != kStateReady && m_state != kStateDownloaded) {
        return false;
    }
    bool isPicture = false;
    const QImage image = Decode(QSize(), isPicture);
    SPictureEncoder encoder;
    if (!isPicture || !GetEncoderClsidOfFormat(asked, encoder) ||
        !EncodePicture(image, encoder, bytes)) {
        return false;
    }
    // The encoder's MIME type decides which format is reported, as it need not be the one asked
    // for. Without a match, format keeps the value the caller passed.
    for (const uint32_t candidate :
         {kPictureBmp, kPictureGif, kPicturePng, kPictureJpeg, kPictureTiff}) {
        if (GetMimeOfPictureFormat(candidate) == encoder.mime) {
            format = candidate;
        }
    }
    return stream.Write(bytes.constData(), bytes.size()) == bytes.size();
}

bool CQvImg::SaveToMemFile(uint32_t& format, bool resetFormat, QByteArray& bytes)
{
    // Resetting makes SaveToStream choose the picture's own format, and so its unchanged bytes
    // when they can be read.
    if (resetFormat) {
        format = kPictureUnknown;
    }
    qvplatform::CMemoryByteStream stream;
    if (!SaveToStream(stream, format)) {
        return false;
    }
    const std::vector<uint8_t>& written = stream.Bytes();
    // QByteArray copies the data here, so the result outlives the local stream. On failure bytes
    // is left untouched.
    bytes = QByteArray(reinterpret_cast<const char*>(written.data()),
                       static_cast<qsizetype>(written.size()));
    return true;
}

QString CQvImg::GetStatusText()
{
    const int32_t s = m_lastStatus;
    // Statuses outside 0 to 20 have no text. The others are offsets from the first string, so 3
    // loads 8006; 15 is the exception and loads 8017.
    if (s < 0 || s > 20) {
        return {};
    }
    return LoadResString(s == 15 ? kStrFontFamilyNotFound : kStrFirstStatus + s);
}

// False also when the picture is no web picture, is no longer pending or has no manager; otherwise
// the answer is the manager's.
bool CQvImg::RequestDownload()
{
    if (m_kind != kImageUrl || m_state != kStatePending || m_manager == nullptr) {
        return false;
    }
    return m_manager->QueueDownload(this);
}

void CQvImg::CancelDownload()
{
    if (m_kind != kImageUrl) {
        return;
    }
    m_downloadCancelled = true;
    // Back to pending, so the next Decode asks for the download again.
    m_state = kStatePending;
}

void CQvImg::GetStyleSize(const CPictureStyle& style, double& width, double& height)
{
    // With this flag targetSize holds percentages of the natural size: 50 on a picture 2 inches
    // wide gives 1 inch. Without it, targetSize is the size itself.
    if (style.IsFlag512Set()) {
        const QSizeF natural = NaturalSizeOrDefault();
        width = natural.width() * style.targetSize.first / 100.0;
        height = natural.height() * style.targetSize.second / 100.0;
        return;
    }
    width = style.targetSize.first;
    height = style.targetSize.second;
}

void CQvImg::GetFormatSize(const SPictureFrame& frame, double& width, double& height)
{
    // Mode 1 scales the natural size by the frame's percentages; in other modes the frame's edges
    // give the size.
    if (frame.mode == 1) {
        const QSizeF natural = NaturalSizeOrDefault();
        width = natural.width() * frame.percentX / 100.0;
        height = natural.height() * frame.percentY / 100.0;
        return;
    }
    width = frame.right - frame.left;
    height = frame.bottom - frame.top;
}

void CQvImg::GetFrameSize(const SPictureFrame& frame, double& width, double& height)
{
    // Mode 2 is measured by percentages like mode 1, on a copy so that the caller's frame keeps
    // its mode.
    SPictureFrame scaled = frame;
    if (frame.mode == 2) {
        scaled.mode = 1;
    }
    GetFormatSize(scaled, width, height);
}

QRect CQvImg::PlaceInRect(const QRect& bounds, const CPictureStyle* style)
{
    // Inches against pixels do no harm here: only the proportions of the natural size affect the
    // result.
    return PlaceNatural(NaturalSizeOrDefault(), bounds, style);
}

QRectF CQvImg::PlaceInRectF(const QRectF& bounds, const CPictureStyle& style)
{
    double width = 0;
    double height = 0;
    GetStyleSize(style, width, height);
    // Unless flag 256 allows stretching, one side shrinks to restore the natural proportions
    // within the style's size. For a square picture, 4 by 2 becomes 2 by 2, and so does 2 by 4.
    if (!style.IsFlag256Set()) {
        const QSizeF natural = NaturalSizeOrDefault();
        const double keptHeight = width * natural.height() / natural.width();
        if (height < keptHeight) {
            width = natural.width() * height / natural.height();
        } else {
            height = keptHeight;
        }
    }
    QRectF placed(bounds.x(), bounds.y(), width, height);
    // Same placement bits as in PlaceNatural, but the size is not limited to bounds, so a large
    // picture may reach beyond them.
    const uint8_t placement = style.GetPlacement();
    if ((placement & 0x06) == 0x02) {
        placed.moveLeft(bounds.right() - width);
    } else if ((placement & 0x06) == 0x06) {
        placed.moveLeft(bounds.x() + (bounds.width() - width) / 2);
    }
    if ((placement & 0x18) == 0x08) {
        placed.moveTop(bounds.bottom() - height);
    } else if ((placement & 0x18) == 0x18) {
        placed.moveTop(bounds.y() + (bounds.height() - height) / 2);
    }
    return placed;
}

// Always asks for the full size. The result may be a placeholder, and the caller is not told.
QImage CQvImg::GetImage()
{
    bool isPicture = false;
    return Decode(QSize(), isPicture);
}

QImage CQvImg::MakeThumbnail(int width, int height, bool keepAspect, uint32_t background)
{
    if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide) {
        return {};
    }
    bool isPicture = false;
    const QImage image = Decode(QSize(width, height), isPicture);
    if (!isPicture || image.isNull()) {
        return {};
    }
    QRect target(0, 0, width, height);
    if (keepAspect && m_sizeCached && m_info.width > 0 && m_info.height > 0) {
        const double w = m_info.width;
        const double h = m_info.height;
        // The shorter side of the picture shrinks its side of the target, centred. For 400 by 200
        // in a 100 by 100 thumbnail, that is 100 * 200 / 400 = 50 rows starting at row 25.
        if (h < w) {
            const int scaled = static_cast<int>(std::lround(height * h / w));
            target = QRect(0, (height - scaled) / 2, width, scaled);
        } else if (w < h) {
            const int scaled = static_cast<int>(std::lround(width * w / h));
            target = QRect((width - scaled) / 2, 0, scaled, height);
        }
    }
    // The format has no alpha, so the background colour shows in the bands beside the picture and
    // through its transparent pixels.
    QImage thumbnail(width, height, QImage::Format_RGB32);
    thumbnail.fill(FromColorRef(background));
    QPainter painter(&thumbnail);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
    return thumbnail;
}

bool CQvImg::DrawOnDC(QPainter& painter, const CImgDrawRequest& request)
{
    // The rectangle's size in device pixels lets Decode choose a bucket that suits the real
    // output, whatever the painter's scale.
    const QSize device =
        painter.deviceTransform()
            .mapRect(QRectF(request.Left(), request.Top(), request.Width(), request.Height()))
            .size()
            .toSize();
    bool isPicture = false;
    const QImage image = Decode(device, isPicture);
    if ((request.flags & CImgDrawRequest::kNinePart) != 0 && isPicture) {
        DrawNineParts(painter, image, request);
        return true;
    }
    // Floating-point targets belong to DrawOnGraphics, which in turn refuses the others.
    if (request.HasFloatTarget() || image.isNull()) {
        return false;
    }
    // Read only after Decode, which can itself turn the picture to failed.
    const bool failed = m_state == kStateFailed;
    const QRect& rect = request.rect;
    // A placeholder sits in the rectangle by its own proportions.
    const QSizeF natural = failed ? QSizeF(image.size()) : NaturalSizeOrDefault();
    if (request.style != nullptr) {
        if (HasBackground(*request.style)) {
            painter.fillRect(rect, FromColorRef(request.style->pictureWord));
        }
        painter.drawImage(
            request.style->IsFlag256Set() ? rect : PlaceNatural(natural, rect, request.style),
            image);
    } else {
        painter.drawImage(PlaceNatural(natural, rect, nullptr), image);
    }
    // A placeholder shown for a running download still counts as drawn; the one for a failed
    // picture does not.
    return !failed;
}

bool CQvImg::DrawOnGraphics(QPainter& painter, const CImgDrawRequest& request)
{
    if (!request.HasFloatTarget()) {
        return false;
    }
    const QRectF& target = request.rectF;
    bool isPicture = false;
    const QImage image =
        Decode(painter.deviceTransform().mapRect(target).size().toSize(), isPicture);
    if (image.isNull()) {
        return false;
    }
    if ((request.flags & CImgDrawRequest::kNinePart) != 0) {
        DrawNineParts(painter, image, request);
        // Here a placeholder is drawn but answered with false, even while the download is running,
        // unlike in DrawOnDC.
        return isPicture;
    }
    if (request.style == nullptr) {
        DrawWithOpacity(painter, target, image, request.transparency);
        return isPicture;
    }
    const CPictureStyle& style = *request.style;
    const QRectF placed = PlaceInRectF(target, style);
    if (!style.IsFlag256Set() && HasBackground(style)) {
        painter.save();
        // The colour fills the target except for an inner part of the picture's area, inset by
        // 1/36 on each side: 2 units for a width of 72. It thus runs a little under the picture's
        // edge and leaves no gap there, while transparent pixels further in show what was painted
        // before.
        const double insetX = placed.width() / 36.0;
        const double insetY = placed.height() / 36.0;
        QPainterPath outside;
        outside.addRect(target);
        QPainterPath inner;
        inner.addRect(placed.adjusted(insetX, insetY, -insetX, -insetY));
        // Intersecting keeps the caller's own clip in force; save and restore take this one away
        // again.
        painter.setClipPath(outside.subtracted(inner), Qt::IntersectClip);
        QColor color = FromColorRef(style.pictureWord);
        if (request.transparency > kTransparencyEpsilon) {
            // The fill fades along with the picture: a transparency of 0.25 gives an alpha of 191.
            color.setAlpha(static_cast<int>((1.0 - request.transparency) * 255));
        }
        painter.fillRect(target, color);
        painter.restore();
    }
    DrawWithOpacity(painter, placed, image, request.transparency);
    return isPicture;
}

// Stretches the image over rect without regard to its proportions. False for a failed picture even
// though its placeholder is drawn.
bool CQvImg::DrawTransparent(QPainter& painter, const QRectF& rect, float transparency)
{
    bool isPicture = false;
    const QImage image = Decode(painter.deviceTransform().mapRect(rect).size().toSize(), isPicture);
    if (image.isNull()) {
        return false;
    }
    DrawWithOpacity(painter, rect, image, transparency);
    return m_state != kStateFailed;
}

bool CQvImg::FillRectOnDC(QPainter& painter, const QRect& rect)
{
    bool isPicture = false;
    // The full size is needed because a texture brush repeats the image at its pixel size, so a
    // scaled decode would give smaller tiles. Placeholders are not tiled.
    const QImage image = Decode(QSize(), isPicture);
    if (!isPicture) {
        return false;
    }
    painter.fillRect(rect, QBrush(image));
    return true;
}

bool CQvImg::FillRectF(QPainter& painter, const QRectF& rect, bool angled,
                       const QTransform* transform, double angle)
{
    bool isPicture = false;
    const QImage image = Decode(QSize(), isPicture);
    if (!isPicture) {
        return false;
    }
    if (angled && std::abs(angle) > 1e-6) {
        return true;
    }
    QBrush brush(image);
    if (transform != nullptr) {
        // The transform acts on the tiles only; the filled rectangle stays as given.
        brush.setTransform(*transform);
    }
    painter.fillRect(rect, brush);
    return true;
}
