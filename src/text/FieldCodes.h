#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <span>
#include <vector>

#include "text/XFieldCodes.h"

namespace ywx {

class CAuxRichEdit;
class CHFTarget;
class CHFTargetList;
class XChSubChart;

// Field codes inside formatted text: finding them, replacing them by their values (each value
// keeps its code's character format) or removing them, and the date format words of date codes.
// A null target list means the program's list; without one no code is found.

// The type groups the operations ask for.
inline constexpr int32_t kDateFieldTypes[] = {2, 3, 4, 5, 15};
inline constexpr int32_t kFileFieldTypes[] = {4, 7, 8};
inline constexpr int32_t kPageDependentFieldTypes[] = {0, 1, 11, 12, 14, 16};

// ---- On an edit that the caller has loaded ----

// Appends one occurrence per code of the target, with the suffix taken when it is valid.
void CollectFieldCodes(CAuxRichEdit& edit, const CHFTarget& target,
                       std::vector<CFieldCodeOccurrence>& occurrences);
// The same over the edit's text read once (GetTextRange), for callers that look for many targets.
void CollectFieldCodesInText(const QString& text, const CHFTarget& target,
                             std::vector<CFieldCodeOccurrence>& occurrences);
// Replaces the codes of every type that has a target and is not excluded; false when there were
// none.
bool ExpandFieldCodes(CAuxRichEdit& edit, XChSubChart* context, CHFTargetList* list,
                      std::span<const int32_t> excluded);
// The same for one type; with remove the codes are replaced by nothing.
bool ExpandFieldCodeOfType(CAuxRichEdit& edit, int32_t type, XChSubChart* context, bool remove,
                           CHFTargetList* list);
// Replaces the occurrences, the last first so that the positions of the others stay right.
void ReplaceFieldCodes(CAuxRichEdit& edit, XChSubChart* context, CHFTargetList& list,
                       std::vector<CFieldCodeOccurrence> occurrences, bool remove);

// ---- On an RTF text (loaded into the thread's edit that breaks at paragraph marks) ----

// The text becomes the expanded RTF when codes were found; otherwise it is left as it is.
bool ExpandFieldCodesInRtf(QString& text, XChSubChart* context, CHFTargetList* list);
bool ExpandFieldCodeOfTypeInRtf(QString& text, int32_t type, XChSubChart* context, bool remove,
                                CHFTargetList* list);
// Expands every code except page numbers, pages, sub-chart, sub-chart path, group and sub-chart
// number, whose values depend on the page shown.
bool ExpandPageIndependentFieldCodes(QString& text, XChSubChart* context);
// Whether the text holds a code of one of the types.
bool HasFieldCodeOfTypes(QStringView text, std::span<const int32_t> types);
bool HasDateFieldCodes(QStringView text);
bool HasFileFieldCodes(QStringView text);
// The format word of the date code that comes first in the text; false without date codes.
// A code without 9 characters after it leaves the word alone; 9 that are no suffix give 0.
bool FindDateFormat(QStringView text, uint16_t& word);
// Gives every date code the format word; true (and the text changed) when a suffix changed.
bool SetDateFormatOfFieldCodes(QString& text, uint16_t word);

// ---- The program's target list as plain functions ----

void ReplaceFieldCodesInPlainText(QString& text, XChSubChart* context);
void ExpandFieldCodesInRtfByList(QString& text, XChSubChart* context);
void GetFieldCodeText(int32_t type, QString& text);
void ExpandFieldCodeValue(int32_t type, QString& text, uint16_t format, XChSubChart* context);
CHFTarget* GetFieldTarget(int32_t type);
void FormatSuffix(QString& text, uint16_t format);
// The suffix of the target's default word, for a target that takes a format; else untouched.
void DefaultSuffix(int32_t type, QString& text);

}  // namespace ywx
