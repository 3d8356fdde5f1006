#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

#include "core/XObj.h"
#include "core/XPtr.h"
#include "storage/xml/CXml.h"

namespace QVML {
class CPendingPicture;
}

namespace QV4 {

// A file info: a picture kept once in the document, as bytes or as the path or URL of a
// linked file.
class CUrl final : public CXml, public ywx::CObj {
public:
    // Picture format codes of "@type".
    enum EFormat : int32_t { kFormatUnknown = 0, kFormatBmp = 1, kFormatJpeg = 4, kFormatWmf = 7 };

    explicit CUrl(Node node) : CXml(node) {}
    void ReadInfo(QVML::CXmlReadContext& context) override;

    // The picture of the info, made in the read's project on first use; false for no info or
    // when none can be made.
    static bool GetPicture(CUrl* info, ywx::XPtr<ywx::XObj>& out, QVML::CXmlReadContext& context);

    // The embedded bytes, once decoded (waiting for them while another thread decodes them);
    // empty once the picture is made from them.
    const QByteArray& Bytes();

    int32_t format = kFormatUnknown;
    QByteArray bytes;
    // The bytes while they are decoded on another thread; null once they are in bytes.
    std::shared_ptr<QVML::CPendingPicture> pendingBytes;
    QString location;
    ywx::XPtr<ywx::XObj> picture;
};

}  // namespace QV4
