/*
 * Keeps one picture object per file path, web address or stored stream, runs the downloads of the
 * web ones and caches decoded images within a byte budget. A download request either starts at
 * once or waits in a queue; when a download ends its slot is freed, an EMF result is converted,
 * and the queue moves on. The picture maps and the list of deferred requests are touched from
 * several threads and share m_picturesLock, while downloads, queue and waiting belong to the
 * manager's thread. A picture leaves through one of the Forget functions, which take it off the
 * lists before deleting it.
 */
#include "util/pictures/CQvImgMgr.h"

#include <QObject>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <new>
#include <vector>

#include "util/IDwnldNotify.h"
#include "util/IQvImgFilter.h"
#include "util/IQvStreamMgr.h"
#include "util/StringTable.h"
#include "util/pictures/CQvImg.h"
#include "util/pictures/CStreamMgrImp.h"
#include "util/pictures/CXImgConverter.h"
#include "util/pictures/CXImgDwnldrHlpr.h"
#include "util/pictures/PictureDecoder.h"
#include "util/pictures/PictureFormats.h"
#include "util/pictures/ResourcePictures.h"

namespace {

enum : int {
    kStrDownloading = 8018,
    kStrFailed = 8024,
};

// Lets the decoder find the format from the bytes themselves. Bytes that do not decode give a null
// image, which the placeholder code reads as a slot still to be filled.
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
    // Only the first "%d" is replaced, so "Loading %d" with 3 gives "Loading 3"; a pattern without
    // one comes back unchanged.
    QString text = pattern;
    const qsizetype at = text.indexOf(QLatin1String("%d"));
    if (at >= 0) {
        text.replace(at, 2, QString::number(count));
    }
    return text;
}

}  // namespace

CQvImgMgr::CQvImgMgr(IQvStreamMgr* store, int32_t downloadLimit, bool ownsStore)
    : m_store(store),
      m_ownsStore(ownsStore),
      m_downloadLimit(downloadLimit),
      m_home(std::make_unique<QObject>())
{
    // A store made here is owned whatever ownsStore said, since nobody else could destroy it.
    if (m_store == nullptr) {
        m_store = new ywx::CStreamMgrImp();
        m_ownsStore = true;
    }
}

CQvImgMgr::~CQvImgMgr()
{
    m_filter = nullptr;
    // Requests still noted from other threads are dropped, as the pictures they name are about to
    // be deleted.
    m_deferred.clear();
    // Running downloads go first: they write into the store and report to the pictures.
    CancelAll();
    // Every picture tells the sink it is going, then the store goes.
    for (auto* map : {&m_files, &m_urls}) {
        // The map is emptied by the swap before the first delete, so anything that a picture's end
        // calls back into finds no entry for a picture already gone, and cannot disturb this loop.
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
    // The lock covers both the search and the insertion; otherwise two threads asking for the same
    // new path could each make a picture. Null means either not found with create false, or no
    // memory, and then nothing is mapped.
    const std::lock_guard<std::mutex> lock(m_picturesLock);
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
    const std::lock_guard<std::mutex> lock(m_picturesLock);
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
    const std::lock_guard<std::mutex> lock(m_picturesLock);
    const auto it = m_stored.find(streamId);
    if (it != m_stored.end()) {
        return it->second;
    }
    // An unknown format makes this a pure lookup. For a stream that already has a picture the
    // format passed in is ignored and the picture keeps its own.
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

// The lines are joined only to be split again by SetCookies, so an entry that itself holds a line
// break counts as several lines.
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
    // The callback must not forget the picture it is given: that would erase the map entry this
    // loop stands on. The same holds for the file and web loops below.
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
    // A slot is filled once and then kept. As GetPlaceholder fills the missing-picture slot from
    // the resources on first use, a custom picture has to be set before that to have an effect.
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
        // This kind has no resource to fall back on: the image is null until SetPlaceholder has
        // filled it.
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
    // Lines add up over calls, without blanks and repeats. A text of "a=1", "b=2", an empty line
    // and "a=1" again adds two lines, whether they end in a line feed alone or with a carriage
    // return before it.
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
        if (!line.isEmpty() && !m_cookies.contains(line)) {
            m_cookies.append(line);
        }
    }
    if (!m_cookies.isEmpty()) {
        ApplyCookies();
    }
}

