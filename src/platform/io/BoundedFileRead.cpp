#include "platform/io/BoundedFileRead.h"

#include <QFile>
#include <algorithm>

namespace qvplatform {

bool ReadWholeFileWithin(QFile& file, int64_t limit, QByteArray& out)
{
    out.clear();
    const int64_t size = file.size();
    if (limit < 0 || size > limit) {
        return false;
    }
    // One byte more than the file held when measured shows a file that has grown since.
    out = file.read(std::min<int64_t>(size, limit) + 1);
    if (out.size() > limit) {
        out.clear();
        return false;
    }
    return true;
}

}  // namespace qvplatform
