#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>
#include <vector>

#include "platform/net/HttpTransfer.h"
#include "util/IQvImgMgr.h"
#include "util/XPictureOptions.h"

class CQvImg;
class CXImgDwnldrHlpr;
class QObject;
class IQvImgFilter;

// Asked between the rounds of a wait whether to stop waiting.
class IWaitAbort {
public:
    virtual bool ShouldStop() = 0;

protected:
    ~IWaitAbort() = default;
};

// The pictures of one owner: one picture per file path, web address and stored stream, the
// placeholders shown for missing and pending pictures, and a byte-bounded cache of decoded
// pictures shared by all of them. Used on one thread at a time, but for what measuring a
// picture's size needs, which the layout's measuring threads ask at once: the pictures are
// found and made (GetFilePicture, GetUrlPicture, GetStoredPicture) under a lock of the maps, and
// a picture decoded to be measured holds GetSharedStateLock while it does.
class CQvImgMgr final : public IQvImgMgr, public ywx::XPictureOptions {
public:
    enum EPlaceholderKind : int {
        kPlaceholderMissing = 0,
        kPlaceholderSecond = 1,
        kPlaceholderDownloading = 3,
    };
    // Ids of the program's own placeholder pictures.
    enum : int {
        kResDownloading = 8024,
        kResMissing = 8025,
    };
    static constexpr int64_t kDefaultCacheBytes = 256LL * 1024 * 1024;
    // How long one round of a wait lets events run.
    static constexpr int kWaitRoundMs = 10;

    using PictureCallback = std::function<void(CQvImg* picture)>;

    // A null store makes the manager a store of its own, which it deletes with itself.
    CQvImgMgr(IQvStreamMgr* store, int32_t downloadLimit, bool ownsStore);
    ~CQvImgMgr();
    CQvImgMgr(const CQvImgMgr&) = delete;
    CQvImgMgr& operator=(const CQvImgMgr&) = delete;

    // IQvImgMgr
    IQvStreamMgr* GetStreamManager() override { return m_store; }
    IDwnldNotify* GetNotifySink() override { return m_sink; }
    void SetNotifySink(IDwnldNotify* sink) override { m_sink = sink; }
    void Delete() override { delete this; }
    IQvImage* GetFilePicture(const QString& path, bool create) override;
    IQvImage* GetUrlPicture(const QString& address, bool create) override;
    IQvImage* GetStoredPicture(int32_t streamId, uint32_t format) override;
    // Makes a finished download visible; null for a picture that is not one of ours.
    IQvImage* CompleteFinished(CQvImg* picture) override;

    // XPictureOptions
    void SetDefaultPictures(const QByteArray& bytes) override;
    void SetDisplaySetting(int32_t value) override { SetTimeoutFactor(value); }
    void SetDisplayLines(const QStringList& lines) override;

    // A filter that the enumerations apply; not owned, null clears it.
    void SetFilter(IQvImgFilter* filter) { m_filter = filter; }
    // Every picture of a map in key order (through the filter when one is set); ForEach walks
    // stored, file and web pictures in that order.
    void ForEachStored(const PictureCallback& callback);
    void ForEachFile(const PictureCallback& callback);
    void ForEachUrl(const PictureCallback& callback);
    void ForEach(const PictureCallback& callback);

    int32_t GetRequestCount() const { return m_requestCount; }
    bool IsAccepting() const { return m_accepting; }
    void SetAccepting(bool on) { m_accepting = on; }
    int32_t GetDownloadLimit() const { return m_downloadLimit; }

    // Kind 0 (missing) or 1 (second) from picture bytes, only while that kind is not set.
    void SetPlaceholder(const QByteArray& bytes, int kind);
    // Kind 0 and 3 are made from the program's own pictures when not set; kind 1 may be null.
    QImage GetPlaceholder(int kind);

    int32_t GetTimeoutFactor() const { return m_timeoutFactor; }
    void SetTimeoutFactor(int32_t value) { m_timeoutFactor = value; }
    // Cookie lines for the picture servers: cut at line feeds, kept once each.
    void SetCookies(const QString& text);
    const QStringList& GetCookies() const { return m_cookies; }
    // "Downloading %d images..." and " (%d failed)" over the web pictures; empty before any
    // download was requested.
    QString GetStatusText();

