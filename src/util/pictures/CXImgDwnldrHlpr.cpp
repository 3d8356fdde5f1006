#include "util/pictures/CXImgDwnldrHlpr.h"

#include "platform/io/ByteStream.h"
#include "util/IDwnldNotify.h"
#include "util/IQvStreamMgr.h"
#include "util/pictures/CQvImg.h"
#include "util/pictures/CQvImgMgr.h"

namespace {
// What an open records when it failed without a system error of its own.
constexpr int32_t kNoSystemError = -1;
}  // namespace

CXImgDwnldrHlpr::CXImgDwnldrHlpr(CQvImgMgr& manager, CQvImg* picture)
    : m_manager(manager), m_picture(picture)
{
    IQvStreamMgr* store = m_manager.GetStreamManager();
    if (store != nullptr) {
        m_stream = store->CreateStream(&m_streamId, false);
    }
    if (m_stream) {
        m_downloader = std::make_unique<CXImgDwnldr>(this, m_manager.GetHttpSession());
    }
}

CXImgDwnldrHlpr::~CXImgDwnldrHlpr()
{
    m_downloader.reset();
    m_stream.reset();
    // A download dropped before its end leaves no half-written stream behind.
    IQvStreamMgr* store = m_manager.GetStreamManager();
    if (!m_done && m_streamId != 0 && store != nullptr) {
        store->DestroyStream(m_streamId, false);
    }
}

bool CXImgDwnldrHlpr::Start()
{
    int32_t osError = kNoSystemError;
    m_starting = true;
    const bool opened = m_downloader && m_downloader->Open(m_picture->GetLocation(), osError);
    if (!m_downloader || !m_downloader->IsBinding()) {
        OnStart();
        OnDone(osError < 0 ? osError : qvplatform::kHttpInvalidUrl, QString());
    }
    m_starting = false;
    if (m_finishedWhileStarting) {
        m_finishedWhileStarting = false;
        m_manager.OnDownloadFinished(this);
    }
    return opened;
}

void CXImgDwnldrHlpr::Abort()
{
    if (m_downloader) {
        m_downloader->Close();
    }
}

void CXImgDwnldrHlpr::OnStart()
{
    m_picture->SetStates(IQvImage::kStateDownloading);
    if (IDwnldNotify* sink = m_manager.GetNotifySink()) {
        sink->OnStarted(m_picture);
    }
}

void CXImgDwnldrHlpr::OnData(const char* buffer, uint32_t count)
{
    if (m_stream && m_stream->Write(buffer, count) != static_cast<int64_t>(count)) {
        m_writeFailed = true;
    }
}

void CXImgDwnldrHlpr::OnDone(int32_t result, const QString& text)
{
    // Releasing the writer is what puts the bytes into the store.
    m_stream.reset();
    m_done = true;
    // Bytes that could not be stored make no picture, whatever the transfer says.
    if (result >= 0 && m_writeFailed) {
        result = qvplatform::kHttpDownloadFailure;
    }
    IDwnldNotify* sink = m_manager.GetNotifySink();
    if (result < 0) {
        m_picture->SetResultState(IQvImage::kStateFailed);
        IQvStreamMgr* store = m_manager.GetStreamManager();
        if (m_streamId != 0 && store != nullptr) {
            store->DestroyStream(m_streamId, false);
        }
        if (sink != nullptr) {
            sink->OnFailed(m_picture, result, m_picture->GetLocation(), text);
        }
    } else {
        m_picture->SetStreamId(m_streamId);
        m_picture->SetResultState(IQvImage::kStateDownloaded);
        if (sink != nullptr) {
            sink->OnDownloaded(m_picture, 1);
        }
    }
    if (m_starting) {
        m_finishedWhileStarting = true;
        return;
    }
    // Destroys this helper: nothing of it is touched afterwards.
    m_manager.OnDownloadFinished(this);
}
