/*
 * Splits and joins paths, reads and writes text files, computes file checksums and asks the file
 * system about paths. The splitters work on the text alone and share LastSeparator, so they agree
 * on where the name begins. CTextLines carries the encoding flag from the reader to the writer, so
 * a file read as UTF-16 is written back as UTF-16. Failures come back as false or an empty string.
 */
#include "util/PathUtils.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QUrl>

#include "platform/io/BoundedFileRead.h"
#include "platform/io/Deflate.h"
#include "platform/io/Md5.h"
#include "platform/io/SafeFileWriter.h"
#include "platform/text/CodePages.h"
#include "util/TextUtils.h"

namespace ywx {

namespace {

constexpr qint64 kMaxTextFileBytes = 64LL * 1024 * 1024;
// Files hashed whole are read into memory; keep them within reason.
constexpr qint64 kMaxHashedFileBytes = 1LL << 31;

bool IsSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

qsizetype LastSeparator(const QString& path)
{
    // A separator that does not occur counts as -1, so the result is -1 only when neither kind is
    // present.
    return std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
}

QString NamePart(const QString& path)
{
    // Without a separator this is mid(0), the whole path.
    return path.mid(LastSeparator(path) + 1);
}

}  // namespace

QString CombinePath(const QString& folder, const QString& name)
{
    const QString trimmed = folder.trimmed();
    if (trimmed.isEmpty()) {
        return name;
    }
    const bool folderEnds = IsSeparator(trimmed.back());
    const bool nameBegins = !name.isEmpty() && IsSeparator(name.front());
    // A separator is added when missing but none is removed: "a/" with "/b" gives "a//b".
    if (folderEnds || nameBegins) {
        return trimmed + name;
    }
    return trimmed + QLatin1Char('/') + name;
}

QString GetFolderOfPath(const QString& path)
{
    const qsizetype at = LastSeparator(path);
    return at < 0 ? QString() : path.left(at + 1);
}

QString GetFileTitleOfPath(const QString& path, bool withExtension)
{
    const QString name = NamePart(path);
    if (withExtension) {
        return name;
    }
    // Only the last point counts: "a.tar.gz" gives "a.tar", and ".profile" gives an empty title.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString GetFileExtension(const QString& path)
{
    const QString name = NamePart(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

bool IsExistingFile(const QString& path)
{
    if (path.isEmpty()) {
        return false;
    }
    const QFileInfo info(path);
    // Whatever exists and is not a directory passes, not just regular files.
    return info.exists() && !info.isDir();
}

bool IsExistingDirectory(const QString& path)
{
    if (path.isEmpty()) {
        return false;
    }
    const QFileInfo info(path);
    return info.exists() && info.isDir();
}

QString GetModuleFolder()
{
    QString folder;
    // applicationDirPath needs the application object; before that exists, the folder comes from
    // the process's own link under /proc.
    if (QCoreApplication::instance() != nullptr) {
        folder = QCoreApplication::applicationDirPath();
    } else {
        folder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
        folder = GetFolderOfPath(folder);
    }
    if (!folder.isEmpty() && !IsSeparator(folder.back())) {
        folder += QLatin1Char('/');
    }
    return folder;
}

bool ReadTextFileLines(const QString& path, CTextLines& out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxTextFileBytes) {
        return false;
    }
    QByteArray bytes;
    if (!qvplatform::ReadWholeFileWithin(file, kMaxTextFileBytes, bytes)) {
        return false;
    }
    QString text;
    // Both failure returns lie above this line, so a failed read leaves out as it was.
    out.utf16 = false;
    const auto* b = reinterpret_cast<const uint8_t*>(bytes.constData());
    const qsizetype n = bytes.size();
    if (n >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) {
        const bool bigEndian = b[0] == 0xFE;
        // An odd byte at the end is dropped: 7 bytes hold the mark and (7 - 2) / 2 = 2 units.
        const qsizetype count = (n - 2) / 2;
        text.resize(count);
        for (qsizetype i = 0; i < count; ++i) {
            const uint8_t lo = b[2 + 2 * i + (bigEndian ? 1 : 0)];
            const uint8_t hi = b[2 + 2 * i + (bigEndian ? 0 : 1)];
            text[i] = QChar(static_cast<char16_t>(lo | (hi << 8)));
        }
        out.utf16 = true;
    } else {
        qsizetype start = 0;
        if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
            start = 3;
        }
        const QByteArrayView body(bytes.constData() + start, n - start);
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = utf8.decode(body);
        // The windows-1252 fallback is only for files without a mark. After a UTF-8 mark the
        // decoded text is kept even when it has errors.
        if (utf8.hasError() && start == 0) {
            text = qvplatform::BytesToText(body, qvplatform::kCodePageWestern);
        }
    }
    for (QChar& c : text) {
        if (c.unicode() == 0) {
            c = QLatin1Char(' ');
        }
    }
    SplitLines(text, out.lines);
    return true;
}

bool WriteTextFileLines(const QString& path, const CTextLines& lines)
{
    const QString text = lines.lines.join(QStringLiteral("\r\n"));
    QByteArray bytes;
    bool asUtf16 = lines.utf16;
    if (!asUtf16) {
        // One character that does not fit windows-1252 switches the whole file to UTF-16, although
        // lines.utf16 is false.
        bool lossless = false;
        bytes = qvplatform::TextToBytes(text, qvplatform::kCodePageWestern, &lossless);
        asUtf16 = !lossless;
    }
    if (asUtf16) {
        bytes.clear();
        // Two bytes for the mark and two for each unit, low byte first: "A" is written as FF FE 41
        // 00.
        bytes.reserve(2 + text.size() * 2);
        bytes.append('\xFF').append('\xFE');
        for (const QChar c : text) {
            bytes.append(static_cast<char>(c.unicode() & 0xFF));
            bytes.append(static_cast<char>(c.unicode() >> 8));
        }
    }
    qvplatform::CSafeFileWriter writer;
    // The new content only takes effect in Commit, so a failed begin or write is discarded and
    // returns before reaching it.
    if (writer.Begin(path) != 0 || !writer.Write(bytes.constData(), bytes.size())) {
        writer.Discard();
        return false;
    }
    return writer.Commit() == 0;
}

bool ComputeFileCrc32(const QString& path, uint32_t& crc)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    uint32_t value = 0;
    char block[65536];
    for (;;) {
        const qint64 got = file.read(block, sizeof block);
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            break;
        }
        // The running value is fed back in, so the blocks together give the checksum of the whole
        // file. An empty file gives 0.
        value = qvplatform::Crc32(value, block, static_cast<size_t>(got));
    }
    // Stored only after the end of the file was reached; a read error leaves the caller's value
    // alone.
    crc = value;
    return true;
}

