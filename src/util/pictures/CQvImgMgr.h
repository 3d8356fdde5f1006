#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <list>
#include <map>

#include "util/IQvImgMgr.h"
#include "util/XPictureOptions.h"

class CQvImg;
class IQvImgFilter;

// The pictures of one owner: one picture per file path, web address and stored stream, the
// placeholders shown for missing and pending pictures, and a byte-bounded cache of decoded
// pictures shared by all of them. Used on one thread at a time.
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

    // Called by pictures.
    bool QueueDownload(CQvImg* picture);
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

    IQvStreamMgr* m_store;
    bool m_ownsStore;
    IDwnldNotify* m_sink = nullptr;
    IQvImgFilter* m_filter = nullptr;
    int32_t m_downloadLimit;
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

    std::list<SCacheEntry> m_lru;  // most recent first
    std::map<CacheKey, std::list<SCacheEntry>::iterator> m_cache;
    int64_t m_cachedBytes = 0;
    int64_t m_cacheBudget = kDefaultCacheBytes;
};

namespace ywx {
// Installs the picture manager maker; part of the model's start-up.
void StartPictures();
}  // namespace ywx
