#pragma once

#include <QString>
#include <cstdint>

namespace ywx {

// The product name of a version code: the first row of the version table at or above it, else
// a name built from the code's fields. formatIds, when given, receives the four format ids of
// that version (project, template, object stream, XML).
QString ProducerNameFromVersion(QString* outName, uint32_t versionCode, int32_t* formatIds);

}  // namespace ywx
