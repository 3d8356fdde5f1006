/*
 * Finds field codes in rich text and replaces them with their values, removes them or changes
 * their date format. The functions that take RTF load it into the thread's edit, work on its plain
 * text and stream the result out only when something changed or was found. Searching and replacing
 * are separate steps: the Collect functions record ranges, and ReplaceFieldCodes then edits them
 * from the end backwards. The ranges are offsets in the edit's full plain text and are used
 * directly as selections, so the edit must not change between the two steps. The list of targets
 * supplies both the codes and their values.
 */
#include "text/FieldCodes.h"

#include <algorithm>

#include "text/CAuxRichEdit.h"
#include "text/HFTargets.h"
#include "text/RichEditTypes.h"
#include "text/ThreadAuxRichEdit.h"

namespace ywx {

namespace {

using qvplatform::CharFormat;

CHFTargetList* ListOrProgram(CHFTargetList* list)
{
    return list ? list : GetHFTargetList();
}

// The thread's edit loaded with the text.
CAuxRichEdit* LoadText(QStringView text)
{
    // The edit is shared by the calls on this thread, so the work on one text must be finished
    // before the next is loaded.
    CAuxRichEdit* edit = GetThreadAuxRichEdit(false);
    if (edit) {
        edit->StreamInRtf(text);
    }
    return edit;
}

QString PlainTextOf(QStringView text)
{
    CAuxRichEdit* edit = LoadText(text);
    // Without an edit the text is empty, and the searches below then find no codes.
    return edit ? edit->GetTextRange(0, -1) : QString();
}

// Writes the RTF back only after a find, so otherwise the caller's string stays exactly as it was
// and is not replaced by a re-streamed equivalent.
bool Expanded(bool found, CAuxRichEdit& edit, QString& text)
{
    if (found) {
        edit.StreamOutRtf(text);
    }
    return found;
}

}  // namespace

// Appends one occurrence for each place of the code, leaving earlier entries in the vector alone
// so that several targets can be collected together. The code must not be empty, or the search
// would not advance.
void CollectFieldCodesInText(const QString& text, const CHFTarget& target,
                             std::vector<CFieldCodeOccurrence>& occurrences)
{
    const QString& code = target.GetCode();
    // The type is stored in steps and shifted by one, so that type 0 does not become kind 0.
    const auto kind =
        static_cast<int16_t>((target.GetType() + 1) * CFieldCodeOccurrence::kKindStep);
    for (qsizetype at = text.indexOf(code); at >= 0;) {
        CFieldCodeOccurrence found;
        found.start = static_cast<int32_t>(at);
        found.end = static_cast<int32_t>(at + code.size());
        found.kind = kind;
        uint16_t format = 0;
        // A valid format suffix belongs to the occurrence and is replaced along with the code.
        // Without one the occurrence ends at the code and the following text survives.
        if (target.TakesFormat() &&
            ParseFormatSuffix(QStringView(text).mid(found.end, kFormatSuffixLength), format)) {
            found.format = format;
            found.end += kFormatSuffixLength;
        }
        occurrences.push_back(found);
        at = text.indexOf(code, found.end);
    }
}

void CollectFieldCodes(CAuxRichEdit& edit, const CHFTarget& target,
                       std::vector<CFieldCodeOccurrence>& occurrences)
{
    CollectFieldCodesInText(edit.GetTextRange(0, -1), target, occurrences);
}

// Takes the occurrences by value because it sorts them. With remove set, the value stays empty and
// the code is deleted.
void ReplaceFieldCodes(CAuxRichEdit& edit, XChSubChart* context, CHFTargetList& list,
                       std::vector<CFieldCodeOccurrence> occurrences, bool remove)
{
    // Working from the highest start down keeps the remaining ranges valid: with codes at 5 and
    // 20, a longer value at 20 does not move the one at 5.
    std::stable_sort(occurrences.begin(), occurrences.end(),
                     [](const auto& a, const auto& b) { return a.start > b.start; });
    edit.BeginEditBlock();
    for (const CFieldCodeOccurrence& code : occurrences) {
        // The first character of the code decides the look of the whole value. Its format has to
        // be read before the replacement deletes it, and the full mask makes all its attributes
        // apply.
        edit.SetSel(code.start, code.start + 1);
        CharFormat format = edit.GetCharFormat(SCF_SELECTION);
        format.mask = CharFormat::CFM_ALL;
        QString value;
        if (!remove) {
            list.Expand(code.TargetType(), value, code.format, context);
        }
        edit.SetSel(code.start, code.end);
        edit.ReplaceSelPlainText(value);
        edit.SetSel(code.start, code.start + static_cast<int>(value.size()));
        edit.SetCharFormat(format, SCF_SELECTION);
    }
    edit.EndEditBlock();
}

bool ExpandFieldCodes(CAuxRichEdit& edit, XChSubChart* context, CHFTargetList* list,
                      std::span<const int32_t> excluded)
{
    list = ListOrProgram(list);
    if (!list) {
        return false;
    }
    // The ranges of all types are collected from one reading of the text before anything is
    // replaced. A value that happens to contain a code is therefore not expanded again.
    const QString text = edit.GetTextRange(0, -1);
    std::vector<CFieldCodeOccurrence> found;
    for (int32_t type = 0; type < kHFTargetCount; ++type) {
        const CHFTarget* target = list->GetTarget(type);
        if (target && std::find(excluded.begin(), excluded.end(), type) == excluded.end()) {
            CollectFieldCodesInText(text, *target, found);
        }
    }
    if (found.empty()) {
        return false;
    }
    ReplaceFieldCodes(edit, context, *list, std::move(found), false);
    return true;
}

// Handles a single type and answers false, with the edit untouched, when there is no list, no such
// target or no occurrence.
bool ExpandFieldCodeOfType(CAuxRichEdit& edit, int32_t type, XChSubChart* context, bool remove,
                           CHFTargetList* list)
{
    list = ListOrProgram(list);
    const CHFTarget* target = list ? list->GetTarget(type) : nullptr;
    if (!target) {
        return false;
    }
    std::vector<CFieldCodeOccurrence> found;
    CollectFieldCodes(edit, *target, found);
    if (found.empty()) {
        return false;
    }
    ReplaceFieldCodes(edit, context, *list, std::move(found), remove);
    return true;
}

bool ExpandFieldCodesInRtf(QString& text, XChSubChart* context, CHFTargetList* list)
{
    CAuxRichEdit* edit = LoadText(text);
    return edit && Expanded(ExpandFieldCodes(*edit, context, list, {}), *edit, text);
}

bool ExpandFieldCodeOfTypeInRtf(QString& text, int32_t type, XChSubChart* context, bool remove,
                                CHFTargetList* list)
{
    CAuxRichEdit* edit = LoadText(text);
    return edit && Expanded(ExpandFieldCodeOfType(*edit, type, context, remove, list), *edit, text);
}

// Codes of the page-dependent types stay in the text, so they can still be expanded when the page
// is known.
bool ExpandPageIndependentFieldCodes(QString& text, XChSubChart* context)
{
    CAuxRichEdit* edit = LoadText(text);
    return edit && Expanded(ExpandFieldCodes(*edit, context, nullptr, kPageDependentFieldTypes),
                            *edit, text);
}

bool HasFieldCodeOfTypes(QStringView text, std::span<const int32_t> types)
{
    CHFTargetList* list = GetHFTargetList();
    if (!list) {
        return false;
    }
    // The plain text is searched because RTF control words can fall inside a code and split it.
    const QString plain = PlainTextOf(text);
    return std::any_of(types.begin(), types.end(), [&](int32_t type) {
        const CHFTarget* target = list->GetTarget(type);
        return target && plain.contains(target->GetCode());
    });
}

bool HasDateFieldCodes(QStringView text)
{
    return HasFieldCodeOfTypes(text, kDateFieldTypes);
}

bool HasFileFieldCodes(QStringView text)
{
    return HasFieldCodeOfTypes(text, kFileFieldTypes);
}

// Reports the format of whichever date code comes first in the text, not first in kDateFieldTypes:
// with codes at 12 and 4, the one at 4 counts.
bool FindDateFormat(QStringView text, uint16_t& word)
{
    CHFTargetList* list = GetHFTargetList();
    if (!list) {
        return false;
    }
    const QString plain = PlainTextOf(text);
    qsizetype first = -1;
    qsizetype suffixAt = 0;
    for (const int32_t type : kDateFieldTypes) {
        const CHFTarget* target = list->GetTarget(type);
        const qsizetype at = target ? plain.indexOf(target->GetCode()) : -1;
        if (at >= 0 && (first < 0 || at < first)) {
            first = at;
            suffixAt = at + target->GetCode().size();
        }
    }
    if (first < 0) {
        return false;
    }
    const QStringView chars = QStringView(plain).mid(suffixAt, kFormatSuffixLength);
    // With enough characters after the code, an invalid suffix gives 0. With fewer, word keeps the
    // caller's value although the result is true, so callers should set it beforehand.
    if (chars.size() == kFormatSuffixLength) {
        uint16_t parsed = 0;
        word = ParseFormatSuffix(chars, parsed) ? parsed : 0;
    }
    return true;
}

bool SetDateFormatOfFieldCodes(QString& text, uint16_t word)
{
    CHFTargetList* list = GetHFTargetList();
    CAuxRichEdit* edit = list ? LoadText(text) : nullptr;
    if (!edit) {
        return false;
    }
    // The plain text follows every change made in the edit, so it is read only once.
    QString plain = edit->GetTextRange(0, -1);
    const QString suffix = MakeFormatSuffix(word);
    bool changed = false;
    edit->BeginEditBlock();
    for (const int32_t type : kDateFieldTypes) {
        const CHFTarget* target = list->GetTarget(type);
        if (!target) {
            continue;
        }
        const QString& code = target->GetCode();
        for (qsizetype at = plain.indexOf(code); at >= 0;
             at = plain.indexOf(code, at + code.size())) {
            const qsizetype suffixAt = at + code.size();
            uint16_t present = 0;
            const bool valid =
                ParseFormatSuffix(QStringView(plain).mid(suffixAt, kFormatSuffixLength), present);
            // Codes that already have this format are skipped, so a text with nothing to change is
            // not streamed out again.
            if (valid && present == word) {
                continue;
            }
            // Without a valid suffix the range is empty and the new suffix is inserted after the
            // code, overwriting nothing.
            const qsizetype replaced = valid ? kFormatSuffixLength : 0;
            edit->SetSel(static_cast<int>(suffixAt), static_cast<int>(suffixAt + replaced));
            edit->ReplaceSelPlainText(suffix);
            // The copy must get the same change as the edit, or the offsets of the later codes
            // would no longer match.
            plain.replace(suffixAt, replaced, suffix);
            changed = true;
        }
    }
    edit->EndEditBlock();
    return Expanded(changed, *edit, text);
}

// Works on the string directly, without loading the edit; with no list the text stays unchanged.
void ReplaceFieldCodesInPlainText(QString& text, XChSubChart* context)
{
    if (CHFTargetList* list = GetHFTargetList()) {
        list->ReplaceAll(text, context);
    }
}

void ExpandFieldCodesInRtfByList(QString& text, XChSubChart* context)
{
    if (CHFTargetList* list = GetHFTargetList()) {
        list->ReplaceAllInRichText(text, context);
    }
}

void GetFieldCodeText(int32_t type, QString& text)
{
    if (CHFTargetList* list = GetHFTargetList()) {
        list->GetCode(type, text);
    }
}

void ExpandFieldCodeValue(int32_t type, QString& text, uint16_t format, XChSubChart* context)
{
    if (CHFTargetList* list = GetHFTargetList()) {
        list->Expand(type, text, format, context);
    }
}

CHFTarget* GetFieldTarget(int32_t type)
{
    CHFTargetList* list = GetHFTargetList();
    return list ? list->GetTarget(type) : nullptr;
}

void FormatSuffix(QString& text, uint16_t format)
{
    text = MakeFormatSuffix(format);
}

// Text is left as it is for an unknown type or one that takes no format, so a caller that reuses a
// string should clear it first.
void DefaultSuffix(int32_t type, QString& text)
{
    const CHFTarget* target = GetFieldTarget(type);
    if (target && target->TakesFormat()) {
        text = MakeFormatSuffix(target->GetDefaultFormat());
    }
}

}  // namespace ywx
