/*
 * Converts report definitions between a project and a packed byte list in which a size precedes
 * each report. On reading, UnpackReport fills a CReportWrap section by section and applies it to
 * the project after the last section, so a report that throws midway adds nothing. Writing takes
 * two passes over the same wrap: MeasureReport trims it, rewrites its criteria and returns a size,
 * and PackReport then writes into a region of that size. The sections have no markers, so reader,
 * measurer and writer depend on one fixed order. Groups come before summaries because a summary
 * entry finds its level by field id.
 */
#include "reports/PackedReports.h"

#include <QByteArrayView>
#include <QString>
#include <algorithm>
#include <cstdlib>
#include <exception>
#include <limits>
#include <unordered_map>
#include <vector>

#include "core/CProject.h"
#include "core/XIterator.h"
#include "core/XProjectHost.h"
#include "definitions/XChFieldDef.h"
#include "expressions/CExpression.h"
#include "expressions/IFieldMap.h"
#include "platform/text/CodePages.h"
#include "reports/CReportCriteriaPacker.h"
#include "reports/CReportWrap.h"
#include "reports/LogFontBytes.h"
#include "reports/XChReport.h"
#include "storage/FileResult.h"
#include "styles/CTextStyle.h"

namespace ywx {

namespace {

// The flag byte of a packed text style.
constexpr uint8_t kStylePresent = 0;
constexpr uint8_t kStyleAbsent = 1;
// The background colour a packed text style carries; readers drop it.
constexpr int32_t kPackedBackground = 0x00FFFFFF;
// A packed font this large or larger is no real font: the default font stands in.
constexpr int64_t kLargestFontHeight = 100;
constexpr int32_t kDefaultFontSize = -12;
// The fields a packed text style gives: the font fields and the colour.
constexpr uint32_t kPackedStyleFields = 0xFF;
// Alignment bytes of report text styles: numbers right, everything else left.
constexpr uint8_t kAlignLeft = 0;
constexpr uint8_t kAlignRight = 2;
constexpr int32_t kNumberFieldType = 4;
// Group types a packed level may carry.
constexpr int32_t kGroupTypeFirst = 0;
// Inclusive: types 0, 1 and 2 are read, and another value discards the whole report.
constexpr int32_t kGroupTypeLast = 2;
// The id a summary entry of the whole report carries.
constexpr int32_t kWholeReportEntry = -1;
// Text a failure without a message of its own shows.
constexpr char kNoErrorMessage[] = "No error message is available.";

// The version lands in the second-lowest byte: version 6 gives 0xFE0100FE + 0x600 = 0xFE0106FE.
uint32_t TagOfVersion(int32_t version)
{
    return kPackedReportTagBase + kPackedReportTagStep * static_cast<uint32_t>(version);
}

// Compares against the tag of each version from 0 to 6. The answer -1 stands for an unknown tag,
// on which UnpackReport gives up before reading further.
int32_t VersionOfTag(uint32_t tag)
{
    for (int32_t version = 0; version <= kPackedReportVersionLast; ++version) {
        if (tag == TagOfVersion(version)) {
            return version;
        }
    }
    return -1;
}

XPtr<XChFieldDef> FieldOfId(CProject& project, int32_t id)
{
    // Stays null unless FindFieldDef fills it, so callers test the pointer to learn whether the
    // project has the field.
    XPtr<XChFieldDef> field;
    project.FindFieldDef(id, &field);
    return field;
}

uint8_t AlignmentFor(XChFieldDef& field)
{
    return field.GetBaseType() == kNumberFieldType ? kAlignRight : kAlignLeft;
}

// A count of entries that follow; a count below 0 or beyond the bytes left is damage.
int32_t ReadCount(CPackReader& reader)
{
    const int32_t count = reader.PackGetInt32();
    // A cap rather than an exact test, as the entries counted here take four bytes or more. With
    // 40 bytes left, a count of 50 throws at once; a count of 20 field ids passes and throws at
    // the eleventh read.
    if (count < 0 || count > reader.Remaining()) {
        throw CConvertReportError();
    }
    return count;
}

// An id below 0 means that the map does not store the field; TrimToMap relies on this.
int32_t StoredId(expression::IFieldMap& fieldMap, const XPtr<XChFieldDef>& field)
{
    return fieldMap.GetFieldId(field.Get());
}

// ---- Sections read ----

void UnpackGroups(CProject& project, CReportWrap& wrap, CPackReader& reader, bool withStyles,
                  bool withTypes)
{
    const int32_t count = ReadCount(reader);
    wrap.groups.clear();
    std::unordered_map<XChFieldDef*, size_t> placeOf;
    // Made outside the loop because a dropped entry leaves its heading and type in it. If the next
    // entry has an absent style, it keeps the heading the dropped one read.
    XPtr<CRepGroupWrap> level(new CRepGroupWrap(&project, 0));
    for (int32_t i = 0; i < count; ++i) {
        XPtr<XChFieldDef> field = FieldOfId(project, reader.PackGetInt32());
        if (withStyles) {
            UnpackTextStyle(reader, level->heading);
        }
        if (withTypes) {
            const int32_t type = reader.PackGetInt32();
            // Tested before the field is, so a bad type discards the report even when its entry
            // would have been dropped.
            if (type < kGroupTypeFirst || type > kGroupTypeLast) {
                throw CConvertReportError();
            }
            level->type = type;
        }
        if (!field) {
            // An entry on an unknown field is dropped; the next one reads into the same level.
            continue;
        }
        level->heading.align = AlignmentFor(*field);
        level->field = field;
        // A later level of the same field replaces an earlier one in every respect: applying
        // it moves the one item to the end and gives it all its settings, and summaries are
        // read into the last level of a field. Keeping only the last holds memory to the
        // project's fields, however many entries the bytes repeat.
        if (const auto earlier = placeOf.find(field.Get()); earlier != placeOf.end()) {
            // The slot is emptied, not erased, because placeOf holds indexes that erasing would
            // shift. Entries on fields A, B, A give [A, B], then [null, B, A], and the final sweep
            // leaves [B, A].
            wrap.groups[earlier->second] = nullptr;
        }
        placeOf[field.Get()] = wrap.groups.size();
        wrap.groups.push_back(level);
        // A level that was just stored must not be read into again, so a new one is made if
        // another entry follows.
        if (i + 1 < count) {
            level = XPtr<CRepGroupWrap>(new CRepGroupWrap(&project, 0));
        }
    }
    // Closes the emptied slots. This has to happen before UnpackSummaries, which dereferences each
    // level without a null test.
    std::erase_if(wrap.groups, [](const XPtr<CRepGroupWrap>& kept) { return !kept; });
}

void UnpackColumns(CProject& project, CReportWrap& wrap, CPackReader& reader, bool withStyles)
{
    const int32_t count = ReadCount(reader);
    wrap.columns.clear();
    std::unordered_map<XChFieldDef*, size_t> placeOf;
    // Reset only after an entry is kept, so the style read for an unknown field carries over into
    // the next entry, as with levels.
    CRepSelWrap entry;
    for (int32_t i = 0; i < count; ++i) {
        entry.field = FieldOfId(project, reader.PackGetInt32());
        if (withStyles) {
            UnpackTextStyle(reader, entry.style);
        }
        if (!entry.field) {
            continue;
        }
        entry.style.align = AlignmentFor(*entry.field);
        entry.style.mask |= CTextStyle::kMaskAlign;
        // As with levels, the last column of a field is the one that counts; what its text
        // style leaves out stays as the earlier one set it.
        if (const auto earlier = placeOf.find(entry.field.Get()); earlier != placeOf.end()) {
            CRepSelWrap& replaced = wrap.columns[earlier->second];
            // The merge has to come before push_back, which stores a copy of entry. As placeOf
            // then points at the merged column, a third column of the same field fills from the
            // result of the first two.
            entry.style.FillFrom(replaced.style);
            replaced.field = nullptr;
        }
        placeOf[entry.field.Get()] = wrap.columns.size();
        wrap.columns.push_back(entry);
        entry = CRepSelWrap();
    }
    // A null field marks a replaced column; columns on unknown fields were not stored at all.
    std::erase_if(wrap.columns, [](const CRepSelWrap& kept) { return !kept.field; });
}

void UnpackSortKeys(CProject& project, CReportWrap& wrap, CPackReader& reader)
{
    // Unlike levels and columns, keys are not merged: a field that occurs twice gives two keys, in
    // the order of the bytes. Both parts of an entry are read before the field is tested, so a
    // dropped key still moves the reader to the next one.
    const int32_t count = ReadCount(reader);
    wrap.sortKeys.clear();
    for (int32_t i = 0; i < count; ++i) {
        CRepSortWrap entry;
        entry.descend = reader.PackGetByte();
        entry.field = FieldOfId(project, reader.PackGetInt32());
        if (entry.field) {
            wrap.sortKeys.push_back(std::move(entry));
        }
    }
}

void UnpackSummaries(CProject& project, CReportWrap& wrap, CPackReader& reader, int32_t version)
{
    const int32_t count = ReadCount(reader);
    // The last level of each field, found without a search per entry.
    std::unordered_map<XChFieldDef*, CRepGroupWrap*> lastLevel;
    // Plain pointers are enough here, since wrap.groups keeps the levels alive and is not changed
    // in this function.
    for (const XPtr<CRepGroupWrap>& level : wrap.groups) {
        lastLevel[level->field.Get()] = level.Get();
    }
    for (int32_t i = 0; i < count; ++i) {
        const int32_t id = reader.PackGetInt32();
        XPtr<CRepGroupWrap> level;
        // The whole-report id is tested before the field lookup, so -1 is not looked up as a
        // field.
        if (id == kWholeReportEntry) {
            level = wrap.reportGroup;
        } else if (const XPtr<XChFieldDef> field = FieldOfId(project, id)) {
            const auto found = lastLevel.find(field.Get());
            if (found != lastLevel.end()) {
                level = XPtr<CRepGroupWrap>(found->second);
            }
        }
        if (!level) {
            // An entry for a level the report does not have is read and dropped.
            level = XPtr<CRepGroupWrap>(new CRepGroupWrap(nullptr, 0));
        }
        // The bytes carry no block count; it comes from the level itself. That is why an entry
        // without a level of its own is read into a temporary one: an entry has no size either,
        // and parsing it is the way to reach the next.
        for (CRepGroupWrap::SSummaryBlock& block : level->blocks) {
            const int32_t fields = ReadCount(reader);
            for (int32_t j = 0; j < fields; ++j) {
                if (XPtr<XChFieldDef> field = FieldOfId(project, reader.PackGetInt32())) {
                    // Taken first because the emplace below moves from field, and the order in
                    // which arguments are evaluated is not fixed.
                    const int32_t fieldId = field->GetId();
                    block.fields.emplace(fieldId, std::move(field));
                }
            }
            if (version >= 2) {
                UnpackTextStyle(reader, block.style);
            }
            block.style.align = kAlignLeft;
        }
        if (version >= 3) {
            const int32_t extra = reader.PackGetInt32();
            // Multiplied in 64 bits: an extra of 0x40000000 would wrap to 0 in 32 bits and pass
            // the test.
            if (extra < 0 || int64_t{4} * extra > reader.Remaining()) {
                throw CConvertReportError();
            }
            reader.Take(int64_t{4} * extra);
            // The tail's style must still be read, as its length depends on its flag byte; the
            // result is thrown away.
            CTextStyle dropped(0);
            UnpackTextStyle(reader, dropped);
        }
    }
    // These two flags close the section in each version. They are kept as the raw bytes;
    // PackReport writes them back as 0 or 1.
    wrap.expand = reader.PackGetByte();
    wrap.percentage = reader.PackGetByte();
}

// ---- Sections written ----

int64_t MeasureSummaryBlock(const CRepGroupWrap::SSummaryBlock& block)
{
    // An empty block takes 4 + 1 = 5 bytes, the count and an absent style. A block of two fields
    // takes 4 + 8 + 69 = 81. PackSummaryEntry makes the same choice between the two forms.
    const auto fields = static_cast<int64_t>(block.fields.size());
    return PackSizeOfInt32 +
           (fields > 0 ? PackSizeOfInt32 * fields + kPackedTextStyleBytes : PackSizeOfByte);
}

int64_t MeasureSummaryEntry(const CRepGroupWrap& level)
{
    // The id of the level's field, or -1 for the whole report.
    int64_t size = PackSizeOfInt32;
    for (const CRepGroupWrap::SSummaryBlock& block : level.blocks) {
        size += MeasureSummaryBlock(block);
    }
    // The unused tail of an entry: an empty count and an absent style.
    return size + PackSizeOfInt32 + PackSizeOfByte;
}

void PackSummaryEntry(CPackWriter& writer, const CRepGroupWrap& level,
                      expression::IFieldMap& fieldMap)
{
    // A level without a field is written as the whole report. The ids of the others are not
    // negative once TrimToMap has run, so a field's entry cannot be mistaken for that one.
    writer.PackPutInt32(level.field ? StoredId(fieldMap, level.field) : kWholeReportEntry);
    for (const CRepGroupWrap::SSummaryBlock& block : level.blocks) {
        writer.PackPutInt32(static_cast<int32_t>(block.fields.size()));
        for (const auto& [id, field] : block.fields) {
            writer.PackPutInt32(StoredId(fieldMap, field));
        }
        if (block.fields.empty()) {
            writer.PackPutByte(kStyleAbsent);
        } else {
            PackTextStyle(writer, block.style);
        }
    }
    // Matches the tail UnpackSummaries expects from version 3 on: no extra ids and no style, 5
    // bytes.
    writer.PackPutInt32(0);
    writer.PackPutByte(kStyleAbsent);
}

// Leaves out of the copy what the written file will not know: levels, columns and sort keys on
// fields the map does not store, and such fields in every summary.
void TrimToMap(CReportWrap& wrap, expression::IFieldMap& fieldMap)
{
    // Shared by levels, columns, sort keys and summary fields, so that one test decides what is
    // left out. A level that goes takes its summaries with it.
    auto unknown = [&](const XPtr<XChFieldDef>& field) { return StoredId(fieldMap, field) < 0; };
    std::erase_if(wrap.groups,
                  [&](const XPtr<CRepGroupWrap>& level) { return unknown(level->field); });
    std::erase_if(wrap.columns, [&](const CRepSelWrap& entry) { return unknown(entry.field); });
    std::erase_if(wrap.sortKeys, [&](const CRepSortWrap& entry) { return unknown(entry.field); });
    auto trim = [&](CRepGroupWrap& level) {
        for (CRepGroupWrap::SSummaryBlock& block : level.blocks) {
            std::erase_if(block.fields, [&](const auto& entry) { return unknown(entry.second); });
        }
    };
    for (const XPtr<CRepGroupWrap>& level : wrap.groups) {
        trim(*level);
    }
    // The whole-report level stays even when trimming empties its blocks; it is not tested for a
    // field.
    if (wrap.reportGroup) {
        trim(*wrap.reportGroup);
    }
}

}  // namespace

// ---- Text styles ----

void DefaultReportFont(CTextStyle& style, int32_t size, bool bold)
{
    // The size counts without its sign: 12 and -12 both give lfHeight -12, which Windows reads as
    // a character height rather than a cell height. The character set follows the system's ANSI
    // code page. Setting the full mask marks every field of the style as given, alignment
    // included, though the alignment itself is left as it was.
    LOGFONTW& font = style.logFont;
    font = LOGFONTW{};
    style.SetFaceName(u"Arial");
    font.lfHeight = -std::abs(size);
    font.lfWeight = bold ? kFontWeightBold : kFontWeightNormal;
    font.lfCharSet = qvplatform::CharsetOfCodePage(qvplatform::AnsiCodePage());
    font.lfOutPrecision = kOutPrecisionTrueTypeOnly;
    style.color = 0;
    style.wordWrap = 0;
    style.mask = CTextStyle::kAllFieldsMask;
}

// Writes a fixed length whatever the style holds: 1 flag byte, 60 of font, 4 of text colour and 4
// of background make the 69 of kPackedTextStyleBytes, on which the measuring counts.
void PackTextStyle(CPackWriter& writer, const CTextStyle& style)
{
    writer.PackPutByte(kStylePresent);
    uint8_t font[kLogFontABytes];
    WriteLogFontA(style.logFont, font, qvplatform::kCodePageNone);
    writer.PackPutBytes(font, kLogFontABytes);
    writer.PackPutInt32(static_cast<int32_t>(style.color));
    writer.PackPutInt32(kPackedBackground);
}

void UnpackTextStyle(CPackReader& reader, CTextStyle& style)
{
    if (reader.PackGetByte() != kStylePresent) {
        return;
    }
    reader.Require(kLogFontABytes + PackSizeOfInt32);
    // Font and both colours are read into locals before the style is touched, so a reader that
    // runs out leaves the style unchanged.
    LOGFONTW read{};
    ReadLogFontA(reader.Take(kLogFontABytes), read, qvplatform::kCodePageNone);
    const auto color = static_cast<COLORREF>(reader.PackGetInt32());
    reader.PackGetInt32();
    // Heights from -99 to 99 are accepted. Widening to 64 bits matters for the lowest int32, whose
    // absolute value does not fit in 32 bits. The default style also replaces the colour just read
    // with black.
    if (std::abs(static_cast<int64_t>(read.lfHeight)) >= kLargestFontHeight) {
        DefaultReportFont(style, kDefaultFontSize, false);
        return;
    }
    // Copied field by field because output precision, clipping and quality get fixed values
    // instead of those in the bytes.
    LOGFONTW& font = style.logFont;
    font.lfHeight = read.lfHeight;
    font.lfWidth = read.lfWidth;
    font.lfEscapement = read.lfEscapement;
    font.lfOrientation = read.lfOrientation;
    font.lfWeight = read.lfWeight;
    font.lfItalic = read.lfItalic;
    font.lfUnderline = read.lfUnderline;
    font.lfStrikeOut = read.lfStrikeOut;
    font.lfCharSet = read.lfCharSet;
    font.lfPitchAndFamily = read.lfPitchAndFamily;
    font.lfOutPrecision = kOutPrecisionTrueTypeOnly;
    font.lfClipPrecision = 0;
    font.lfQuality = 0;
    std::copy(std::begin(read.lfFaceName), std::end(read.lfFaceName), font.lfFaceName);
    style.color = color;
    // Adds to the mask instead of replacing it, so fields marked before, such as an alignment,
    // stay marked.
    style.mask |= kPackedStyleFields;
}

// ---- Reports ----

void UnpackReport(CProject& project, CPackReader& reader, XLocaleInfo* locale,
                  const CFieldOrder& order, CReportNames& names)
{
    // Starts with a free name for version 0, which carries none; from version 1 on the name in the
    // bytes replaces it.
    XPtr<CReportWrap> wrap(new CReportWrap(project, names.FirstFree()));
    try {
        const int32_t version = VersionOfTag(static_cast<uint32_t>(reader.PackGetInt32()));
        if (version < 0) {
            return;
        }
        if (version >= 1) {
            const int32_t length = reader.PackGetInt32();
            // From version 1 on a name is required: a length of 0 discards the report just as one
            // beyond the bytes left does.
            if (length < 1 || length > reader.Remaining()) {
                throw CConvertReportError();
            }
            const auto* name = reinterpret_cast<const char*>(reader.Take(length));
            wrap->name =
                qvplatform::BytesToText(QByteArrayView(name, length), qvplatform::kCodePageNone);
        }
        // What each version adds: 1 the name, 2 the text styles, 3 the tail of summary entries, 4
        // the group types, 5 the count style, 6 the landscape flag. A wrong condition here shifts
        // each read that follows.
        UnpackGroups(project, *wrap, reader, version >= 2, version >= 4);
        UnpackColumns(project, *wrap, reader, version >= 2);
        UnpackSortKeys(project, *wrap, reader);
        // Reading resolves fields through the project; the writing side passes the field map
        // instead.
        CReportCriteriaPacker packer(locale, &project, nullptr);
        if (const expression::XExprPtr root = packer.UnpackNode(reader)) {
            wrap->criteria = XPtr<CExpression>(new CExpression(root.Get(), nullptr));
        }
        UnpackSummaries(project, *wrap, reader, version);
        if (version >= 2) {
            UnpackTextStyle(reader, wrap->column);
            UnpackTextStyle(reader, wrap->header);
            UnpackTextStyle(reader, wrap->text36);
        }
        if (version >= 5) {
            UnpackTextStyle(reader, wrap->count);
        }
        if (version >= 6) {
            wrap->landscape = reader.PackGetByte();
        }
    } catch (const CConvertReportError&) {
        // Leaves before ApplyToProject, so the half-filled wrap is simply dropped.
        return;
    }
    // The name is recorded only after the report was applied, so a report that fails does not use
    // up its name for those after it.
    if (wrap->ApplyToProject(project, &order)) {
        names.Add(wrap->name);
    }
}

// Changes the wrap as well as measuring it, so it has to run before PackReport on that same wrap.
// The sum is kept in 64 bits and checked at the end. The answer 0 tells PackReports to leave the
// report out.
int32_t MeasureReport(CReportWrap& wrap, expression::IFieldMap& fieldMap, XLocaleInfo* locale)
{
    try {
        TrimToMap(wrap, fieldMap);
        int64_t size = PackSizeOfInt32;
        // Converts the name just as PackReport does, since its length in bytes can differ from its
        // length in characters.
        size +=
            PackSizeOfInt32 + qvplatform::TextToBytes(wrap.name, qvplatform::kCodePageNone).size();
        // Each level takes 4 + 69 + 4 = 77 bytes, each column 73 and each sort key 5, with a count
        // of 4 bytes before each list. Two levels thus add 4 + 154 = 158.
        const auto levels = static_cast<int64_t>(wrap.groups.size());
        size +=
            PackSizeOfInt32 + levels * (PackSizeOfInt32 + kPackedTextStyleBytes + PackSizeOfInt32);
        size += PackSizeOfInt32 + static_cast<int64_t>(wrap.columns.size()) *
                                      (PackSizeOfInt32 + kPackedTextStyleBytes);
        size += PackSizeOfInt32 +
                static_cast<int64_t>(wrap.sortKeys.size()) * (PackSizeOfByte + PackSizeOfInt32);
        CReportCriteriaPacker packer(locale, nullptr, &fieldMap);
        expression::XExprPtr root;
        if (wrap.criteria) {
            wrap.criteria->GetRoot(root);
        }
        // Without criteria the root is null and is measured all the same, because PackReport also
        // hands a null root to PackNode.
        size += packer.MeasureNode(root, false);
        if (wrap.criteria) {
            // Puts the measured tree back. PackReport fetches the root again, and would otherwise
            // pack a tree that may differ from the one measured here.
            wrap.criteria->SetRoot(root.Get());
        }
        int64_t summaries = PackSizeOfInt32;
        for (const XPtr<CRepGroupWrap>& level : wrap.groups) {
            summaries += MeasureSummaryEntry(*level);
        }
        if (wrap.reportGroup) {
            summaries += MeasureSummaryEntry(*wrap.reportGroup);
        }
        // The 2 bytes are the expand and percentage flags that end the summaries.
        size += summaries + 2 * PackSizeOfByte;
        // The column, header, text36 and count styles and the landscape flag: 4 * 69 + 1 = 277
        // bytes.
        size += 4 * kPackedTextStyleBytes + PackSizeOfByte;
        // The list stores each report's size as an int32.
        if (size > std::numeric_limits<int32_t>::max()) {
            throw CConvertReportError();
        }
        return static_cast<int32_t>(size);
    } catch (const CConvertReportError&) {
        return 0;
    }
}

// Writes the latest version, so no section is optional here. The wrap must have been through
// MeasureReport, which trims the fields and makes the criteria packable. A write that does not fit
// the writer's region throws CConvertReportError.
void PackReport(CPackWriter& writer, CReportWrap& wrap, expression::IFieldMap& fieldMap,
                XLocaleInfo* locale)
{
    writer.PackPutInt32(static_cast<int32_t>(TagOfVersion(kPackedReportVersionLast)));
    const QByteArray name = qvplatform::TextToBytes(wrap.name, qvplatform::kCodePageNone);
    writer.PackPutInt32(static_cast<int32_t>(name.size()));
    writer.PackPutBytes(name.constData(), name.size());

    writer.PackPutInt32(static_cast<int32_t>(wrap.groups.size()));
    for (const XPtr<CRepGroupWrap>& level : wrap.groups) {
        writer.PackPutInt32(StoredId(fieldMap, level->field));
        PackTextStyle(writer, level->heading);
        // An unknown type, 3 for example, goes out as 0, because UnpackGroups would discard the
        // whole report over it.
        const bool known = level->type >= 1 && level->type <= kGroupTypeLast;
        writer.PackPutInt32(known ? level->type : 0);
    }
    writer.PackPutInt32(static_cast<int32_t>(wrap.columns.size()));
    for (const CRepSelWrap& entry : wrap.columns) {
        writer.PackPutInt32(StoredId(fieldMap, entry.field));
        PackTextStyle(writer, entry.style);
    }
    writer.PackPutInt32(static_cast<int32_t>(wrap.sortKeys.size()));
    for (const CRepSortWrap& entry : wrap.sortKeys) {
        writer.PackPutBool(entry.descend != 0);
        writer.PackPutInt32(StoredId(fieldMap, entry.field));
    }
    CReportCriteriaPacker packer(locale, nullptr, &fieldMap);
    expression::XExprPtr root;
    if (wrap.criteria) {
        wrap.criteria->GetRoot(root);
    }
    packer.PackNode(root.Get(), writer);

    // One entry for each level and a last one for the whole report. The reader matches entries by
    // id, not by position.
    writer.PackPutInt32(static_cast<int32_t>(wrap.groups.size() + 1));
    for (const XPtr<CRepGroupWrap>& level : wrap.groups) {
        PackSummaryEntry(writer, *level, fieldMap);
    }
    if (wrap.reportGroup) {
        PackSummaryEntry(writer, *wrap.reportGroup, fieldMap);
    } else {
        PackSummaryEntry(writer, CRepGroupWrap(nullptr, 0), fieldMap);
    }
    writer.PackPutBool(wrap.expand != 0);
    writer.PackPutBool(wrap.percentage != 0);

    // UnpackReport reads these in the same order, and nothing in the bytes tells one style from
    // another.
    PackTextStyle(writer, wrap.column);
    PackTextStyle(writer, wrap.header);
    PackTextStyle(writer, wrap.text36);
    PackTextStyle(writer, wrap.count);
    writer.PackPutBool(wrap.landscape != 0);
}

// ---- Lists ----

bool UnpackReports(CProject& project, const QByteArray& packed, XLocaleInfo* locale,
                   XBacking* backing)
{
    // Holds a reference to the project until the reading ends.
    XPtr<CDataUnknown> pin(&project);
    CPackReader reader(reinterpret_cast<const uint8_t*>(packed.constData()), packed.size());
    bool recognised = false;
    try {
        // With fewer than four bytes this read throws while recognised is still false, so the
        // answer is false there too.
        if (static_cast<uint32_t>(reader.PackGetInt32()) != kPackedReportsMagic) {
            return false;
        }
        recognised = true;
        // Only bounds the loop and reserves nothing. A count below 0 reads no report, and one that
        // is too high ends where the bytes do.
        const int32_t count = reader.PackGetInt32();
        // Both are built once, before the first report is added, and shared by all of them; names
        // grows as reports are applied.
        const CFieldOrder order(project);
        CReportNames names(project);
        for (int32_t i = 0; i < count; ++i) {
            const int32_t size = reader.PackGetInt32();
            if (size < 0 || size > reader.Remaining()) {
                break;
            }
            // A reader of its own keeps a damaged report from running into the bytes of the next.
            CPackReader one(reader.Position(), size);
            UnpackReport(project, one, locale, order, names);
            // The next report starts after the declared size, however much this one read.
            reader.Take(size);
        }
    } catch (const CConvertReportError&) {
        // The list's own frame ends early: what was read stays.
    } catch (const std::exception& error) {
        // Reports applied before the failure stay in the project. The answer is still true if the
        // magic was read.
        if (backing) {
            QString text = QString::fromLocal8Bit(error.what());
            // The packed list has no lines of its own.
            backing->ShowReadMessage(kFileOk, 0,
                                     text.isEmpty() ? QString::fromLatin1(kNoErrorMessage) : text);
        }
    } catch (...) {
        if (backing) {
            backing->ShowReadMessage(kFileOk, 0, QString::fromLatin1(kNoErrorMessage));
        }
    }
    return recognised;
}

// Works in three passes: wrap and measure each report, choose those that fit, then write them. The
// sizes must be known first because the array is allocated once, and wraps and sizes share their
// indexes.
QByteArray PackReports(CProject& project, expression::IFieldMap& fieldMap, XLocaleInfo* locale)
{
    std::vector<XPtr<CReportWrap>> wraps;
    std::vector<int32_t> sizes;
    XPtr<XIterator> reports;
    project.GetReports(&reports);
    for (const XPtr<XObj>& object : ItemsOf(reports.Get())) {
        if (const auto report = XPtr<XChReport>::Cast(object.Get())) {
            wraps.emplace_back(new CReportWrap(*report, project));
            sizes.push_back(MeasureReport(*wraps.back(), fieldMap, locale));
        }
    }
    // The magic and the count, 8 bytes.
    int64_t total = 2 * PackSizeOfInt32;
    std::vector<size_t> kept;
    for (size_t i = 0; i < wraps.size(); ++i) {
        // A list too large for one byte array keeps the reports that fit.
        const int64_t next = total + PackSizeOfInt32 + sizes[i];
        // A report that does not fit is passed over, but a smaller one after it may still be kept.
        // Sizes 100, 0 and 50 keep reports 0 and 2, with a total of 8 + 104 + 54 = 166.
        if (sizes[i] > 0 && next <= std::numeric_limits<int32_t>::max()) {
            kept.push_back(i);
            total = next;
        }
    }
    QByteArray out(static_cast<qsizetype>(total), '\0');
    auto* data = reinterpret_cast<uint8_t*>(out.data());
    CPackWriter writer(data, data + total);
    writer.PackPutInt32(static_cast<int32_t>(kPackedReportsMagic));
    writer.PackPutInt32(static_cast<int32_t>(kept.size()));
    for (const size_t i : kept) {
        writer.PackPutInt32(sizes[i]);
        uint8_t* start = writer.Position();
        // Bounded by the measured size, so a report that writes more than it measured throws
        // instead of overwriting the next one.
        CPackWriter region(start, start + sizes[i]);
        try {
            PackReport(region, *wraps[i], fieldMap, locale);
        } catch (const CConvertReportError&) {
            // The rest of the region stays zero; the next report starts at its own place.
        }
        // Moves on by the measured size however much the region took, which keeps the declared
        // sizes and the positions in step.
        writer.Skip(sizes[i]);
    }
    return out;
}

}  // namespace ywx
