#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace ywx {

// Reads the picture files that a project links to, for embedding them. Only regular files of
// bounded size whose bytes decode as a picture are answered.
class XPictureFileReader {
public:
    // Largest picture file that is embedded.
    static constexpr int64_t kMaxPictureFileSize = int64_t{64} * 1024 * 1024;

    // True, with the file's bytes, when the path names a regular file of at most the cap whose
    // bytes decode as a picture.
    virtual bool ReadPictureFile(const QString& path, QByteArray& out) = 0;

protected:
    ~XPictureFileReader() = default;
};

// The reader that embedding uses; the default reads the local file system. Answers the reader
// installed before; null puts the default back.
XPictureFileReader* SetPictureFileReader(XPictureFileReader* reader);
XPictureFileReader& GetPictureFileReader();

}  // namespace ywx
