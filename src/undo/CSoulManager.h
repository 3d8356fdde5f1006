#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/XPtr.h"
#include "undo/CUndoBuf.h"
#include "undo/Unid.h"

namespace ywx {

class CDataUnknown;
class CProject;
class XObjectReader;
class XObjectWriter;

// The bodies of deleted objects ("souls"), kept so that a tracked deletion can be taken back
// after the project was saved and read again. A soul block is the marker byte 0x01 followed by
// the souls, each stored as: owner Unid (24 bytes), key (id, then type code), body length,
// body (the object in object-stream form), extra length, extra.
class CSoulManager {
public:
    // Told around the reading of each soul's body into its owner.
    class IResurrectHandler {
    public:
        virtual void PreResurect(int64_t key, CDataUnknown* owner,
                                 std::shared_ptr<CUndoBuf>& extra) = 0;
        virtual void PostResurect(int64_t key, CDataUnknown* owner,
                                  std::shared_ptr<CUndoBuf>& extra) = 0;

    protected:
        ~IResurrectHandler() = default;
    };

    struct SSoul {
        SUnid owner;
        int64_t key = 0;
        std::shared_ptr<CUndoBuf> body;
        std::shared_ptr<CUndoBuf> extra;
    };

    static constexpr uint8_t kBlockMarker = 0x01;
    // Owner Unid, key, body length and extra length.
    static constexpr size_t kSoulFixedSize = kUnidSize + 8 + 4 + 4;

    // Bodies are written by the project's object-stream writer; without one no soul is kept.
    CSoulManager();
    explicit CSoulManager(XPtr<XObjectWriter> writer);
    ~CSoulManager();
    CSoulManager(const CSoulManager&) = delete;
    CSoulManager& operator=(const CSoulManager&) = delete;

    // Appends the soul of the object; false (nothing kept) when it does not serialise or
    // serialises to nothing.
    bool AddSoul(CDataUnknown* object, std::shared_ptr<CUndoBuf> extra);
    // The soul block: at least its marker byte.
    void WriteSouls(std::shared_ptr<CUndoBuf>& out) const;
    const std::vector<SSoul>& Souls() const { return m_souls; }

    // Reads a whole soul block; false for another marker or any length that runs past the end,
    // with out then empty.
    static bool ParseSouls(const uint8_t* bytes, int32_t length, std::vector<SSoul>& out);
    // Brings each soul back under its owner, in block order: the object is made with its key
    // and filled from its body. Only the object types that Track Changes follows come back,
    // only under an owner that holds that type and has no object of that key yet. The reader
    // defaults to the project's object-stream reader.
    static void ResurrectSouls(CProject* project, const uint8_t* bytes, int32_t length,
                               IResurrectHandler* handler, XObjectReader* reader = nullptr);
    // Marks every soul's id as used for its type, so that new objects never take it.
    static void ReserveSoulIds(CProject* project, const uint8_t* bytes, int32_t length);

private:
    XPtr<XObjectWriter> m_writer;
    std::vector<SSoul> m_souls;
};

}  // namespace ywx
