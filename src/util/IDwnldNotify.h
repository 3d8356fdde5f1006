#pragma once

#include <QString>
#include <cstdint>

class CQvImg;

// Receiver of the download events of a picture manager. The manager may call it from its
// download threads.
class IDwnldNotify {
public:
    virtual void OnStarted(CQvImg* picture) = 0;
    // The bytes of a picture are stored; value is always 1.
    virtual void OnDownloaded(CQvImg* picture, int32_t value) = 0;
    virtual void OnFailed(CQvImg* picture, int32_t result, const QString& address,
                          const QString& status) = 0;
    // The picture's visible state changed, or it is being destroyed.
    virtual void OnChanged(CQvImg* picture) = 0;

protected:
    ~IDwnldNotify() = default;
};