    // Asks every web picture to download and waits, letting events run, until all downloads
    // ended or the abort object says stop. With a time-out factor of 0 or more the wait ends
    // after that many rounds per waiting picture: what is left then fails, and the manager
    // stops taking downloads until SetAccepting. Then every result becomes visible.
    void WaitForAll(IWaitAbort* abort);
    // Waits, letting events run, until the picture is neither queued nor downloading, then
    // makes its result visible. Every transfer ends within its limits.
    void WaitFor(CQvImg* picture);
    bool IsIdle() const { return m_queue.empty() && m_active.empty(); }
    bool DeferDownload(CQvImg* picture);
    void StartDeferredDownloads();
    // Stops taking downloads, empties the queue and drops the running downloads unreported.
    void CancelAll();
    bool IsQueued(CQvImg* picture) const { return m_queued.count(picture) != 0; }
    bool IsDownloading(CQvImg* picture) const { return m_active.count(picture) != 0; }
    size_t GetQueuedCount() const { return m_queue.size(); }
    size_t GetActiveCount() const { return m_active.size(); }
    // The network access of this manager's downloads, with its cookies and limits.
    qvplatform::CHttpSession& GetHttpSession() { return m_session; }

    // Called by pictures.
    bool QueueDownload(CQvImg* picture);
    bool StartDownload(CQvImg* picture);
    // Takes the picture out of the queue and drops its running download, if any.
    void RemoveFromDownloads(CQvImg* picture);
    // Called by a download helper whose download ended; destroys it.
    void OnDownloadFinished(CXImgDwnldrHlpr* helper);
    void ForgetFilePicture(CQvImg* picture);
    void ForgetUrlPicture(CQvImg* picture);
    void ForgetStoredPicture(CQvImg* picture);
    void NotifyChanged(CQvImg* picture);

    // The decoded-picture cache: at most budget bytes, least recently used out first.
    bool FindDecoded(const CQvImg* picture, int bucket, QImage& image);
    void KeepDecoded(const CQvImg* picture, int bucket, const QImage& image);
    void ForgetDecoded(const CQvImg* picture);
    void SetCacheBudget(int64_t bytes);
    int64_t GetCachedBytes() const { return m_cachedBytes; }

    // Held by a picture that decodes itself to be measured off the manager's thread: the cache,
    // the placeholders and the downloads are then used by one such picture at a time.
    std::recursive_mutex& GetSharedStateLock() { return m_sharedStateLock; }

private:
    using CacheKey = std::pair<const CQvImg*, int>;
    struct SCacheEntry {
        CacheKey key;
        QImage image;
        int64_t bytes;
    };

    bool Passes(CQvImg* picture);
    void DestroyStreamOf(CQvImg* picture);
    void Evict();
    void StartQueued();
    void ConvertDownloaded(CQvImg* picture);
    void ApplyCookies();
    void ApplyCookiesTo(const QString& address);

    IQvStreamMgr* m_store;
    bool m_ownsStore;
    IDwnldNotify* m_sink = nullptr;
    IQvImgFilter* m_filter = nullptr;
    int32_t m_downloadLimit;
    // Guards the three maps where pictures are found, made and forgotten; the walks over them
    // are the manager's thread's alone.
    std::mutex m_picturesLock;
    std::recursive_mutex m_sharedStateLock;
    // Lives on the thread that made the manager, where downloads start and report; a picture
    // that asks for its download on another thread (a layout's measuring thread) is noted in
    // m_deferred, under m_picturesLock, and asked for again there.
    std::unique_ptr<QObject> m_home;
    std::vector<CQvImg*> m_deferred;
    std::map<QString, CQvImg*> m_files;
    std::map<QString, CQvImg*> m_urls;
    std::map<int32_t, CQvImg*> m_stored;
    bool m_accepting = true;
    int32_t m_requestCount = 0;
    QImage m_missing;
    QImage m_second;
    QImage m_downloading;
    int32_t m_timeoutFactor = -1;
    QStringList m_cookies;
    std::set<QString> m_cookieOrigins;  // origins that have the cookie lines

    // Downloads: a first-in first-out queue with an index, and one helper per running one.
    qvplatform::CHttpSession m_session;
    std::list<CQvImg*> m_queue;
    std::unordered_map<CQvImg*, std::list<CQvImg*>::iterator> m_queued;
    std::unordered_map<CQvImg*, std::unique_ptr<CXImgDwnldrHlpr>> m_active;
    bool m_startingQueued = false;

    std::list<SCacheEntry> m_lru;  // most recent first
    std::map<CacheKey, std::list<SCacheEntry>::iterator> m_cache;
    int64_t m_cachedBytes = 0;
    int64_t m_cacheBudget = kDefaultCacheBytes;
};

namespace ywx {
// Installs the picture manager maker; part of the model's start-up.
void StartPictures();
}  // namespace ywx
