#pragma once

#include "platform/io/ByteStream.h"
#include "platform/io/SecretBytes.h"

namespace QVX {

// What writing the embedded object stream needs of the project being saved.
class XEmbeddedProject {
public:
    virtual ~XEmbeddedProject() = default;
    // Saves the project in the object-stream format formatId into the stream (save flag 1, no
    // extra data); 0 or a file result code.
    virtual int SaveObjectStream(qvplatform::ByteStream& target, int formatId) = 0;
    // The protection key of the embedded stream (the project's byte-array property 1180); empty
    // when the project has none.
    virtual qvplatform::CSecretBytes ProtectionKey() = 0;
    // 0 design, 1 box or 2 branch template; -1 for a project that is no template.
    virtual int TemplateKind() = 0;
};

}  // namespace QVX
