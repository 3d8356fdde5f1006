#pragma once

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <span>

namespace ywx {
class CProject;
class XStorage;
}  // namespace ywx

namespace QVML {
class CXmlTree;
}

namespace QV5 {

// Replays the project element of a parsed object-storage document into a storage: per object
// element BeginObject, its readable attributes in sequence order, the end of its properties,
// its child elements, EndObject. Elements and attributes that match no pattern are passed
// over. A text or stream entry is delivered whole the first time it is named; naming one again
// costs from reuseBudget (bytes), and once that is spent such a name reads as empty, so that a
// small file cannot make the reading deliver without end. False when the root has no project
// element.
bool ReplayObjectStorage(const QVML::CXmlTree& tree, ywx::XStorage& storage, size_t reuseBudget);

// Reads an object-storage document into the project through the project's load storage, which
// the project clears first. Answers 0 when the document was read, with or without a project
// element in it; 104 when there are no bytes, 11 when stopped, 106 when the bytes are not
// well-formed XML or the project offers no load storage.
int32_t ReadObjectStorage(std::span<const QByteArray> pieces, ywx::CProject& project);
int32_t ReadObjectStorage(const QByteArray& bytes, ywx::CProject& project);

}  // namespace QV5
