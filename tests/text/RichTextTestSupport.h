/*
 * Provides rich edit tests with a small set of field codes and a fixture that prepares and cleans
 * up the thread's edits. Codes are found as plain text in an edit, recorded as occurrences with
 * range, kind and format, and then replaced by fixed values that a test can predict. Expanding one
 * type or all of them differs only in what is collected; the replacing is shared. The fixture
 * registers no codes itself, so a test that needs them has to do so.
 */
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <algorithm>
#include <map>
#include <vector>

#include "platform/text/TestGuiApp.h"
#include "styles/CTextStyle.h"
#include "text/CAuxRichEdit.h"
#include "text/RichTextStartup.h"
#include "text/TextStyleFormats.h"
#include "text/ThreadAuxRichEdit.h"
#include "text/XFieldCodes.h"

namespace qvtest {

// Two header and footer targets: the page number (no format) and today (takes a format, whose
// 9-character suffix "&[nnnnn" U+0001 "]" may follow the code).
class CFakeFieldCodes : public ywx::XFieldCodes {
public:
    static constexpr int32_t kPageNumber = 0;
    static constexpr int32_t kToday = 2;
    static constexpr uint16_t kTodayDefault = 0x8000;
    static constexpr int kSuffixLength = 9;

    static QString Code(int32_t type)
    {
        return type == kPageNumber ? QStringLiteral("&[PageNumber\u0001]")
                                   : QStringLiteral("&[Today\u0001]");
    }
    static QString Suffix(uint16_t word)
    {
        // Padding to five digits keeps the suffix at its fixed length for every 16-bit word: 7 is
        // written as 00007, and the default 0x8000 as 32768.
        return QStringLiteral("&[%1\u0001]").arg(word, 5, 10, QChar(u'0'));
    }

    bool GetInsertText(int32_t type, QString& text) override
    {
        if (type != kPageNumber && type != kToday) {
            return false;
        }
        text = Code(type) + (type == kToday ? Suffix(kTodayDefault) : QString());
        return true;
    }

    bool ExpandFieldCodeOfType(ywx::CAuxRichEdit& edit, int32_t type, ywx::XChSubChart* context,
                               bool remove) override
    {
        std::vector<ywx::CFieldCodeOccurrence> found;
        Collect(edit, type, found);
        Replace(edit, found, context, remove);
        return !found.empty();
    }

    bool ExpandFieldCodes(ywx::CAuxRichEdit& edit, ywx::XChSubChart* context) override
    {
        std::vector<ywx::CFieldCodeOccurrence> found;
        CollectAllFieldCodes(edit, found);
        Replace(edit, found, context, false);
        return !found.empty();
    }

    void CollectAllFieldCodes(ywx::CAuxRichEdit& edit,
                              std::vector<ywx::CFieldCodeOccurrence>& out) override
    {
        // Occurrences are appended by type, so the list is not in text order when both codes are
        // mixed in a text.
        Collect(edit, kPageNumber, out);
        Collect(edit, kToday, out);
    }

    QString ExpandFieldCodeValue(int32_t type, uint16_t format, ywx::XChSubChart*) override
    {
        return type == kPageNumber ? QStringLiteral("7") : QStringLiteral("day%1").arg(format);
    }

private:
    void Collect(ywx::CAuxRichEdit& edit, int32_t type, std::vector<ywx::CFieldCodeOccurrence>& out)
    {
        const QString text = edit.GetTextRange(0, -1);
        const QString code = Code(type);
        for (qsizetype at = text.indexOf(code); at >= 0; at = text.indexOf(code, at + 1)) {
            ywx::CFieldCodeOccurrence o;
            o.start = static_cast<int32_t>(at);
            o.end = static_cast<int32_t>(at + code.size());
            // The type is raised by one before it is multiplied, so page number, type 0, gives one
            // step and not a kind of zero.
            o.kind = static_cast<int16_t>((type + 1) * ywx::CFieldCodeOccurrence::kKindStep);
            // Near the end of the text this returns fewer characters than asked for, which is why
            // the length is tested before the ends are compared.
            const QString suffix = text.mid(o.end, kSuffixLength);
            if (type == kToday && suffix.size() == kSuffixLength && suffix.startsWith(u"&[") &&
                suffix.endsWith(QStringLiteral("\u0001]"))) {
                // Skips the two opening characters and reads the five digits, so 32768 gives
                // 0x8000 again. The end then moves past the suffix so that it is replaced together
                // with its code.
                o.format = static_cast<uint16_t>(suffix.mid(2, 5).toUInt());
                o.end += kSuffixLength;
            }
            out.push_back(o);
        }
    }

    // Takes the list by value because it sorts it; the caller's list keeps its order.
    void Replace(ywx::CAuxRichEdit& edit, std::vector<ywx::CFieldCodeOccurrence> found,
                 ywx::XChSubChart* context, bool remove)
    {
        // Works from the last occurrence to the first, so that positions still to be handled stay
        // valid. The page number code has 14 characters and its value "7" has one, so replacing it
        // first would shift all later positions by 13.
        std::sort(found.begin(), found.end(),
                  [](const auto& a, const auto& b) { return a.start > b.start; });
        for (const auto& o : found) {
            // Reads the format of the code's first character before the text is replaced, and
            // gives it to the whole value afterwards. When removing, the value is empty and the
            // selection below is just a caret.
            edit.SetSel(o.start, o.start + 1);
            qvplatform::CharFormat f = edit.GetCharFormat(ywx::SCF_SELECTION);
            const QString value =
                remove ? QString() : ExpandFieldCodeValue(o.TargetType(), o.format, context);
            edit.SetSel(o.start, o.end);
            edit.ReplaceSelPlainText(value);
            edit.SetSel(o.start, o.start + static_cast<int>(value.size()));
            edit.SetCharFormat(f, ywx::SCF_SELECTION);
        }
    }
};

class RichTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureGuiApp();
        ywx::RichTextStartup(true);
    }
    // Codes registered by a test must not stay behind for the next one, and freeing the edits
    // discards the text, event mask and size a test left in them.
    void TearDown() override
    {
        ywx::RegisterFieldCodes(nullptr);
        ywx::FreeThreadAuxRichEdits();
    }

    // True once the style record converts to and from rich edit formats.
    static ywx::CAuxRichEdit& Edit(bool wrap = false) { return *ywx::GetThreadAuxRichEdit(wrap); }
    static QString Text(bool wrap = false) { return Edit(wrap).GetTextRange(0, -1); }
};

}  // namespace qvtest
