#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/net/HttpTransfer.h"

// Receives one download: its start, each block of bytes and its end.
class IXDataHolder {
public:
    virtual ~IXDataHolder() = default;
    virtual void OnStart() = 0;
    // buffer holds count bytes followed by one 0 byte that the count leaves out.
    virtual void OnData(const char* buffer, uint32_t count) = 0;
    // result below 0 is a failure; text is never null, empty when there is nothing to say.
    virtual void OnDone(int32_t result, const QString& text) = 0;
};

namespace ywx {
// Whether pictures are fetched from the web at all; on unless the user's options say otherwise.
void SetRemotePicturesAllowed(bool on);
bool AreRemotePicturesAllowed();
}  // namespace ywx

// Fetches one web picture in the background on the thread that opens it and hands its bytes,
// block by block, to the sink.
class CXImgDwnldr : public qvplatform::IHttpReceiver {
public:
    CXImgDwnldr(IXDataHolder* sink, qvplatform::CHttpSession& session);
    virtual ~CXImgDwnldr();
    CXImgDwnldr(const CXImgDwnldr&) = delete;
    CXImgDwnldr& operator=(const CXImgDwnldr&) = delete;

    // Starts fetching the address; false when it cannot even start. osError is left as it was
    // except that an address that is not fetched (or remote pictures switched off) sets it to 0.
    bool Open(const QString& address, int32_t& osError);
    // A transfer is under way: its end is still to come.
    bool IsBinding() const { return m_transfer.IsRunning(); }
    // Ends the transfer; nothing reaches the sink after it.
    void Close() { m_transfer.Close(); }
    uint32_t GetBytesDelivered() const { return m_delivered; }

    // What the transfer reports.
    void OnTransferStart() override;
    // total: every byte received so far; what the sink has not had yet is read in one go.
    void OnTransferData(uint64_t total) override;
    void OnTransferStop(int32_t result, const QString& text) override;

protected:
    // Takes up to size received bytes; 0 when none wait.
    virtual int64_t Read(void* buffer, int64_t size) { return m_transfer.Read(buffer, size); }

private:
    IXDataHolder* m_sink;
    qvplatform::CHttpTransfer m_transfer;
    uint32_t m_delivered = 0;
    std::vector<char> m_buffer;  // reused from block to block
};
