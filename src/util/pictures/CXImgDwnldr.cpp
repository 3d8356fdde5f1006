#include "util/pictures/CXImgDwnldr.h"

#include <algorithm>
#include <atomic>
#include <new>

namespace ywx {

namespace {
std::atomic<bool> g_remotePictures{true};
}  // namespace

void SetRemotePicturesAllowed(bool on)
{
    g_remotePictures = on;
}

bool AreRemotePicturesAllowed()
{
    return g_remotePictures;
}

}  // namespace ywx

CXImgDwnldr::CXImgDwnldr(IXDataHolder* sink, qvplatform::CHttpSession& session)
    : m_sink(sink), m_transfer(session, *this)
{
}

CXImgDwnldr::~CXImgDwnldr()
{
    Close();
}

bool CXImgDwnldr::Open(const QString& address, int32_t& osError)
{
    // Switched off, nothing at all goes out.
    if (!ywx::AreRemotePicturesAllowed() || !m_transfer.Open(address)) {
        osError = 0;
        return false;
    }
    return true;
}

void CXImgDwnldr::OnTransferStart()
{
    m_sink->OnStart();
}

void CXImgDwnldr::OnTransferData(uint64_t total)
{
    // A total at or below what was delivered has nothing new (and must not wrap around).
    if (total <= m_delivered) {
        return;
    }
    const uint64_t wanted = total - m_delivered;
    // The transfer's byte cap keeps this far below what a count can hold.
    if (wanted >= UINT32_MAX - m_delivered) {
        return;
    }
    try {
        if (m_buffer.size() < wanted + 1) {
            m_buffer.resize(wanted + 1);
        }
        const int64_t got = Read(m_buffer.data(), static_cast<int64_t>(wanted));
        if (got <= 0) {
            return;
        }
        const auto count = static_cast<uint32_t>(std::min<int64_t>(got, wanted));
        m_buffer[count] = 0;
        m_delivered += count;
        m_sink->OnData(m_buffer.data(), count);
    } catch (const std::bad_alloc&) {
        // Nothing delivered this time; the end still comes.
    }
}

void CXImgDwnldr::OnTransferStop(int32_t result, const QString& text)
{
    m_buffer = {};
    m_sink->OnDone(result, text);
}
