#pragma once

#include <QString>
#include <cstdint>
#include <map>
#include <memory>

#include "util/IQvStreamMgr.h"

namespace ywx {

class CScratchFile;

// The store of numbered scratch streams behind a picture manager: one unnamed temporary file
// (readable by the user only) that disappears with the store, and an index in memory. A
// stream can be opened once its writer is released; its bytes then go to the file on a thread of
// the store's own, and are read from memory until they are there.
class CStreamMgrImp final : public IQvStreamMgr {
public:
    CStreamMgrImp();
    ~CStreamMgrImp();
    CStreamMgrImp(const CStreamMgrImp&) = delete;
    CStreamMgrImp& operator=(const CStreamMgrImp&) = delete;

    // The name of a stream: kind × 2^32 + number in lower-case hexadecimal.
    static QString StreamName(int32_t number, bool kind);

    bool IsOpen() const;

    std::unique_ptr<qvplatform::ByteStream> CreateStream(int32_t* number, bool kind) override;
    std::unique_ptr<qvplatform::ByteStream> OpenStream(int32_t number) override;
    int32_t DestroyStream(int32_t number, bool tryBoth) override;
    void DestroyStore() override;

private:
    std::shared_ptr<CScratchFile> m_file;
    int32_t m_counter = 0;
};

}  // namespace ywx
