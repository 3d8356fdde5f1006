#pragma once

#include <QByteArray>
#include <cstdint>

class QFile;

namespace qvplatform {

// Reads the whole of an open file that may hold at most limit bytes into out. False (out empty)
// when it holds more, also when it grew past the limit after it was opened. Only what the file
// holds is reserved, never the limit itself.
bool ReadWholeFileWithin(QFile& file, int64_t limit, QByteArray& out);

}  // namespace qvplatform