bool ComputeFileMd5(const QString& path, uint8_t* buffer, int length)
{
    if (buffer == nullptr || length != 16) {
        return false;
    }
    // Cleared before the file is opened, so a file that cannot be read leaves 16 zero bytes. With
    // a wrong length the buffer is not touched at all.
    std::fill(buffer, buffer + 16, uint8_t{0});
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxHashedFileBytes) {
        return false;
    }
    const QByteArray bytes = file.readAll();
    // readAll does not report an error in its result, so a short read is recognised by its size.
    if (bytes.size() != file.size()) {
        return false;
    }
    const qvplatform::Md5Digest digest =
        qvplatform::Md5(bytes.constData(), static_cast<size_t>(bytes.size()));
    std::copy(digest.begin(), digest.end(), buffer);
    return true;
}

bool IsSameFile(const QString& first, const QString& second)
{
    struct stat a {};
    struct stat b {};
    if (first.isEmpty() || second.isEmpty() ||
        ::stat(QFile::encodeName(first).constData(), &a) != 0 ||
        ::stat(QFile::encodeName(second).constData(), &b) != 0) {
        return false;
    }
    // Inode numbers are unique only within one device, so both must match. stat follows symbolic
    // links, so a link and its target count as the same file.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool CanWriteToFolderOfPath(const QString& path)
{
    const qsizetype at = LastSeparator(path);
    if (at == 0) {
        return true;
    }
    const QString folder = at < 0 ? QStringLiteral(".") : path.left(at);
    // Adding an entry to a folder takes both write and search permission on it.
    return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

bool CanonicalizeUrl(const QString& url, QString& out)
{
    const QUrl parsed(url, QUrl::StrictMode);
    // A relative reference can parse as valid, so the scheme is required separately. On failure
    // out keeps its value.
    if (!parsed.isValid() || parsed.scheme().isEmpty()) {
        return false;
    }
    out = parsed.adjusted(QUrl::NormalizePathSegments).toString(QUrl::FullyEncoded);
    return true;
}

}  // namespace ywx
