/*
 * Rebuilds the text and look of sub-chart titles in pass 1. An index record selects the title, and
 * what follows gathers in the shared COlderState: the text, the properties at position 0 in the
 * accumulators, and those at later positions as font or style runs. The close of a style block
 * sends the accumulated look, while ApplyTitleText sends the assembled text when the next index
 * record or the close of the title group arrives. Font runs name ids that must already be in the
 * font table.
 */
#include <QByteArray>
#include <QString>
#include <algorithm>
#include <cstdlib>
#include <functional>

#include "core/CDataUnknown.h"
#include "core/CProject.h"
#include "core/XCommand.h"
#include "entities/CDrawing.h"
#include "entities/XChSubChart.h"
#include "entities/XChSubTitle.h"
#include "storage/FileResult.h"
#include "storage/qvx/CReader.h"
#include "storage/qvx/Framing.h"
#include "storage/qvx/OlderCodes.h"
#include "storage/qvx/OlderReaderState.h"
#include "storage/qvx/ReaderRecords.h"
#include "text/XRichText.h"

namespace QVX {

namespace {

constexpr uint16_t kRecordTitleIndex = 0x26;
constexpr uint16_t kRecordText = 0x60;
constexpr uint16_t kRecordStyleProperty = 0x61;
constexpr uint16_t kGroupStyleBlock = 0x4010;
constexpr int32_t kTitleMode = 2;
constexpr size_t kStyleRecordSize = 8;
constexpr size_t kRunWordAt = 6;

enum ERunProperty : int {
    kRunEffects = 1,
    kRunFont = 2,
    kRunColour = 3,
    kRunSize = 9,
};
constexpr uint32_t kEffectBits = 0x407;
constexpr uint32_t kColourBits = 0xFFFFFF;

void Reject()
{
    throw CReader::CReadError{ywx::kFileBadFraming};
}

// Titles keep a look and a text of their own beside their design's, which is all the title mode
// reaches: what the records give the design is given to the title as well, in the read's own
// mode.
void ToDesignAndTitle(ywx::CProject& project, int32_t ownMode, const std::function<void()>& send)
{
    send();
    // Equal modes need one send. Otherwise the mode is switched for the second send and put back,
    // so callers find it as they left it.
    const int32_t mode = project.GetMode();
    if (mode != ownMode) {
        project.SetMode(ownMode);
        send();
        project.SetMode(mode);
    }
}

}  // namespace

QString AssembleFormattedText(const QByteArray& text, const std::vector<SOlderRun>& fontRuns,
                              const std::vector<SOlderRun>& styleRuns,
                              const std::unordered_map<uint16_t, SOlderFont>& fonts,
                              ywx::CTextStyle& base)
{
    // Runs never reach past the text, and each starts where the one before it left off.
    const int textLength = static_cast<int>(text.size());
    // Leading runs at or past the end are skipped. With 10 bytes and runs at 12 and then 5, the
    // run at 12 would otherwise append the whole text in the base font and leave nothing for the
    // run at 5.
    size_t firstFont = 0;
    while (firstFont < fontRuns.size() && fontRuns[firstFont].position >= textLength) {
        ++firstFont;
    }
    // The rich text object comes by reference from elsewhere, so its text is set to empty before
    // anything is appended.
    ywx::XRichText& rich = ywx::DrawingRichText();
    rich.SetText(QStringView(), base);
    QString face = base.FaceName();
    uint8_t charset = base.logFont.lfCharSet;
    int from = 0;
    int characters = 0;
    // Where each byte position of the text lands in the formatted text.
    std::vector<int> charAt(static_cast<size_t>(textLength) + 1, 0);
    const auto appendUpTo = [&](int to) {
        to = std::clamp(to, from, textLength);
        if (to > from) {
            const int added = rich.AppendMultiByteText(text.mid(from, to - from), face, charset);
            // Characters can be fewer than bytes, so they are spread evenly over the slice. If
            // bytes 10 to 14 add 2 characters after 10 earlier ones, byte 12 lands at 10 + 2 * 2 /
            // 4 = 11.
            for (int i = from; i <= to; ++i) {
                charAt[static_cast<size_t>(i)] =
                    characters + static_cast<int>(static_cast<int64_t>(added) * (i - from) /
                                                  std::max(1, to - from));
            }
            characters += added;
            from = to;
        }
    };
    for (size_t i = firstFont; i < fontRuns.size(); ++i) {
        const SOlderRun& run = fontRuns[i];
        // The text before the run goes in with the old face and charset, so this must come before
        // the switch below. An unknown font id keeps the previous font.
        appendUpTo(run.position);
        const auto found = fonts.find(static_cast<uint16_t>(run.value));
        if (found != fonts.end()) {
            face = found->second.face;
            charset = found->second.charset;
        }
    }
    appendUpTo(textLength);
    // Style runs wait until all text is in, because charAt is complete only then.
    for (const SOlderRun& run : styleRuns) {
        const int at = charAt[static_cast<size_t>(std::clamp(run.position, 0, textLength))];
        switch (run.property) {
            case kRunEffects:
                rich.SetEffectsFrom(at, run.value & kEffectBits);
                break;
            case kRunColour:
                rich.SetColorFrom(at, run.value & kColourBits);
                break;
            case kRunSize:
                // Either sign in the file gives a negative size: 240 and -240 both become -240.
                rich.SetSizeFrom(at, -std::abs(static_cast<int32_t>(run.value)));
                break;
            default:
                break;
        }
    }
    QString formatted;
    rich.GetRtf(base, formatted);
    return formatted;
}

void CReader::ReadTitleGroup(uint16_t tag, size_t length, const uint8_t* data)
{
    if (m_pass != 1 || !m_project) {
        return;
    }
    COlderState& s = *m_older;
    if (tag == kGroupOlderTitles) {
        m_project->SetMode(kTitleMode);
        return;
    }
    if (tag == CloseMarkOf(kGroupOlderTitles)) {
        // No further index record will flush the last title, and its text must go in before the
        // saved mode returns.
        ApplyTitleText();
        m_project->SetMode(m_savedMode);
        return;
    }
    if (tag == kRecordTitleIndex) {
        ApplyTitleText();
        if (length < 2) {
            Reject();
        }
        // ApplyTitleText has cleared currentTitle, so after kind 0 or a title that is not found,
        // the records up to the next index are skipped.
        const int kind = TitleKindFromIndex(ReadU16(data));
        ywx::XPtr<ywx::XChSubTitle> title;
        if (kind != 0 && m_currentSubChart && m_currentSubChart->FindSubTitle(kind, title)) {
            s.currentTitle = title;
        }
        return;
    }
    if (!s.currentTitle) {
        return;
    }
    switch (tag) {
        case kRecordText:
            s.titleText = ReadNarrowText(data, length);
            return;
        case kGroupStyleBlock:
            s.shadowAccumulator->mask = 0;
            s.textAccumulator->mask = 0;
            return;
        case kRecordStyleProperty: {
            if (length < kStyleRecordSize) {
                Reject();
            }
            const int property = ReadU16(data);
            // The record holds the property at 0, its value at 2 and the position at 6. Position 0
            // feeds the accumulators; a later one becomes a run, and a font run is dropped if its
            // id is not in the table.
            const int position = ReadU16(data + kRunWordAt);
            if (position == 0) {
                ApplyStyleProperty(data, false, false);
            } else if (property == kRunEffects || property == kRunColour || property == kRunSize) {
                s.styleRuns.push_back({property, ReadU32(data + 2), position});
            } else if (property == kRunFont && s.fonts.count(ReadU16(data + 2)) != 0) {
                s.fontRuns.push_back({property, ReadU16(data + 2), position});
            }
            return;
        }
        case CloseMarkOf(kGroupStyleBlock): {
            if (s.shadowAccumulator->mask != 0) {
                ShadowDirectionFromOffsets(*s.shadowAccumulator);
                ToDesignAndTitle(*m_project, m_savedMode, [&] {
                    SendStyle(s.shadowAccumulator.Get(), s.currentTitle.Get());
                });
                s.shadowAccumulator->mask = 0;
            }
            if (s.textAccumulator->mask != 0) {
                ToDesignAndTitle(*m_project, m_savedMode,
                                 [&] { SendStyle(s.textAccumulator.Get(), s.currentTitle.Get()); });
                // Clearing the mask keeps ApplyTitleText from sending the same style again.
                s.textAccumulator->mask = 0;
            }
            return;
        }
        default:
            return;
    }
}

void CReader::ApplyTitleText()
{
    COlderState& s = *m_older;
    // Everything gathered is moved out before the checks, so the next title starts empty even when
    // there was no title to receive it.
    ywx::XPtr<ywx::XChSubTitle> title = std::move(s.currentTitle);
    s.currentTitle = nullptr;
    const QByteArray text = std::move(s.titleText);
    s.titleText = QByteArray();
    const std::vector<SOlderRun> fontRuns = std::move(s.fontRuns);
    const std::vector<SOlderRun> styleRuns = std::move(s.styleRuns);
    s.fontRuns.clear();
    s.styleRuns.clear();
    ywx::CDataUnknown* data = title ? title->AsDataObject() : nullptr;
    if (!data || !m_project) {
        return;
    }
    TextStyleProp base;
    // The full mask asks for every field, since the face and charset of base decode the text
    // before the first font run.
    base.mask = ywx::CTextStyle::kAllFieldsMask;
    data->GetStyle(base, 0);
    const QString formatted = AssembleFormattedText(text, fontRuns, styleRuns, s.fonts, base);
    // A style that no block close has sent goes out before the text.
    if (s.textAccumulator->mask != 0) {
        ToDesignAndTitle(*m_project, m_savedMode,
                         [&] { SendStyle(s.textAccumulator.Get(), title.Get()); });
        s.textAccumulator->mask = 0;
    }
    ToDesignAndTitle(*m_project, m_savedMode, [&] {
        m_project->ExecuteCommand(ywx::XCommand::InitKind5WithText(formatted, title.Get()));
    });
}

}  // namespace QVX