void CQvImgMgr::ApplyCookies()
{
    // Forgetting which origins were served makes each one receive the whole list again; with the
    // old set kept, ApplyCookiesTo would skip them and new lines would never reach the session.
    m_cookieOrigins.clear();
    ForEachUrl([this](CQvImg* picture) { ApplyCookiesTo(picture->GetLocation()); });
}

void CQvImgMgr::ApplyCookiesTo(const QString& address)
{
    const QUrl url(address);
    if (!url.isValid() || url.host().isEmpty()) {
        return;
    }
    // The origin is scheme and host without the port, so pictures of one host share a single entry
    // and the session gets the lines once for all of them.
    const QString origin = url.scheme() + QLatin1String("://") + url.host(QUrl::FullyDecoded);
    if (m_cookieOrigins.insert(origin).second) {
        m_session.SetCookieLines(QUrl(origin), m_cookies);
    }
}

QString CQvImgMgr::GetStatusText()
{
    // Before the first accepted request there is nothing to report, and the pictures need not be
    // walked.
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
    // The downloading part is there even when its count is 0: with none running and two failed,
    // the text holds a 0 followed by the failed part with 2.
    QString text = FormatCount(ywx::LoadResString(kStrDownloading), downloading);
    if (failed > 0) {
        text += FormatCount(ywx::LoadResString(kStrFailed), failed);
    }
    return text;
}

bool CQvImgMgr::QueueDownload(CQvImg* picture)
{
    if (QThread::currentThread() != m_home->thread()) {
        return DeferDownload(picture);
    }
    if (!m_accepting) {
        return false;
    }
    // Counts requests rather than pictures, repeats included; GetStatusText only asks whether it
    // is still 0.
    ++m_requestCount;
    // With a limit of 2 and two downloads running, a third picture goes to the queue and starts
    // once OnDownloadFinished has freed a slot.
    if (static_cast<int64_t>(m_active.size()) < m_downloadLimit) {
        StartDownload(picture);
        return true;
    }
    if (IsQueued(picture) || IsDownloading(picture)) {
        return false;
    }
    m_queue.push_back(picture);
    // The stored position lets RemoveFromDownloads unlink a picture from the middle of the queue
    // without searching it.
    m_queued.emplace(picture, std::prev(m_queue.end()));
    return true;
}

// A download starts, runs and reports on the manager's thread, where the notify sink and the
// network live. A picture measured on a layout's measuring thread asks for it there: the
// request is noted and made again on the manager's thread once its events run. Meanwhile the
// picture measures as any picture whose download has not ended does, so the layout is the same.
bool CQvImgMgr::DeferDownload(CQvImg* picture)
{
    bool first = false;
    {
        const std::lock_guard<std::mutex> lock(m_picturesLock);
        if (std::find(m_deferred.begin(), m_deferred.end(), picture) != m_deferred.end()) {
            return false;
        }
        // Only the request that finds the list empty posts a call; later ones join the list and
        // are served by that same call. True means noted, not started.
        first = m_deferred.empty();
        m_deferred.push_back(picture);
    }
    if (first) {
        // Dropped unrun if the manager goes first: the call belongs to m_home.
        QMetaObject::invokeMethod(
            m_home.get(), [this] { StartDeferredDownloads(); }, Qt::QueuedConnection);
    }
    return true;
}

void CQvImgMgr::StartDeferredDownloads()
{
    std::vector<CQvImg*> pictures;
    {
        const std::lock_guard<std::mutex> lock(m_picturesLock);
        // The swap empties the list, so a request deferred from now on posts a call of its own.
        // RequestDownload runs after the lock is released, because a download that ends at once
        // may lead to functions here that take the same lock.
        pictures.swap(m_deferred);
    }
    for (CQvImg* picture : pictures) {
        picture->RequestDownload();
    }
}

