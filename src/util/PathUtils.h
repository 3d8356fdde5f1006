#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

namespace ywx {

// Path helpers. Paths use "/"; the splitters also split at "\" so that Windows paths stored in
// charts take apart the same way. Folders returned here end with a separator.

// folder (trimmed) + one "/" unless either side already has a separator there + name; the name
// alone when the trimmed folder is empty.
QString CombinePath(const QString& folder, const QString& name);
// Up to and including the last separator; empty when there is none.
QString GetFolderOfPath(const QString& path);
// The name part after the last separator, with or without its extension.
QString GetFileTitleOfPath(const QString& path, bool withExtension);
// The extension of the name part from its last point on ("." included); empty when none.
QString GetFileExtension(const QString& path);
bool IsExistingFile(const QString& path);
bool IsExistingDirectory(const QString& path);
// The folder of the running program, ending with "/".
QString GetModuleFolder();

// A list of text lines and the encoding it is written in.
struct CTextLines {
    QStringList lines;
    bool utf16 = false;
};

// Reads a text file into lines: UTF-16 (either byte order) after its mark, UTF-8 after its mark
// or when the bytes are valid UTF-8, else windows-1252. Every character 0 becomes a space. The
// last line is kept even when empty. False when the file cannot be read or passes 64 MiB.
bool ReadTextFileLines(const QString& path, CTextLines& out);
// Writes the lines joined by CR LF, none after the last. With utf16 set, or when a line does not
// fit windows-1252, as UTF-16 LE after its mark; else as windows-1252. The file is replaced only
// once every byte is written.
bool WriteTextFileLines(const QString& path, const CTextLines& lines);

// The CRC-32 (ISO 3309) of a whole file.
bool ComputeFileCrc32(const QString& path, uint32_t& crc);
// The MD5 of a whole file into a 16-byte buffer, cleared first; false when the length is not 16,
// the buffer is null or the file cannot be read.
bool ComputeFileMd5(const QString& path, uint8_t* buffer, int length);
// Both paths exist and name one file (same device and inode).
bool IsSameFile(const QString& first, const QString& second);
// Whether the user may add a file to the folder that holds the path.
bool CanWriteToFolderOfPath(const QString& path);
// The URL in canonical form (scheme and host lower-cased, dot segments removed), leaving escape
// sequences as they are; false for a text that is no URL.
bool CanonicalizeUrl(const QString& url, QString& out);

}  // namespace ywx
