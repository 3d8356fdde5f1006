#include <gtest/gtest.h>

#include <QByteArray>
#include <memory>
#include <string>
#include <vector>

#include "storage/xml/CAscii85.h"
#include "storage/xml/PictureDecodes.h"

namespace {

// Digits of whole groups, "z" groups, a short last group, and damaged ones (a digit beyond
// the alphabet, a lone last digit): the decoding on other threads must give what the reader's
// own gives, whatever it gives.
std::vector<std::string> PictureDigitsCases()
{
    std::vector<std::string> digits = {"87cURD]i,\"Ebo80", "z!!", "zz", "!", "~~~~~", "87cUR"};
    for (int i = 0; i < 200; ++i) {
        QByteArray bytes;
        for (int b = 0; b < 97 * (i % 7) + i; ++b) {
            bytes.push_back(static_cast<char>((b * 31 + i) % 256));
        }
        const QByteArray encoded = QV4::CAscii85::Encode(
            reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()));
        digits.emplace_back(encoded.constData(), static_cast<size_t>(encoded.size()));
    }
    return digits;
}

TEST(PictureDecodes, BytesAreTheReadersOwnDecodingWhoeverDecodesThem)
{
    const std::vector<std::string> cases = PictureDigitsCases();
    std::vector<std::shared_ptr<QVML::CPendingPicture>> pending;
    {
        QVML::CPictureDecodes decodes;
        for (size_t i = 0; i < cases.size(); ++i) {
            pending.push_back(decodes.Add(cases[i]));
            // Some are asked for at once, most likely before any worker took them.
            if (i % 5 == 0) {
                EXPECT_EQ(pending.back()->TakeBytes(), QV4::CAscii85::Decode(cases[i])) << i;
                pending.back().reset();
            }
        }
        decodes.EndAdding();
        for (size_t i = cases.size(); i-- > cases.size() / 2;) {
            if (pending[i]) {
                EXPECT_EQ(pending[i]->TakeBytes(), QV4::CAscii85::Decode(cases[i])) << i;
            }
        }
    }
    // The rest after the workers have stopped.
    for (size_t i = 0; i < cases.size() / 2; ++i) {
        if (pending[i]) {
            EXPECT_EQ(pending[i]->TakeBytes(), QV4::CAscii85::Decode(cases[i])) << i;
        }
    }
}

TEST(PictureDecodes, PicturesNoWorkerTookDecodeWhenAskedForAfterTheReadEnds)
{
    const std::vector<std::string> cases = PictureDigitsCases();
    std::vector<std::shared_ptr<QVML::CPendingPicture>> pending;
    {
        QVML::CPictureDecodes decodes;
        for (const std::string& digits : cases) {
            pending.push_back(decodes.Add(digits));
        }
        // Gone without EndAdding, as a cancelled read leaves it: queued pictures are dropped.
    }
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(pending[i]->TakeBytes(), QV4::CAscii85::Decode(cases[i])) << i;
    }
}

}  // namespace
