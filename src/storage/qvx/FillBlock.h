#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "styles/CBackgroundValue.h"

namespace ywx {
class CProject;
}

namespace QVX {

// The intermediate form between a box background and the fill block that the oldest record set
// stores once per background. A descriptor built from a background owns its bytes; a parsed one
// copies what it keeps out of the block.
struct FillDescriptor {
    // The words at 0 to 32 of the block.
    std::array<uint32_t, 9> words{};
    QByteArray textureName;
    QByteArray pictureName;
    uint32_t keepsRatio = 1;  // at 38
    uint32_t backColour = 0;  // at 42
    // A picture file or (fromBitmap) a bitmap file made from a stored bitmap.
    struct SItem {
        QByteArray bytes;
        bool fromBitmap = false;
    };
    std::optional<SItem> picture;
    std::optional<SItem> texture;

    enum EWord : size_t {
        kFirst = 0,
        kKind = 1,
        kAligned = 2,
        kColour = 3,
        kGradColour1 = 4,
        kGradColour2 = 5,
        kGradDouble = 6,
        kGradStyle = 7,
        kGradVariation = 8,
    };
    enum EKind : uint32_t {
        kKindPlain = 0,
        kKindGradient = 1,
        kKindTexture = 2,
        kKindPicture = 3,
    };
};

// Saves a background's picture as a JPEG file into memory; false when it cannot be.
using FillPictureSaver = bool (*)(const ywx::CBackgroundValue& background, QByteArray& jpeg);
// The saver that background pictures use: JPEG bytes kept as they are, other images converted.
bool SaveFillPictureAsJpeg(const ywx::CBackgroundValue& background, QByteArray& jpeg);

FillDescriptor DescribeFill(const ywx::CBackgroundValue& background,
                            FillPictureSaver saver = &SaveFillPictureAsJpeg);
// The fill block of a background.
QByteArray BuildFillBlock(const ywx::CBackgroundValue& background,
                          FillPictureSaver saver = &SaveFillPictureAsJpeg);
// Reads a block; nothing when any item does not fit in the bytes or a kind word is unknown.
std::optional<FillDescriptor> ParseFillBlock(const uint8_t* bytes, size_t count);

// Where a fill finds the pictures its block names by file: the chart's folder.
struct SFillContext {
    ywx::CProject* project = nullptr;
    QString folder;
};
// Turns a collected block into a background; complete is false when the block was not
// collected to its announced size. A bad block gives plain white.
void DecodeFill(const uint8_t* bytes, size_t count, bool complete, const SFillContext& context,
                ywx::CBackgroundValue& out);

// One entry of the fill table: the bytes of a block collected from its records, decoded on first
// use and then kept as the background they give.
class FillEntry {
public:
    // Files cannot announce more than the walk can deliver; an entry never holds more.
    static constexpr uint64_t kMaxSize = uint64_t{1} << 31;

    explicit FillEntry(uint64_t size);
    // Appends a piece; past the announced size the bytes are dropped and the entry decodes as
    // the empty fill.
    void Append(const uint8_t* bytes, size_t count);
    void StartFilling() { m_filled = 0; }
    // The decoded background, decoding it on first use.
    const ywx::CBackgroundValue& Decoded(const SFillContext& context);
    bool IsDecoded() const { return m_decoded; }

private:
    uint64_t m_size;
    uint64_t m_filled = 0;
    std::vector<uint8_t> m_bytes;
    bool m_dropped = false;
    bool m_decoded = false;
    ywx::CBackgroundValue m_value;
};

}  // namespace QVX