bool CQvImgMgr::StartDownload(CQvImg* picture)
{
    if (IsDownloading(picture)) {
        return false;
    }
    // Pictures added after the cookie lines were set need them as well.
    if (!m_cookies.isEmpty()) {
        ApplyCookiesTo(picture->GetLocation());
    }
    auto helper = std::make_unique<CXImgDwnldrHlpr>(*this, picture);
    CXImgDwnldrHlpr* started = helper.get();
    // The helper must be listed before it starts: if the download ends inside Start,
    // OnDownloadFinished looks for it here to remove it. The plain pointer taken above stays valid
    // across the move.
    m_active.emplace(picture, std::move(helper));
    // A download that ends inside Start is finished (and its helper destroyed) before Start
    // returns to us.
    return started->Start();
}

void CQvImgMgr::RemoveFromDownloads(CQvImg* picture)
{
    const auto queued = m_queued.find(picture);
    if (queued != m_queued.end()) {
        // The list node goes first, as its position is read from the map entry erased next.
        m_queue.erase(queued->second);
        m_queued.erase(queued);
    }
    const auto active = m_active.find(picture);
    if (active != m_active.end()) {
        // Out of the list before it goes, so that nothing its end reaches finds it there.
        std::unique_ptr<CXImgDwnldrHlpr> helper = std::move(active->second);
        m_active.erase(active);
        helper.reset();
    }
}

void CQvImgMgr::OnDownloadFinished(CXImgDwnldrHlpr* helper)
{
    // Everything needed from the helper is read before RemoveFromDownloads, which destroys it; it
    // must not be touched after that call.
    CQvImg* picture = helper->GetPicture();
    const bool hadDownloader = helper->HasDownloader();
    RemoveFromDownloads(picture);
    if (hadDownloader && picture->GetSourceKind() == IQvImage::kImageUrl &&
        picture->GetFormat() == ywx::kPictureEmf) {
        ConvertDownloaded(picture);
    }
    StartQueued();
}

// Writes the converted picture into a new stream and changes over only when that has worked. With
// the download in stream 5 and a new stream 9, success destroys 5 and leaves the picture on 9, and
// failure destroys 9 and leaves it on 5.
void CQvImgMgr::ConvertDownloaded(CQvImg* picture)
{
    const int32_t oldId = picture->GetStreamId();
    if (oldId == 0 || m_store == nullptr) {
        return;
    }
    std::unique_ptr<qvplatform::ByteStream> input = m_store->OpenStream(oldId);
    int32_t newId = 0;
    std::unique_ptr<qvplatform::ByteStream> output = m_store->CreateStream(&newId, false);
    if (!input || !output) {
        // The output is closed before its stream is destroyed. The id may have been given out even
        // though one of the two streams did not open, so it is checked on its own.
        output.reset();
        if (newId != 0) {
            m_store->DestroyStream(newId, false);
        }
        return;
    }
    ywx::CXImgConverter converter;
    const bool converted = converter.ConvertStream(*input, *output, ywx::kPictureEmf);
    // Both streams are closed here because either outcome below destroys one of them.
    input.reset();
    output.reset();
    if (!converted) {
        // The downloaded bytes stay in use.
        m_store->DestroyStream(newId, false);
        return;
    }
    m_store->DestroyStream(oldId, false);
    picture->SetStreamId(newId);
}

void CQvImgMgr::StartQueued()
{
    // A download that ends at once comes back here from inside the loop; the outer loop goes
    // on with the queue, so a long queue of failing addresses never nests.
    if (m_startingQueued) {
        return;
    }
    m_startingQueued = true;
    while (static_cast<int64_t>(m_active.size()) < m_downloadLimit && !m_queue.empty()) {
        // The picture leaves the queue before it starts, so it is never listed as waiting and
        // running at once.
        CQvImg* picture = m_queue.front();
        m_queue.pop_front();
        m_queued.erase(picture);
        StartDownload(picture);
    }
    m_startingQueued = false;
}

