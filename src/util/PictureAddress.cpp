/*
 * Sorts an address by its spelling in two steps: path shapes are tried first, and what is left
 * must parse as a web URL with a host.
 */
#include "util/PictureAddress.h"

#include <QUrl>

#include "util/IQvImage.h"

namespace {

constexpr int32_t kNoAddress = 0;

bool IsDriveLetter(QChar c)
{
    return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

bool IsSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

}  // namespace

int32_t ClassifyPictureAddress(const QString& text)
{
    const QString address = text.trimmed();
    if (address.isEmpty()) {
        return kNoAddress;
    }
    // Absolute paths only: a relative one would depend on whatever the current folder is.
    const bool drivePath = address.size() >= 3 && IsDriveLetter(address[0]) &&
                           address[1] == QLatin1Char(':') && IsSeparator(address[2]);
    // A share written with forward slashes already passes the leading '/' test below, so just the
    // backslash form needs a check of its own.
    const bool networkPath = address.startsWith(QLatin1String("\\\\"));
    if (address.startsWith(QLatin1Char('/')) || drivePath || networkPath) {
        return IQvImage::kImagePath;
    }
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // The host test drops text such as "http:pic.png", which has a scheme but names no server.
    if (url.isValid() && !url.host().isEmpty() &&
        (scheme == QLatin1String("http") || scheme == QLatin1String("https"))) {
        return IQvImage::kImageUrl;
    }
    return kNoAddress;
}
