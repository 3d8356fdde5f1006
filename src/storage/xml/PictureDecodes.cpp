#include "storage/xml/PictureDecodes.h"

#include <algorithm>
#include <string_view>
#include <system_error>

#include "storage/xml/CAscii85.h"

namespace QVML {

CPendingPicture::CPendingPicture(std::string digits)
    : m_digitCount(digits.size()), m_digits(std::move(digits))
{
    if (!m_digits.empty()) {
        m_bytes = QByteArray(static_cast<qsizetype>(QV4::CAscii85::DecodedLength(m_digits)), '\0');
    }
}

bool CPendingPicture::Claim()
{
    int32_t expected = kFree;
    return m_state.compare_exchange_strong(expected, kDecoding, std::memory_order_acquire);
}

void CPendingPicture::Decode()
{
    // What CAscii85::Decode gives, into the buffer made beforehand.
    if (!m_digits.empty()) {
        QV4::CAscii85::DecodeIntoZeroed(m_digits, m_bytes.data(), m_bytes.size());
    }
    std::string().swap(m_digits);
    m_state.store(kDone, std::memory_order_release);
    m_state.notify_all();
}

void CPendingPicture::DecodeIfFree()
{
    if (Claim()) {
        Decode();
    }
}

QByteArray CPendingPicture::TakeBytes()
{
    if (Claim()) {
        Decode();
    }
    for (int32_t state = m_state.load(std::memory_order_acquire); state != kDone;
         state = m_state.load(std::memory_order_acquire)) {
        m_state.wait(state, std::memory_order_acquire);
    }
    return std::move(m_bytes);
}

CPictureDecodes::~CPictureDecodes()
{
    Stop();
}

CPictureDecodes::CPictureDecodes()
    // Asking the system for its processors reads a file: once for the whole read.
    : m_mostWorkers(
          std::min(kMostWorkers, std::max<size_t>(std::thread::hardware_concurrency(), 2) - 1))
{
}

std::shared_ptr<CPendingPicture> CPictureDecodes::Add(std::string digits)
{
    auto picture = std::make_shared<CPendingPicture>(std::move(digits));
    bool wake = false;
    {
        std::unique_lock<std::mutex> hold(m_lock);
        if (m_queuedDigits > kMostQueuedDigits) {
            hold.unlock();
            picture->DecodeIfFree();
            return picture;
        }
        m_queuedDigits += picture->DigitCount();
        m_queue.push_back(picture);
        // A worker more while the queue grows longer than those there are can take.
        if (m_workers.size() < m_mostWorkers && m_queue.size() > m_workers.size()) {
            try {
                m_workers.emplace_back([this] { Work(); });
            } catch (const std::system_error&) {
                // No thread to be had: the picture is decoded when it is asked for.
            }
        }
        // Waking a waiting worker costs the reading thread more than a picture's decoding:
        // workers are woken for a batch, and take every picture there is once awake. A
        // picture asked for meanwhile is decoded where it is asked for.
        wake = m_idle > 0 && m_queue.size() % kWakeBatch == 0;
    }
    if (wake) {
        m_wake.notify_one();
    }
    return picture;
}

void CPictureDecodes::EndAdding()
{
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_ending = true;
    }
    m_wake.notify_all();
}

void CPictureDecodes::Stop()
{
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        m_ending = true;
        m_queue.clear();
        m_queuedDigits = 0;
    }
    m_wake.notify_all();
    for (std::thread& worker : m_workers) {
        worker.join();
    }
    m_workers.clear();
}

void CPictureDecodes::Work()
{
    for (;;) {
        std::shared_ptr<CPendingPicture> picture;
        {
            std::unique_lock<std::mutex> hold(m_lock);
            ++m_idle;
            m_wake.wait(hold, [this] { return m_ending || !m_queue.empty(); });
            --m_idle;
            if (m_queue.empty()) {
                return;
            }
            picture = std::move(m_queue.front());
            m_queue.pop_front();
            m_queuedDigits -= picture->DigitCount();
        }
        picture->DecodeIfFree();
    }
}

}  // namespace QVML
