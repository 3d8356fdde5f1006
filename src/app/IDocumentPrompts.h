#pragma once

#include <QString>

namespace ywx {

// What the documents tell the user while they open a file: an error box, the format warning for
// a file of a newer version, and the lost-format box for a version the reader cannot read.
class IDocumentPrompts {
public:
    virtual ~IDocumentPrompts() = default;
    // loadResult is the file result code behind the failure (0 when none was read).
    virtual void ShowOpenError(const QString& text, int loadResult) = 0;
    virtual void ShowFormatWarning(const QString& path) = 0;
    virtual void ShowLostFormat(const QString& path, const QString& versionText) = 0;
};

}  // namespace ywx