void CQvImgMgr::CancelAll()
{
    m_accepting = false;
    // The queue has to be empty before the helpers go: StartQueued does not look at m_accepting,
    // so a helper whose end reached it could otherwise start the next download.
    m_queue.clear();
    m_queued.clear();
    std::unordered_map<CQvImg*, std::unique_ptr<CXImgDwnldrHlpr>> active;
    // Helpers are destroyed from a local map, so a lookup made while they end finds m_active
    // already empty.
    active.swap(m_active);
    active.clear();
}

void CQvImgMgr::WaitForAll(IWaitAbort* abort)
{
    for (const auto& [address, picture] : m_urls) {
        if (!picture->IsDownloadCancelled()) {
            picture->RequestDownload();
        }
    }
    // Rounds per waiting picture; with nothing queued the running downloads are what waits,
    // so that a factor above 0 always bounds the wait.
    const size_t waiting = m_queue.empty() ? m_active.size() : m_queue.size();
    // With three pictures queued and a factor of 10 the wait lasts at most 30 rounds, however many
    // are running; a factor of 0 or below sets no limit.
    int64_t budget = m_timeoutFactor >= 0 ? static_cast<int64_t>(waiting) * m_timeoutFactor : -1;
    bool timedOut = false;
    // Events run inside the loop, which is how the downloads get on while this waits. A stop asked
    // for by abort leaves them running; only a used-up budget cancels them.
    while (!IsIdle() && !(abort != nullptr && abort->ShouldStop())) {
        qvplatform::RunEventsFor(kWaitRoundMs);
        // A budget of 0 or -1 never counts down to 0: no limit.
        if (budget > 0 && --budget == 0) {
            timedOut = true;
            break;
        }
    }
    if (timedOut) {
        for (CQvImg* picture : m_queue) {
            picture->SetStates(IQvImage::kStateFailed);
        }
        // The running pictures are noted first because CancelAll empties m_active; the queue is
        // walked above for the same reason.
        std::vector<CQvImg*> running;
        running.reserve(m_active.size());
        for (const auto& [picture, helper] : m_active) {
            running.push_back(picture);
        }
        CancelAll();
        // Dropped downloads fail as well rather than stay downloading for ever.
        for (CQvImg* picture : running) {
            // Only the result state is set here; the loop below calls ApplyResult for each picture
            // whose download was not cancelled.
            picture->SetResultState(IQvImage::kStateFailed);
            if (m_sink != nullptr) {
                m_sink->OnFailed(picture, qvplatform::kHttpTimeout, picture->GetLocation(),
                                 QStringLiteral("The download took too long"));
            }
        }
    }
    for (const auto& [address, picture] : m_urls) {
        if (!picture->IsDownloadCancelled()) {
            picture->ApplyResult();
        }
    }
}

void CQvImgMgr::WaitFor(CQvImg* picture)
{
    // There is no time limit here, and events run meanwhile, so the picture must not be forgotten
    // before this returns.
    while (IsQueued(picture) || IsDownloading(picture)) {
        qvplatform::RunEventsFor(kWaitRoundMs);
    }
    picture->ApplyResult();
}

// Returns the picture only if it is the one listed under its web address, otherwise null. The
// pointer is read for its address before that check, so it must be null or a live picture.
IQvImage* CQvImgMgr::CompleteFinished(CQvImg* picture)
{
    if (picture == nullptr) {
        return nullptr;
    }
    {
        const std::lock_guard<std::mutex> lock(m_picturesLock);
        const auto it = m_urls.find(picture->GetLocation());
        if (it == m_urls.end() || it->second != picture) {
            return nullptr;
        }
    }
    picture->ApplyResult();
    return picture;
}

void CQvImgMgr::DestroyStreamOf(CQvImg* picture)
{
    if (picture->GetStreamId() != 0 && m_store != nullptr) {
        const int32_t id = picture->GetStreamId();
        // The id is cleared first, so the picture never names a destroyed stream and a second call
        // does nothing.
        picture->SetStreamId(0);
        m_store->DestroyStream(id, true);
    }
}

