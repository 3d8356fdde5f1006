#include "util/pictures/CQvImgMgr.h"

#include <new>

#include "util/IDwnldNotify.h"
#include "util/IQvImgFilter.h"
#include "util/IQvStreamMgr.h"
#include "util/StringTable.h"
#include "util/pictures/CQvImg.h"
#include "util/pictures/CStreamMgrImp.h"
#include "util/pictures/PictureDecoder.h"
#include "util/pictures/PictureFormats.h"
#include "util/pictures/ResourcePictures.h"

namespace {

enum : int {
    kStrDownloading = 8018,
    kStrFailed = 8024,
};

QImage DecodeLimited(const QByteArray& bytes)
{
    ywx::SDecodedPicture decoded;
    if (ywx::DecodePicture(bytes, ywx::kPictureUnknown, decoded) != ywx::kPictureOk) {
        return {};
    }
    return decoded.image;
}

// Fills "%d" with a number.
QString FormatCount(const QString& pattern, int count)
{
    QString text = pattern;
    const qsizetype at = text.indexOf(QLatin1String("%d"));
    if (at >= 0) {
        text.replace(at, 2, QString::number(count));
    }
    return text;
}

}  // namespace

CQvImgMgr::CQvImgMgr(IQvStreamMgr* store, int32_t downloadLimit, bool ownsStore)
    : m_store(store), m_ownsStore(ownsStore), m_downloadLimit(downloadLimit)
{
    if (m_store == nullptr) {
        m_store = new ywx::CStreamMgrImp();
        m_ownsStore = true;
    }
}

CQvImgMgr::~CQvImgMgr()
{
    m_filter = nullptr;
    m_accepting = false;
    // Every picture tells the sink it is going, then the store goes.
    for (auto* map : {&m_files, &m_urls}) {
        std::map<QString, CQvImg*> pictures;
        pictures.swap(*map);
        for (auto& [key, picture] : pictures) {
            delete picture;
        }
    }
    std::map<int32_t, CQvImg*> stored;
    stored.swap(m_stored);
    for (auto& [id, picture] : stored) {
        delete picture;
    }
    m_lru.clear();
    m_cache.clear();
    if (m_ownsStore && m_store != nullptr) {
        m_store->DestroyStore();
    }
    m_store = nullptr;
}

IQvImage* CQvImgMgr::GetFilePicture(const QString& path, bool create)
{
    const auto it = m_files.find(path);
    if (it != m_files.end()) {
        return it->second;
    }
    if (!create) {
        return nullptr;
    }
    auto* picture = new (std::nothrow) CQvImg(this, IQvImage::kImagePath, path);
    if (picture != nullptr) {
        m_files.emplace(path, picture);
    }
    return picture;
}

IQvImage* CQvImgMgr::GetUrlPicture(const QString& address, bool create)
{
    const auto it = m_urls.find(address);
    if (it != m_urls.end()) {
        return it->second;
    }
    if (!create) {
        return nullptr;
    }
    auto* picture = new (std::nothrow) CQvImg(this, IQvImage::kImageUrl, address);
    if (picture != nullptr) {
        m_urls.emplace(address, picture);
    }
    return picture;
}

IQvImage* CQvImgMgr::GetStoredPicture(int32_t streamId, uint32_t format)
{
    const auto it = m_stored.find(streamId);
    if (it != m_stored.end()) {
        return it->second;
    }
    if (format == ywx::kPictureUnknown) {
        return nullptr;
    }
    auto* picture = new (std::nothrow) CQvImg(this, streamId, format);
    if (picture != nullptr) {
        m_stored.emplace(streamId, picture);
    }
    return picture;
}

void CQvImgMgr::SetDefaultPictures(const QByteArray& bytes)
{
    SetPlaceholder(bytes, kPlaceholderMissing);
}

void CQvImgMgr::SetDisplayLines(const QStringList& lines)
{
    SetCookies(lines.join(QLatin1Char('\n')));
}

bool CQvImgMgr::Passes(CQvImg* picture)
{
    return m_filter == nullptr || m_filter->Contains(picture);
}

void CQvImgMgr::ForEachStored(const PictureCallback& callback)
{
    for (const auto& [id, picture] : m_stored) {
        if (Passes(picture)) {
            callback(picture);
        }
    }
}

void CQvImgMgr::ForEachFile(const PictureCallback& callback)
{
    for (const auto& [path, picture] : m_files) {
        if (Passes(picture)) {
            callback(picture);
        }
    }
}

void CQvImgMgr::ForEachUrl(const PictureCallback& callback)
{
    for (const auto& [address, picture] : m_urls) {
        if (Passes(picture)) {
            callback(picture);
        }
    }
}

void CQvImgMgr::ForEach(const PictureCallback& callback)
{
    ForEachStored(callback);
    ForEachFile(callback);
    ForEachUrl(callback);
}

void CQvImgMgr::SetPlaceholder(const QByteArray& bytes, int kind)
{
    QImage* slot = kind == kPlaceholderMissing  ? &m_missing
                   : kind == kPlaceholderSecond ? &m_second
                                                : nullptr;
    if (slot == nullptr || !slot->isNull()) {
        return;
    }
    *slot = DecodeLimited(bytes);
}

