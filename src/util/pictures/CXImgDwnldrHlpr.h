#pragma once

#include <QString>
#include <cstdint>
#include <memory>

#include "util/pictures/CXImgDwnldr.h"

namespace qvplatform {
class ByteStream;
}

class CQvImg;
class CQvImgMgr;

// Joins one web picture to one downloader for the length of one download: stores the bytes in a
// new stream of the manager's store, records the outcome in the picture, tells the manager's
// sink and hands itself back to the manager, which destroys it.
class CXImgDwnldrHlpr final : public IXDataHolder {
public:
    CXImgDwnldrHlpr(CQvImgMgr& manager, CQvImg* picture);
    ~CXImgDwnldrHlpr() override;
    CXImgDwnldrHlpr(const CXImgDwnldrHlpr&) = delete;
    CXImgDwnldrHlpr& operator=(const CXImgDwnldrHlpr&) = delete;

    // Opens the picture's address; the downloader's open result. An address that cannot be
    // opened is reported (start, then failure) before this returns, and the manager finishes
    // the download once this returns: the helper may be gone then.
    bool Start();
    bool HasDownloader() const { return m_downloader != nullptr; }
    // Ends a running transfer without an end report.
    void Abort();
    CQvImg* GetPicture() const { return m_picture; }

    void OnStart() override;
    void OnData(const char* buffer, uint32_t count) override;
    void OnDone(int32_t result, const QString& text) override;

private:
    CQvImgMgr& m_manager;
    CQvImg* m_picture;
    std::unique_ptr<CXImgDwnldr> m_downloader;
    int32_t m_streamId = 0;
    std::unique_ptr<qvplatform::ByteStream> m_stream;
    bool m_starting = false;
    bool m_finishedWhileStarting = false;
    bool m_done = false;
    bool m_writeFailed = false;
};
