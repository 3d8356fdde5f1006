#pragma once

#include <cstdint>

#include "core/XPtr.h"
#include "storage/copy/CMarker.h"
#include "storage/zdx/CReader.h"
#include "storage/zdx/CWriter.h"

namespace qvplatform {
class ByteStream;
}

namespace ywx {

// Result of a serializer given an object that is no data object.
inline constexpr int32_t kSerializerNoDataObject = -2;

// Writes one data object, with everything it owns, as object-stream records.
class XObjectWriter : public virtual XObj {
public:
    // The records are appended to the buffer; 0, -2 for no data object (the buffer untouched),
    // 105 when the bytes could not be finished, or the save storage's error.
    virtual int32_t WriteObject(XObj* object, qvplatform::ByteStream& buffer) = 0;

protected:
    ~XObjectWriter() override = default;
};

// Reads records that an object writer wrote back into an object.
class XObjectReader : public virtual XObj {
public:
    // 0, -2 for no data object, 121 when the read ended with an exception, or the reader's
    // result.
    virtual int32_t ReadObject(XObj* object, const uint8_t* bytes, int32_t count) = 0;

protected:
    ~XObjectReader() override = default;
};

// The overseer of a single-object write: the object is the root and the only thing unmarked
// beforehand.
class CSerialzeMarkedOverseer final : public IMarkedOverseer {
public:
    explicit CSerialzeMarkedOverseer(XObj* root);

    int32_t OnMarkBegin() override;
    int32_t OnMarkEnd() override { return 0; }
    CDataUnknown* GetRoot() override { return m_root.Get(); }
    bool CollectRoots(std::vector<XPtr<CDataUnknown>>& /*roots*/) override { return false; }
    // The field types of the root's project, so that values are written for their fields.
    void FillSaveInfo(XSaveInfo& info) override;

private:
    XPtr<CDataUnknown> m_root;
};

class CProject;
// The project whose factory holds the object; null for none.
CProject* ProjectOf(CDataUnknown* object);

// New serializers, each handed out with one reference.
bool MakeObjectWriter(XPtr<XObj>& out);
bool MakeObjectReader(XPtr<XObj>& out);

}  // namespace ywx

class ZD5::CWriter::CObjSerializer final : public ywx::XObjectWriter, public ywx::CObj {
public:
    int32_t WriteObject(ywx::XObj* object, qvplatform::ByteStream& buffer) override;
};

class ZD5::CObjectReader::CObjSerializer final : public ywx::XObjectReader, public ywx::CObj {
public:
    int32_t ReadObject(ywx::XObj* object, const uint8_t* bytes, int32_t count) override;
};