namespace {

// Takes the picture out of one of the maps it is found by, when that key names this very
// picture; whether it did.
template <typename Map, typename Key>
bool ForgetMapped(Map& map, const Key& key, const CQvImg* picture)
{
    const auto it = map.find(key);
    if (it == map.end() || it->second != picture) {
        return false;
    }
    map.erase(it);
    return true;
}

}  // namespace

void CQvImgMgr::ForgetFilePicture(CQvImg* picture)
{
    {
        const std::lock_guard<std::mutex> lock(m_picturesLock);
        ForgetMapped(m_files, picture->GetLocation(), picture);
    }
    // Deleted after the lock is released: the sink hears of it, and a sink asking for a picture in
    // turn would wait for a lock its own thread holds.
    delete picture;
}

void CQvImgMgr::ForgetUrlPicture(CQvImg* picture)
{
    // The download ends first, since it writes to the store and reports to the picture, both of
    // which are about to be taken from it.
    RemoveFromDownloads(picture);
    bool known = false;
    {
        const std::lock_guard<std::mutex> lock(m_picturesLock);
        known = ForgetMapped(m_urls, picture->GetLocation(), picture);
        // Without this, StartDeferredDownloads would call into a deleted picture.
        m_deferred.erase(std::remove(m_deferred.begin(), m_deferred.end(), picture),
                         m_deferred.end());
    }
    if (known) {
        DestroyStreamOf(picture);
    }
    delete picture;
}

void CQvImgMgr::ForgetStoredPicture(CQvImg* picture)
{
    bool known = false;
    {
        const std::lock_guard<std::mutex> lock(m_picturesLock);
        // The stream id is the map key, so the entry is removed before DestroyStreamOf sets the id
        // to 0. A picture not listed under it is still deleted, but its stream is left alone.
        known = ForgetMapped(m_stored, picture->GetStreamId(), picture);
    }
    if (known) {
        DestroyStreamOf(picture);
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
    // Moves the entry to the front as the most recently used. Splicing keeps list positions valid,
    // so the one held in m_cache needs no update.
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
    // An image larger than the whole budget would push out every other entry and then itself. Any
    // older image under this key is gone by now, so a stale one is not found later.
    if (bytes > m_cacheBudget) {
        return;
    }
    m_lru.push_front({key, image, bytes});
    m_cache.emplace(key, m_lru.begin());
    m_cachedBytes += bytes;
    // With a budget of 10,000,000 bytes and images of 4,000,000 each, the third brings the total
    // to 12,000,000 and the least recently used is dropped, leaving 8,000,000.
    Evict();
}

void CQvImgMgr::ForgetDecoded(const CQvImg* picture)
{
    // Keys sort by picture and then by bucket, so the smallest int leads to the picture's first
    // entry and the rest follow it. Entries must go with their picture, as a later one may be
    // allocated at the same address and would find them.
    auto it = m_cache.lower_bound({picture, std::numeric_limits<int>::min()});
    while (it != m_cache.end() && it->first.first == picture) {
        m_cachedBytes -= it->second->bytes;
        m_lru.erase(it->second);
        it = m_cache.erase(it);
    }
}

void CQvImgMgr::SetCacheBudget(int64_t bytes)
{
    // A negative budget counts as 0, which drops every image that takes up bytes.
    m_cacheBudget = std::max<int64_t>(bytes, 0);
    Evict();
}

void CQvImgMgr::Evict()
{
    while (m_cachedBytes > m_cacheBudget && !m_lru.empty()) {
        // This refers into the list's last node, so its size and key are used before pop_back
        // destroys it.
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
    // Gives null when there is no memory, instead of throwing.
    return new (std::nothrow) CQvImgMgr(store, downloadLimit, ownsStore);
}
}  // namespace

void StartPictures()
{
    SetImgMgrMaker(&MakePictureManager);
}

}  // namespace ywx
