#pragma once

#include <QByteArray>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace QVML {

// The bytes of one embedded picture, decoded from its Ascii85 digits by whichever thread takes
// it first: a worker of CPictureDecodes, or the reader when it needs the bytes before a worker
// has begun.
class CPendingPicture {
public:
    // The bytes' buffer is made here, on the reader's thread: made by a worker, it would be
    // taken from and given back to that thread's heap, which the reader never uses again.
    explicit CPendingPicture(std::string digits);

    // The number of digits given.
    size_t DigitCount() const { return m_digitCount; }

    // The decoded bytes: decodes them here when no one has begun, waits for the worker that
    // has. The reader's thread only.
    QByteArray TakeBytes();
    // Decodes when no one has begun; a worker's step.
    void DecodeIfFree();

private:
    enum EState : int32_t { kFree, kDecoding, kDone };
    bool Claim();
    void Decode();

    const size_t m_digitCount;
    std::atomic<int32_t> m_state{kFree};
    // Read and written only by the thread that claimed the picture, until it is done.
    std::string m_digits;
    QByteArray m_bytes;
};

// Decodes a chart's embedded pictures (tens of megabytes of Ascii85 in large charts) on a few
// threads of its own while the reader goes on building the project, which is alone busy then.
// The bytes are what the reader's own decoding gives; a picture needed before a worker took it
// is decoded by the reader.
class CPictureDecodes {
public:
    CPictureDecodes();
    // Stops the workers; a picture none of them took is decoded when asked for.
    ~CPictureDecodes();
    CPictureDecodes(const CPictureDecodes&) = delete;
    CPictureDecodes& operator=(const CPictureDecodes&) = delete;

    // Hands the digits over for decoding. While the workers are behind by more digits than
    // kMostQueuedDigits, the picture is decoded here instead, so that digits waiting for a
    // worker never hold much memory.
    std::shared_ptr<CPendingPicture> Add(std::string digits);
    // No more pictures come: the workers end once they have decoded the ones given, while the
    // reader goes on.
    void EndAdding();

private:
    void Work();
    void Stop();

    static constexpr size_t kMostWorkers = 3;
    static constexpr size_t kMostQueuedDigits = size_t{8} << 20;
    // Pictures queued for each wake of a waiting worker.
    static constexpr size_t kWakeBatch = 16;

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<CPendingPicture>> m_queue;
    size_t m_queuedDigits = 0;
    bool m_ending = false;
    std::vector<std::thread> m_workers;
    const size_t m_mostWorkers;
    // Workers waiting for pictures.
    size_t m_idle = 0;
};

}  // namespace QVML
