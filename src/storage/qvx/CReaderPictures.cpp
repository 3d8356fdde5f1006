/*
 * Collects a picture that is spread over several records and adds it to the project. The first
 * record carries the number of pieces, switches m_current to the picture handler and decides the
 * kind; later records carry zero and only append bytes to m_picture. When the count runs out, the
 * earlier handler is restored and FinishPicture completes the data and hands it over. A picture
 * that fails while being collected is dropped, yet its remaining records are still counted so that
 * reading stays in step.
 */
#include <algorithm>
#include <array>

#include "core/CProject.h"
#include "core/XCommand.h"
#include "core/XVariant.h"
#include "storage/FileResult.h"
#include "storage/qvx/CReader.h"
#include "storage/qvx/Framing.h"
#include "storage/qvx/ReaderRecords.h"
#include "styles/CPictureUrl.h"

namespace QVX {

namespace {
constexpr size_t kBitmapRecordMinimum = 20;
constexpr size_t kBitmapHeaderRecordMinimum = kPictureHeaderSize + kBitmapInfoHeaderSize;
// What the reader keeps of the last picture it made: its file header.
constexpr size_t kKeptPictureBytes = kBitmapFileHeaderSize;
}  // namespace

// Leaves m_piecesLeft and m_current untouched, so the remaining pieces of a dropped picture are
// still consumed. The kind kPictureNone is what marks it as dropped.
void CReader::DropPicture()
{
    m_pictureKind = kPictureNone;
    m_picture.reset();
}

void CReader::ReadPictureRecord(uint16_t tag, size_t length, const uint8_t* data)
{
    if (tag != kRecordPicture || length < kPictureHeaderSize || !data) {
        throw CReadError{ywx::kFileBadFraming};
    }
    const uint16_t pieces = ReadU16(data + kPiecesAt);
    if (pieces != 0) {
        // A new picture while one is collected: the pieces of the first are missing.
        if (m_current == EHandler::kPicture) {
            throw CReadError{ywx::kFileBadFraming};
        }
        // Saved so that the interrupted handler can resume after the last piece.
        m_beforePicture = m_current;
        m_current = EHandler::kPicture;
        try {
            const uint16_t storedKind = ReadU16(data + kPictureKindAt);
            const uint8_t* bits = data + kPictureHeaderSize;
            if (storedKind == kStoredKindBitmap) {
                // Checked before the first four bytes of the bitmap data are read; the longer
                // minimum applies only once those bytes announce an info header.
                if (length < kBitmapRecordMinimum) {
                    throw CReadError{ywx::kFileBadFraming};
                }
                if (ReadU32(bits) == kBitmapInfoHeaderSize) {
                    if (length < kBitmapHeaderRecordMinimum) {
                        throw CReadError{ywx::kFileBadFraming};
                    }
                    const uint16_t bitCount = ReadU16(bits + kBitCountAt);
                    // Bit field masks are defined only for 16 and 32 bits per pixel in a BMP.
                    if (ReadU32(bits + kCompressionAt) == kCompressionBitFields && bitCount != 16 &&
                        bitCount != 32) {
                        throw CReadError{kPictureFailed};
                    }
                    // Pixels follow the file header, info header and colour table. With the usual
                    // sizes of 14, 40 and 4 bytes per entry, 256 entries give 14 + 40 + 1024 =
                    // 1078. The clamp stops a huge table from wrapping the 32-bit field.
                    const uint64_t offset = kBitmapFileHeaderSize + kBitmapInfoHeaderSize +
                                            kColourEntrySize * ColourTableEntries(bits);
                    m_pixelOffset = static_cast<uint32_t>(std::min<uint64_t>(offset, UINT32_MAX));
                    m_pictureKind = kPictureBitmapFile;
                } else if (bits[0] == kJpegFirstByte) {
                    m_pictureKind = kPictureJpeg;
                } else {
                    throw CReadError{kPictureFailed};
                }
            } else if (storedKind == kStoredKindOther) {
                m_pictureKind = kPictureOtherKind;
            } else {
                throw CReadError{kPictureFailed};
            }
            m_picture = std::make_unique<qvplatform::CMemoryByteStream>();
            m_pictureBytes = 0;
            if (m_pictureKind == kPictureBitmapFile) {
                // The record data has no file header, and its size field is unknown until the last
                // piece. Zeros hold the place until FinishPicture overwrites them, and
                // m_pictureBytes starts with them counted.
                const std::array<uint8_t, kBitmapFileHeaderSize> room{};
                if (m_picture->Write(room.data(), room.size()) !=
                    static_cast<int64_t>(room.size())) {
                    throw CReadError{kPictureFailed};
                }
                m_pictureBytes = kBitmapFileHeaderSize;
            }
        } catch (const CReadError& error) {
            DropPicture();
            // An unusable picture costs only itself, and its pieces are counted down below.
            // Framing errors go on to the caller.
            if (error.code != kPictureFailed) {
                throw;
            }
        }
        // The total includes this record: with 3 pieces the counter goes to 2 here, then 1, then
        // 0, which finishes the picture.
        m_piecesLeft = pieces;
    } else if (m_current != EHandler::kPicture) {
        // A later piece without the first one: there is no picture to add it to.
        return;
    }
    if (m_pictureKind != kPictureNone) {
        const uint16_t count = ReadU16(data + kPictureCountAt);
        // The record may be longer than its count says; the surplus is ignored.
        if (length < count + kPictureHeaderSize) {
            DropPicture();
            throw CReadError{ywx::kFileBadFraming};
        }
        if (m_picture->Write(data + kPictureHeaderSize, count) != count) {
            // The picture is lost; reading goes on.
            DropPicture();
        } else {
            m_pictureBytes += count;
        }
    }
    if (--m_piecesLeft <= 0) {
        m_piecesLeft = 0;
        // Restored before FinishPicture, which may throw, so the reader is already back on its
        // earlier handler.
        m_current = m_beforePicture;
        if (m_pictureKind != kPictureNone) {
            FinishPicture();
        }
    }
}

// Needs a picture that was not dropped. Failures leave as CReadError, including kPictureFailed,
// which is not absorbed here as it is for the first piece. The picture is released on each way
// out.
void CReader::FinishPicture()
{
    try {
        if (m_pictureKind == kPictureBitmapFile) {
            std::array<uint8_t, kBitmapFileHeaderSize> header{};
            header[0] = 'B';
            header[1] = 'M';
            PutU32(header.data() + 2, m_pictureBytes);
            PutU32(header.data() + 10, m_pixelOffset);
            if (!m_picture->Seek(0, qvplatform::SeekOrigin::Begin) ||
                m_picture->Write(header.data(), header.size()) !=
                    static_cast<int64_t>(header.size())) {
                throw CReadError{kPictureFailed};
            }
        }
        // A reference into m_picture, so DropPicture must not run until the bytes have been handed
        // over and copied.
        const std::vector<uint8_t>& bytes = m_picture->Bytes();
        if (bytes.empty() || !m_project) {
            throw CReadError{kPictureFailed};
        }
        ywx::XPtr<ywx::CPictureUrl> picture;
        if (m_project->AddPictureFromBytes(
                &picture, m_pictureKind, static_cast<int32_t>(bytes.size()), bytes.data(), 0) < 0 ||
            !picture) {
            throw CReadError{kPictureFailed};
        }
        ++m_picturesMade;
        // The minimum covers pictures shorter than the kept length.
        m_lastPicture.assign(bytes.begin(),
                             bytes.begin() + std::min<size_t>(bytes.size(), kKeptPictureBytes));
        if (m_pictureTarget) {
            m_project->ExecuteCommand(ywx::XCommand::InitKind5WithValue(
                ywx::XVariant::InitObject(picture.Get()), m_pictureTarget.Get()));
        }
    } catch (const CReadError&) {
        DropPicture();
        throw;
    } catch (...) {
        DropPicture();
        throw CReadError{kReadFailed};
    }
    DropPicture();
}

}  // namespace QVX