QImage CQvImgMgr::GetPlaceholder(int kind)
{
    switch (kind) {
        case kPlaceholderMissing:
            if (m_missing.isNull()) {
                m_missing = DecodeLimited(ywx::LoadResourceBytes(kResMissing));
            }
            return m_missing;
        case kPlaceholderSecond:
            return m_second;
        case kPlaceholderDownloading:
            if (m_downloading.isNull()) {
                m_downloading = DecodeLimited(ywx::LoadResourceBytes(kResDownloading));
            }
            return m_downloading;
        default:
            return {};
    }
}

void CQvImgMgr::SetCookies(const QString& text)
{
    if (text.isEmpty()) {
        return;
    }
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
        if (!line.isEmpty() && !m_cookies.contains(line)) {
            m_cookies.append(line);
        }
    }
}

QString CQvImgMgr::GetStatusText()
{
    if (m_requestCount == 0) {
        return {};
    }
    int downloading = 0;
    int failed = 0;
    for (const auto& [address, picture] : m_urls) {
        // The result state: what downloads produced, visible or not yet.
        const uint32_t state = picture->GetResultState();
        downloading += state == IQvImage::kStateDownloading ? 1 : 0;
        failed += state == IQvImage::kStateFailed ? 1 : 0;
    }
    if (downloading == 0 && failed == 0) {
        return {};
    }
    QString text = FormatCount(ywx::LoadResString(kStrDownloading), downloading);
    if (failed > 0) {
        text += FormatCount(ywx::LoadResString(kStrFailed), failed);
    }
    return text;
}

bool CQvImgMgr::QueueDownload(CQvImg* /*picture*/)
{
    if (!m_accepting) {
        return false;
    }
    ++m_requestCount;
    // Nothing is fetched by this manager: web pictures stay pending.
    return false;
}

void CQvImgMgr::DestroyStreamOf(CQvImg* picture)
{
    if (picture->GetStreamId() != 0 && m_store != nullptr) {
        const int32_t id = picture->GetStreamId();
        picture->SetStreamId(0);
        m_store->DestroyStream(id, true);
    }
}

void CQvImgMgr::ForgetFilePicture(CQvImg* picture)
{
    const auto it = m_files.find(picture->GetLocation());
    if (it != m_files.end() && it->second == picture) {
        m_files.erase(it);
    }
    delete picture;
}

void CQvImgMgr::ForgetUrlPicture(CQvImg* picture)
{
    const auto it = m_urls.find(picture->GetLocation());
    if (it != m_urls.end() && it->second == picture) {
        DestroyStreamOf(picture);
        m_urls.erase(it);
    }
    delete picture;
}

void CQvImgMgr::ForgetStoredPicture(CQvImg* picture)
{
    const auto it = m_stored.find(picture->GetStreamId());
    if (it != m_stored.end() && it->second == picture) {
        DestroyStreamOf(picture);
        m_stored.erase(it);
    }
    delete picture;
}

void CQvImgMgr::NotifyChanged(CQvImg* picture)
{
    if (m_sink != nullptr) {
        m_sink->OnChanged(picture);
    }
}

bool CQvImgMgr::FindDecoded(const CQvImg* picture, int bucket, QImage& image)
{
    const auto it = m_cache.find({picture, bucket});
    if (it == m_cache.end()) {
        return false;
    }
    m_lru.splice(m_lru.begin(), m_lru, it->second);
    image = it->second->image;
    return true;
}

void CQvImgMgr::KeepDecoded(const CQvImg* picture, int bucket, const QImage& image)
{
    const CacheKey key{picture, bucket};
    const auto old = m_cache.find(key);
    if (old != m_cache.end()) {
        m_cachedBytes -= old->second->bytes;
        m_lru.erase(old->second);
        m_cache.erase(old);
    }
    const int64_t bytes = image.sizeInBytes();
    if (bytes > m_cacheBudget) {
        return;
    }
    m_lru.push_front({key, image, bytes});
    m_cache.emplace(key, m_lru.begin());
    m_cachedBytes += bytes;
    Evict();
}

void CQvImgMgr::ForgetDecoded(const CQvImg* picture)
{
    auto it = m_cache.lower_bound({picture, std::numeric_limits<int>::min()});
    while (it != m_cache.end() && it->first.first == picture) {
        m_cachedBytes -= it->second->bytes;
        m_lru.erase(it->second);
        it = m_cache.erase(it);
    }
}

void CQvImgMgr::SetCacheBudget(int64_t bytes)
{
    m_cacheBudget = std::max<int64_t>(bytes, 0);
    Evict();
}

void CQvImgMgr::Evict()
{
    while (m_cachedBytes > m_cacheBudget && !m_lru.empty()) {
        const SCacheEntry& last = m_lru.back();
        m_cachedBytes -= last.bytes;
        m_cache.erase(last.key);
        m_lru.pop_back();
    }
}

namespace ywx {

namespace {
IQvImgMgr* MakePictureManager(IQvStreamMgr* store, int32_t downloadLimit, bool ownsStore)
{
    return new (std::nothrow) CQvImgMgr(store, downloadLimit, ownsStore);
}
}  // namespace

void StartPictures()
{
    SetImgMgrMaker(&MakePictureManager);
}

}  // namespace ywx
