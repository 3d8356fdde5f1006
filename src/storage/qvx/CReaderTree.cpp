/*
 * Reads the older position tree in two passes over the same records. Pass 0 checks record sizes,
 * indexes branches by key and collects their child references, keeping pointers into the record
 * data, which must therefore stay in place until pass 1 is done. Pass 1 builds the whole tree at
 * the group's opening mark with BuildBranch, which fills created; the records that follow find
 * their positions there by key and format them. The current position, field value and connector
 * owner live in COlderState, so a selecting record must come before the records that act on its
 * choice.
 */
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/CDataCached.h"
#include "core/CDataUnknown.h"
#include "core/CProject.h"
#include "core/TypeCodes.h"
#include "core/XCommand.h"
#include "core/XProjectHost.h"
#include "core/XVariant.h"
#include "definitions/XChFieldDef.h"
#include "entities/XChConnector.h"
#include "entities/XChField.h"
#include "entities/XChFieldVal.h"
#include "entities/XChScenario.h"
#include "entities/XChSubChart.h"
#include "entities/XChSubTitle.h"
#include "model/CPropCopier.h"
#include "model/PositionCodes.h"
#include "model/XChPerson.h"
#include "model/XChRecord.h"
#include "storage/FileResult.h"
#include "storage/qvx/CReader.h"
#include "storage/qvx/Framing.h"
#include "storage/qvx/OlderCodes.h"
#include "storage/qvx/OlderReaderState.h"
#include "storage/qvx/ReaderRecords.h"
#include "styles/CBoxStyle.h"
#include "styles/CBranchLayout.h"
#include "styles/CFieldValStyle.h"
#include "styles/CL6PosStyle.h"
#include "styles/CLineStyle.h"
#include "styles/CPosLayout.h"
#include "styles/CQvImageStyle.h"
#include "styles/CShadowStyle.h"
#include "styles/CSpacingStyle.h"
#include "styles/IBoxLayoutService.h"

namespace QVX {

namespace {

using ywx::CPropT;
using ywx::XPropAuto;
using ywx::XPtr;

// The meaning of a tag can depend on the innermost group: a field id takes two bytes in
// kGroupValues and four in kGroupMoreValues.
enum ETreeRecord : uint16_t {
    kRecordFieldId = 0x11,
    kRecordBranch = 0x41,
    kRecordPlacement = 0x42,
    kRecordReference = 0x50,
    kRecordFormat = 0x51,
    kRecordFrame = 0x53,
    kRecordSpacing = 0x54,
    kRecordLine = 0x56,
    kRecordText = 0x60,
    kRecordStyle = 0x61,
    kRecordNumber = 0x70,
    kRecordValue71 = 0x71,
    kRecordPicturePlacement = 0x80,
    kRecordPositionFlag = 0x87,
    kRecordBoxShadow = 0x92,
    kRecordBranchShadow = 0x93,
    kRecordLineEnds = 0x94,
    kRecordValueFlag = 0x99,
    kRecordLayoutFlag = 0x9A,
    kRecordValueText = 0x9D,
    kRecordValue9E = 0x9E,
    kRecordFill = 0xA1,
    kRecordSubChart = 0xA6,
};

constexpr uint16_t kGroupPosition = 0x4007;
constexpr uint16_t kGroupValues = 0x4008;
constexpr uint16_t kGroupConnector = 0x400C;
constexpr uint16_t kGroupMoreValues = 0x4017;

// Relation kinds of a child reference.
enum ERelation : uint32_t {
    kMember = 0,
    kCoManager = 1,
    kAssistant = 2,
    // Placeholder that a reference carries from its own record until the format record after it
    // supplies the relation.
    kNotRead = 3,
    // Marks the last reference of a linked branch and each reference of a side branch; BuildBranch
    // refuses other relations there.
    kHolder = 4,
};

// Relatives a position is asked to make.
constexpr int32_t kRelativeSubordinate = 2;
constexpr int32_t kRelativeAssistant = 3;

// Sizes of the records as far as their fields reach.
constexpr size_t kBranchSize = 17;
// The last word read from a placement starts at 16, hence 18 bytes.
constexpr size_t kPlacementSize = 18;
constexpr size_t kFormatSize = 36;
constexpr size_t kFrameSize = 13;
constexpr size_t kSpacingSize = 18;
constexpr size_t kShadowSize = 15;
constexpr size_t kLineSize = 11;
constexpr size_t kLineEndsSize = 12;
constexpr size_t kStyleSize = 8;

// Values below 69 give a plain background colour; 69 itself already counts as unfilled.
constexpr uint32_t kUnfilledAbove = 69;
// Compared with the result of PatternFromFile, not with the word in the record.
constexpr uint32_t kPatternNone = 5;
constexpr uint32_t kColourBits = 0xFFFFFF;
// Currency values beyond this cannot be held and read as the "no value" pattern.
constexpr double kLargestCurrency = 922337203685477.625;
// Amounts are held in ten-thousandths, so 12.34 becomes 123400.
constexpr double kCurrencyScale = 10000.0;
constexpr int kValueCurrency = 3;
constexpr int kValueNumber = 4;
// Base types 3 to 6 take no text record; of these, 3 and 4 take their value from a number record.
constexpr int kValueLastNonText = 6;
constexpr uint16_t kNoLayout = 0xFFFF;
// As the placement's word at 16, this value lets the stored horizontal offset stand; with an
// arrangement, other values set it to zero.
constexpr uint16_t kKeepOffset = 0xFFFF;
constexpr int32_t kCoManagersArrangement = ywx::CBranchLayout::kBranchComanagers;
constexpr int32_t kTitleKinds = 7;

// Position layout flags of the format records.
constexpr uint32_t kLayoutFlag100 = 0x100;
constexpr uint32_t kLayoutFlag200 = 0x200;
constexpr uint32_t kLayoutFlag400 = 0x400;
constexpr uint32_t kLayoutFlag800 = 0x800;
constexpr uint32_t kLayoutFlag1000 = 0x1000;
constexpr uint32_t kLayoutFlag2000 = 0x2000;

enum ETextProperty : uint16_t {
    kTextFontFlags = 1,
    kTextFont = 2,
    kTextColour = 3,
    kTextWrap = 6,
    kTextAlign = 7,
    kTextSize = 9,
    kShadowColour1 = 10,
    kShadowColour2 = 11,
    kShadowOffsetY = 12,
    kShadowOffsetX = 13,
    kShadowType = 14,
};
constexpr uint32_t kFontBold = 1;
constexpr uint32_t kFontItalic = 2;
constexpr uint32_t kFontUnderline = 4;
constexpr uint32_t kFontStrikeOut = 0x400;
constexpr int32_t kWeightBold = 700;
constexpr int32_t kWeightNormal = 400;
constexpr uint8_t kAlignOther = 6;

using BoxProp = XPropAuto<CPropT<ywx::CBoxStyle, ywx::kPropBoxStyle>>;
using LayoutProp = XPropAuto<CPropT<ywx::CPosLayout, ywx::kPropPositionLayout>>;
using BranchProp = XPropAuto<CPropT<ywx::CBranchLayout, ywx::kPropBranchStyle>>;
using SpacingProp = XPropAuto<CPropT<ywx::CSpacingStyle, ywx::kPropBranchSpacing>>;
using LineProp = XPropAuto<CPropT<ywx::CLineStyle, ywx::kPropLineStyle>>;

[[noreturn]] void Malformed()
{
    throw CReader::CReadError{ywx::kFileBadFraming};
}

// The record must hold its fixed fields; with a stated size, that size lies within it.
void Need(size_t length, const uint8_t* data, size_t fieldsEnd, bool stated)
{
    // A stated size is the record's first word. In a record of 20 bytes a stated 18 is accepted
    // and a stated 24 refused.
    if (length < fieldsEnd || (stated && (length < 2 || ReadU16(data) > length))) {
        Malformed();
    }
}

int16_t I16(const uint8_t* p)
{
    return static_cast<int16_t>(ReadU16(p));
}

int32_t I32(const uint8_t* p)
{
    return static_cast<int32_t>(ReadU32(p));
}

uint32_t Relation(uint32_t reference)
{
    // A reference packs the relation above the key: 0x00040012 is relation 4 with key 0x12.
    return reference >> 16;
}

uint16_t KeyOf(uint32_t reference)
{
    return static_cast<uint16_t>(reference & 0xFFFF);
}

// Unnumbered positions and groups carry no box formats of their own.
bool IsUnnumberedOrGroup(ywx::XChPosition* position)
{
    const int32_t kind = position ? position->GetKindCode() : 0;
    return kind == ywx::kLinkUnnumbered || kind == ywx::kLinkGroup;
}

ywx::XObj* Target(ywx::XChPosition* position)
{
    return position ? position->AsDataObject() : nullptr;
}

// The parent of a position; null for a top position.
XPtr<ywx::XChPosition> ParentOf(ywx::XChPosition* position)
{
    XPtr<ywx::XChPosition> parent;
    // A negative result means failure, so whatever the call may have written to the pointer is
    // dropped.
    if (!position || position->GetParent(&parent) < 0) {
        parent = nullptr;
    }
    return parent;
}

// The assistants holder of a position stands for its linked position.
XPtr<ywx::XChPosition> LinkedOf(ywx::XChPosition* position)
{
    XPtr<ywx::XChPosition> holder;
    if (position) {
        position->GetAssistantGroup(&holder);
    }
    return holder;
}

bool IsLinkedPositionOfParent(ywx::XChPosition* position)
{
    // True when the parent's assistant group is this very position. BranchTarget and
    // OpenConnectorGroup then turn to the parent instead.
    XPtr<ywx::XChPosition> parent = ParentOf(position);
    return parent && LinkedOf(parent.Get()).Get() == position;
}

// Every lone CR and lone LF becomes CR LF; pairs stay.
QString NormaliseLineBreaks(const QString& text)
{
    if (!text.contains(u'\r') && !text.contains(u'\n')) {
        return text;
    }
    QString out;
    // Twice the length is the worst case, a text made up of lone breaks.
    out.reserve(text.size() * 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r') {
            out += u"\r\n";
            // The LF of a pair is consumed together with its CR; otherwise "a", CR, LF, "b" would
            // come out with two breaks instead of one.
            if (i + 1 < text.size() && text.at(i + 1) == u'\n') {
                ++i;
            }
        } else if (c == u'\n') {
            out += u"\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

// Pass 0 gathers and checks without creating positions. Pass 1 creates them all at the opening
// mark, before the group's other records are handled, so a record can name a position from
// anywhere in the tree. Other passes do nothing here.
void CReader::ReadPositionTree(uint16_t tag, size_t length, const uint8_t* data)
{
    COlderState& s = *m_older;
    if (m_pass == 0) {
        switch (tag) {
            case kGroupOlderPositionTree:
                // Keys are 16-bit values used directly as indexes, so kKeyCount must cover all
                // 65536 of them. The table is filled once, and a further tree group shares its
                // keys with the earlier ones.
                if (s.branchIndex.empty()) {
                    s.branchIndex.assign(COlderState::kKeyCount, COlderState::kNoBranch);
                }
                s.currentBranch = nullptr;
                return;
            case kRecordBranch: {
                Need(length, data, kBranchSize, true);
                const uint16_t key = ReadU16(data + 8);
                // A key may head one branch only; a second branch record for it ends the read.
                if (s.branchIndex[key] != COlderState::kNoBranch) {
                    Malformed();
                }
                s.branchIndex[key] = static_cast<int32_t>(s.branches.size());
                s.branches.emplace_back();
                // Only the pointer is kept. BuildBranch, BranchTarget and the connector code read
                // the head's fields from these bytes later.
                s.branches.back().head = data;
                // The entries are fixed once pass 0 ends; until then the current one is found
                // by its index.
                s.currentBranchKey = key;
                // Taken after the new entry is in place and replaced at the next branch, so growth
                // of the container does not leave it stale.
                s.currentBranch = &s.branches.back();
                return;
            }
            case kRecordPlacement:
                Need(length, data, kPlacementSize, true);
                // A placement belongs to the branch record before it, so one without a branch is
                // malformed.
                if (!s.currentBranch) {
                    Malformed();
                }
                s.currentBranch->placement = data;
                return;
            case CloseMarkOf(kGroupOlderPositionTree):
                s.currentBranch = nullptr;
                return;
            default:
                CheckPositionTreeRecord(tag, length, data);
                return;
        }
    }
    if (m_pass != 1) {
        return;
    }
    switch (tag) {
        case kGroupOlderPositionTree: {
            if (s.branchIndex.empty() || !m_currentSubChart) {
                return;
            }
            if (s.created.empty()) {
                s.created.resize(COlderState::kKeyCount);
                s.keyUsed.assign(COlderState::kKeyCount, false);
            }
            s.treeRead = true;
            // Key 0 is the root whenever it heads a branch; otherwise rootKey stays as it was set
            // before.
            if (s.branchIndex[0] != COlderState::kNoBranch) {
                s.rootKey = 0;
            }
            XPtr<ywx::XChPosition> root(m_currentSubChart->GetRootPosition());
            if (!root) {
                return;
            }
            if (s.keyUsed[s.rootKey]) {
                Malformed();
            }
            // BuildBranch records children but not its start, so the root is entered here. Marking
            // it used first also makes a reference back to the root fail the duplicate check, so
            // such a cycle cannot keep the walk going.
            s.keyUsed[s.rootKey] = true;
            s.created[s.rootKey] = root;
            BuildBranch(root.Get(), s.rootKey);
            s.currentBranch = nullptr;
            return;
        }
        case kRecordBranch: {
            const uint16_t key = ReadU16(data + 8);
            // Pass 1 adds no branches, so a pointer to an entry stays good. A key without a branch
            // leaves no current branch, and branch styles then have no target.
            const int32_t at = s.branchIndex.empty() ? COlderState::kNoBranch : s.branchIndex[key];
            s.currentBranch = at == COlderState::kNoBranch ? nullptr : &s.branches[size_t(at)];
            s.currentBranchKey = key;
            return;
        }
        // Pass 0 has stored the pointer, and BuildBranch has already used it.
        case kRecordPlacement:
            return;
        case CloseMarkOf(kGroupOlderPositionTree):
            s.currentBranch = nullptr;
            s.position = nullptr;
            s.connectorOwner = nullptr;
            return;
        default:
            ReadPositionRecord(tag, length, data);
            return;
    }
}

// Checks sizes in pass 0, so that a malformed record ends the read before pass 1 builds the tree.
// It also pairs each reference with the format record that carries its relation, because
// BuildBranch needs both before pass 1 reaches those records.
void CReader::CheckPositionTreeRecord(uint16_t tag, size_t length, const uint8_t* data)
{
    COlderState& s = *m_older;
    const uint16_t group = InnermostGroup();
    const bool inText = group == kGroupValues || group == kGroupMoreValues;
    switch (tag) {
        case kRecordFieldId:
            if (group == kGroupValues) {
                Need(length, data, 2, false);
            } else if (group == kGroupMoreValues) {
                Need(length, data, 4, false);
            }
            return;
        case kRecordReference: {
            Need(length, data, 2, false);
            if (!s.currentBranch) {
                Malformed();
            }
            // Key 5 is stored as 0x00030005. A format record with relation 0 then turns it into
            // 0x00000005; without one, the placeholder stays.
            s.currentBranch->references.push_back((kNotRead << 16) | ReadU16(data));
            return;
        }
        case kRecordFormat: {
            Need(length, data, kFormatSize, true);
            // The newest reference must still hold the placeholder, which ties a format record to
            // the reference just before it.
            if (!s.currentBranch || s.currentBranch->references.empty() ||
                Relation(s.currentBranch->references.back()) != kNotRead) {
                Malformed();
            }
            uint32_t& last = s.currentBranch->references.back();
            last = (static_cast<uint32_t>(ReadU16(data + 2)) << 16) | KeyOf(last);
            return;
        }
        case kRecordFrame:
            Need(length, data, kFrameSize, true);
            return;
        case kRecordSpacing:
            Need(length, data, kSpacingSize, true);
            return;
        case kRecordLine:
            Need(length, data, kLineSize, true);
            return;
        case kRecordBoxShadow:
        case kRecordBranchShadow:
            Need(length, data, kShadowSize, true);
            return;
        case kRecordLineEnds:
            Need(length, data, kLineEndsSize, true);
            return;
        case kRecordLayoutFlag:
            Need(length, data, 4, true);
            return;
        case kRecordStyle:
            Need(length, data, kStyleSize, false);
            return;
        case kRecordNumber:
            if (inText) {
                Need(length, data, 8, false);
            }
            return;
        case kRecordValue71:
        case kRecordPicturePlacement:
        case kRecordValueFlag:
            if (inText) {
                Need(length, data, tag == kRecordPicturePlacement ? 40 : 4, true);
            }
            return;
        case kRecordPositionFlag:
        case kRecordSubChart:
            Need(length, data, 2, false);
            return;
        case kRecordValue9E:
            if (inText) {
                Need(length, data, 4, false);
            }
            return;
        case kRecordFill:
            Need(length, data, 4, false);
            return;
        default:
            return;
    }
}

// Walks the branch entries depth first from start and creates their positions. The head words and
// bytes at 12, 14 and 16 tell whether a branch is linked, side, co-manager or plain, tested in
// that order. Each child key is recorded in created, with null where there is no position for it,
// and a key used twice ends the read, which also bounds the walk when references form a cycle.
void CReader::BuildBranch(ywx::XChPosition* start, uint16_t startKey)
{
    COlderState& s = *m_older;
    ywx::XBacking* backing = m_project ? m_project->GetBacking() : nullptr;
    // One frame per branch being built; a branch's members and their branches come before the
    // next member, as a recursive walk would make them, without a stack as deep as the file.
    struct SFrame {
        XPtr<ywx::XChPosition> position;
        uint16_t key = 0;
        const SBranchEntry* entry = nullptr;
        size_t next = 0;
        XPtr<ywx::XChPosition> layoutTarget;
        XPtr<ywx::XChPosition> firstMade;
        uint16_t firstKey = 0;
    };
    std::vector<SFrame> stack;
    const auto record = [&](uint16_t key, const XPtr<ywx::XChPosition>& made) {
        if (s.keyUsed[key]) {
            Malformed();
        }
        s.keyUsed[key] = true;
        s.created[key] = made;
    };
    const auto enter = [&](ywx::XChPosition* position, uint16_t key) {
        // A stop request is noticed here, each time a key is entered, and ends the read by
        // exception with the tree partly built.
        if (backing && backing->StopRequested()) {
            throw CReadError{ywx::kFileStopped};
        }
        const int32_t at = s.branchIndex[key];
        if (at == COlderState::kNoBranch) {
            // A root that heads no branch still gets one subordinate. No key in the file names it,
            // so it is not recorded.
            if (key == s.rootKey && position) {
                XPtr<ywx::XChPosition> made;
                position->CreateRelative(kRelativeSubordinate, &made);
            }
            return;
        }
        const SBranchEntry& entry = s.branches[size_t(at)];
        const bool linked = ReadU16(entry.head + 12) != 0;
        // A linked branch may not also be marked as side or co-manager.
        if (linked && (entry.head[14] != 0 || entry.head[16] != 0)) {
            Malformed();
        }
        SFrame frame;
        // The position may be null when its creation failed. The branch is still walked, so its
        // keys are marked and its relations checked, but nothing is created below it.
        frame.position = XPtr<ywx::XChPosition>(position);
        frame.key = key;
        frame.entry = &entry;
        stack.push_back(std::move(frame));
    };
    const auto sendBranchLayout = [&](ywx::XChPosition* target, const SBranchEntry& entry,
                                      bool withArrangement, bool coManagers) {
        if (!target || !entry.placement) {
            return;
        }
        const uint8_t* p = entry.placement;
        // Assistant style and displacement are sent for each kind of branch; the arrangement joins
        // the mask only when asked for.
        BranchProp branch(ywx::CBranchLayout::kMaskAssistantStyle |
                          ywx::CBranchLayout::kMaskDisplacement);
        branch.assistantStyle = BranchCodeFromFile(ReadU16(p + 14));
        double horizontal = I32(p + 2) * s.scale;
        if (withArrangement) {
            branch.mask |= ywx::CBranchLayout::kMaskStyle;
            branch.style = coManagers ? kCoManagersArrangement
                                      : ArrangementFromFile(ReadU16(p + 12), ReadU16(p + 16));
            // A stored horizontal 100 stays 100 * scale if the word at 16 is 0xFFFF and becomes 0
            // if that word is 1. The vertical displacement is kept either way.
            if (ReadU16(p + 16) != kKeepOffset) {
                horizontal = 0;
            }
        }
        branch.displacement = ywx::CPairD{horizontal, I32(p + 6) * s.scale};
        SendStyle(&branch, Target(target));
    };

    enter(start, startKey);
    while (!stack.empty()) {
        // enter can grow the stack and move its frames, so frame must not be used after a call to
        // it. That is why next, layoutTarget and firstMade are updated before the call. entry
        // refers to the branch table and stays valid.
        SFrame& frame = stack.back();
        const SBranchEntry& entry = *frame.entry;
        const bool linked = ReadU16(entry.head + 12) != 0;
        const bool side = !linked && entry.head[14] != 0;
        const bool coManagers = !linked && !side && entry.head[16] != 0;
        const std::vector<uint32_t>& references = entry.references;
        if (frame.next < references.size()) {
            const size_t i = frame.next++;
            const uint32_t reference = references[i];
            const uint16_t key = KeyOf(reference);
            const uint32_t relation = Relation(reference);
            // Tested before anything is created, so a repeated key does not first add a position
            // to the chart.
            if (s.keyUsed[key]) {
                Malformed();
            }
            ywx::XChPosition* position = frame.position.Get();
            if (linked) {
                // In a linked branch with references A, B and C, A and B must be assistants and
                // are created as such, while C must be the holder. The branch under C is then
                // built on the same manager.
                const bool last = i + 1 == references.size();
                if (!last) {
                    if (relation != kAssistant) {
                        Malformed();
                    }
                    XPtr<ywx::XChPosition> made;
                    if (position) {
                        position->CreateRelative(kRelativeAssistant, &made);
                    }
                    record(key, made);
                    enter(made.Get(), key);
                    continue;
                }
                if (relation != kHolder) {
                    Malformed();
                }
                XPtr<ywx::XChPosition> holder = LinkedOf(position);
                if (holder) {
                    int32_t assistants = 0;
                    // An assistant group without children is not kept for the key: after the
                    // command on it, the key is recorded as null.
                    if (holder->GetChildCount(assistants) == 0) {
                        m_project->ExecuteCommand(
                            ywx::XCommand::InitKind4ForObject(Target(holder.Get())));
                        holder = nullptr;
                    }
                }
                record(key, holder);
                enter(position, key);
                continue;
            }
            if (side) {
                if (relation != kHolder) {
                    Malformed();
                }
                // A department's members hang below the manager itself; its key names no box.
                record(key, nullptr);
                enter(position, key);
                continue;
            }
            const uint32_t memberKind = coManagers ? kCoManager : kMember;
            if (relation != memberKind) {
                // A reference of another relation is skipped if it heads no branch. If it does,
                // that branch would never be built, so the file is refused.
                if (s.branchIndex[key] != COlderState::kNoBranch) {
                    Malformed();
                }
                continue;
            }
            XPtr<ywx::XChPosition> made;
            if (position) {
                position->CreateRelative(kRelativeSubordinate, &made);
            }
            record(key, made);
            if (!frame.layoutTarget && made) {
                // The layout goes to the parent that the first created member reports, which need
                // not be the position the frame was entered with.
                frame.layoutTarget = ParentOf(made.Get());
            }
            if (coManagers) {
                // Co-managers are not entered as they are made. Only the branch of the first one
                // is walked, after the group is complete, so its position and key are kept for
                // then.
                if (!frame.firstMade && i == 0) {
                    frame.firstMade = made;
                    frame.firstKey = key;
                }
                continue;
            }
            enter(made.Get(), key);
            continue;
        }
        // Every reference is done: the branch's layout, and for co-managers the branch below
        // the group, stored under the first co-manager's key.
        SFrame done = std::move(stack.back());
        // The frame is moved out first because its positions are still needed below, and removed
        // before enter puts a new frame on top.
        stack.pop_back();
        if (linked || side) {
            // These two kinds never set layoutTarget, so the layout goes to the manager itself,
            // without an arrangement.
            sendBranchLayout(done.position.Get(), entry, false, false);
            continue;
        }
        sendBranchLayout(done.layoutTarget.Get(), entry, true, coManagers);
        if (coManagers && done.firstMade) {
            enter(done.firstMade.Get(), done.firstKey);
        }
    }
}

// Finds the position that takes the current branch's spacing and shadow. For a linked branch it is
// the manager's assistant group; if the manager is itself its parent's assistant group, it is that
// parent; otherwise it is the manager. The result is null without a current branch or when the key
// was recorded as null, as for the children of a side branch.
ywx::XChPosition* CReader::BranchTarget()
{
    COlderState& s = *m_older;
    if (!s.currentBranch || s.created.empty()) {
        return nullptr;
    }
    const uint16_t key = s.currentBranchKey;
    ywx::XChPosition* manager = s.created[key].Get();
    if (!manager) {
        return nullptr;
    }
    if (ReadU16(s.currentBranch->head + 12) != 0) {
        return LinkedOf(manager).Get();
    }
    if (IsLinkedPositionOfParent(manager)) {
        return ParentOf(manager).Get();
    }
    return manager;
}

// Opens a value group for the selected position. A record that has no person yet is given one
// first, because SelectFieldValue looks up person fields through it. Unnumbered positions and
// groups return early and so get no value holder.
void CReader::OpenFieldValueGroup()
{
    COlderState& s = *m_older;
    ywx::XChPosition* position = s.position.Get();
    if (!position || IsUnnumberedOrGroup(position) || !m_currentSubChart) {
        return;
    }
    XPtr<ywx::XChRecord> record;
    XPtr<ywx::XChPerson> person;
    if (position->GetRecord(&record) && record && !record->GetPerson(person)) {
        XPtr<ywx::XChScenario> scenario;
        if (m_currentSubChart->GetScenario(scenario) && scenario) {
            XPtr<ywx::XChPerson> existing;
            // A key that already belongs to a person is not shared: a new person is created
            // without passing the key. Otherwise the command gets the position's key, and the
            // second lookup fetches what it made.
            if (scenario->FindPerson(s.positionKey, existing) && existing) {
                scenario->CreatePerson(person);
            } else {
                m_project->ExecuteCommand(ywx::XCommand::InitKind3ForKey(
                    scenario->AsDataObject(), ywx::kTypePerson, s.positionKey));
                scenario->FindPerson(s.positionKey, person);
            }
            if (person) {
                m_project->ExecuteCommand(ywx::XCommand::InitKind5WithValue(
                    ywx::XVariant::InitObject(person->AsDataObject()), record->AsDataObject()));
            }
        }
    }
    s.valueHolder = s.position;
}

// Finds the object that the next text, number and style records fill. Fields of the person kind
// are looked up on the record's person, others on the position's own field format. If nothing is
// found, fieldValue stays null as FlushPositionText left it, and those records are ignored.
void CReader::SelectFieldValue(int32_t fieldId)
{
    COlderState& s = *m_older;
    ywx::XChPosition* holder = s.valueHolder.Get();
    XPtr<ywx::XChFieldDef> fieldDef;
    if (!holder || !m_project->FindFieldDef(fieldId, &fieldDef) || !fieldDef) {
        return;
    }
    XPtr<ywx::XObj> value;
    if (fieldDef->GetKind() == ywx::kFieldDefKindPerson) {
        XPtr<ywx::XChRecord> record;
        XPtr<ywx::XChPerson> person;
        XPtr<ywx::XChFieldVal> found;
        if (holder->GetRecord(&record) && record && record->GetPerson(person) && person &&
            person->FindFieldValue(fieldId, found) && found) {
            value = XPtr<ywx::XObj>(found->AsDataObject());
        }
    } else {
        XPtr<ywx::XChField> format;
        if (holder->FindFieldFormat(fieldId, &format) && format) {
            value = XPtr<ywx::XObj>(format->AsDataObject());
        }
    }
    if (value) {
        s.fieldValue = value;
        // Only the low byte counts as the base type, so 0x0103 is treated as 3.
        s.valueType = fieldDef->GetBaseType() & 0xFF;
    }
}

// Gives the gathered text and styles to the current value and resets the gathering state. It runs
// at each field id and at the close of a value group. Decoding waits until here because the font
// runs that choose the code page come in records of their own.
void CReader::FlushPositionText()
{
    COlderState& s = *m_older;
    ywx::CDataUnknown* value = s.fieldValue ? s.fieldValue->AsDataObject() : nullptr;
    // An empty text is not sent, so the value keeps what it had, though its styles still go out
    // below.
    if (value && !s.positionText.isEmpty()) {
        // The text is read piece by piece, each in the code page of the font that its run
        // names; run ends are clamped to the text.
        QString text;
        const auto size = static_cast<size_t>(s.positionText.size());
        size_t at = 0;
        size_t run = 0;
        while (at < size) {
            // With 10 bytes and runs whose ends are 4 and 7, bytes 0 to 4 are decoded with the
            // first run's font, 4 to 7 with the second's, and the rest keeps the second's, as no
            // run is left. A run that ends at or before the current byte yields no piece, but it
            // is still used up, so the loop always finishes.
            size_t end = size;
            if (run < s.charsetRuns.size()) {
                const uint8_t* record = s.charsetRuns[run];
                const auto font = s.fonts.find(ReadU16(record + 2));
                if (font != s.fonts.end()) {
                    s.textAccumulator->SetFaceName(font->second.face);
                    s.textAccumulator->logFont.lfCharSet = font->second.charset;
                }
                end = std::min<size_t>(ReadU16(record + 6), size);
                ++run;
                if (end >= size) {
                    run = s.charsetRuns.size();
                }
            }
            if (end > at) {
                text +=
                    NarrowToWideText(QByteArrayView(s.positionText.constData() + at,
                                                    static_cast<qsizetype>(end - at)),
                                     CodePageOfFontCharset(s.textAccumulator->logFont.lfCharSet));
                at = end;
            }
        }
        value->SetNameFromValue(ywx::XVariant::InitString(NormaliseLineBreaks(text)));
    }
    if (value) {
        if (s.textAccumulator->mask != 0) {
            value->SetStyle(*s.textAccumulator);
        }
        if (s.shadowAccumulator->mask != 0) {
            value->SetStyle(*s.shadowAccumulator);
        }
    }
    // The next value must not inherit anything gathered for this one. The shadow is emptied, while
    // the text style falls back to defaultText instead of to nothing.
    s.fieldValue = nullptr;
    s.shadowAccumulator->mask = 0;
    s.textAccumulator->Assign(s.defaultText.Get());
    s.charsetRuns.clear();
    s.positionText.clear();
}

void CReader::ReadPositionTextProperty(const uint8_t* data)
{
    COlderState& s = *m_older;
    const uint16_t property = ReadU16(data);
    const uint32_t value = ReadU32(data + 2);
    // A property at a later position affects only part of the text. Font runs are kept, as
    // pointers to their records, to choose the code page in FlushPositionText; other properties
    // there are dropped.
    if (ReadU16(data + 6) != 0) {
        if (property == kTextFont && s.fonts.count(ReadU16(data + 2)) != 0) {
            s.charsetRuns.push_back(data);
        }
        return;
    }
    ywx::CTextStyle& text = *s.textAccumulator;
    // Shadow properties share this record type, so they are offered to the shadow accumulator
    // first; a true result means the property is dealt with.
    if (AccumulateShadowProperty(*s.shadowAccumulator, property, value, ReadU16(data + 2),
                                 s.scale)) {
        return;
    }
    switch (property) {
        case kTextFontFlags:
            // Value 5 has bits 1 and 4, giving weight 700 and underline on, with italic and
            // strike-out off. All four fields join the mask, so a missing bit switches its effect
            // off instead of leaving it as it was.
            text.logFont.lfWeight = (value & kFontBold) ? kWeightBold : kWeightNormal;
            text.logFont.lfItalic = (value & kFontItalic) ? 1 : 0;
            text.logFont.lfUnderline = (value & kFontUnderline) ? 1 : 0;
            text.logFont.lfStrikeOut = (value & kFontStrikeOut) ? 1 : 0;
            text.mask |= ywx::CTextStyle::kMaskWeight | ywx::CTextStyle::kMaskItalic |
                         ywx::CTextStyle::kMaskUnderline | ywx::CTextStyle::kMaskStrikeOut;
            return;
        case kTextFont: {
            const auto found = s.fonts.find(ReadU16(data + 2));
            // An unknown font id leaves both the style and its mask as they were.
            if (found != s.fonts.end()) {
                text.SetFaceName(found->second.face);
                text.logFont.lfCharSet = found->second.charset;
                text.mask |= ywx::CTextStyle::kMaskFaceName | ywx::CTextStyle::kMaskCharSet;
            }
            return;
        }
        case kTextColour:
            text.color = value & kColourBits;
            text.mask |= ywx::CTextStyle::kMaskColor;
            return;
        case kTextWrap:
            text.wordWrap = value != 0 ? 1 : 0;
            text.mask |= ywx::CTextStyle::kMaskWordWrap;
            return;
        case kTextAlign:
            // 0 and 2 pass through unchanged, and anything else, such as 1, becomes 6.
            text.align = value == 0 ? 0 : value == 2 ? 2 : kAlignOther;
            text.mask |= ywx::CTextStyle::kMaskAlign;
            return;
        case kTextSize:
            // In a Windows LOGFONT a negative height selects by character height and a positive
            // one by cell height, so the sign is forced to negative.
            text.logFont.lfHeight = -std::abs(static_cast<int32_t>(value));
            text.mask |= ywx::CTextStyle::kMaskHeight;
            return;
        default:
            return;
    }
}

// Creates a sub-chart at the position and gives it the look of the chart that holds the position:
// first the properties of the chart itself, then those of each title present in both.
void CReader::StartSubChartAt(ywx::XChPosition* position)
{
    XPtr<ywx::XObj> made;
    if (!position || !position->CreateSubChart(&made, false) || !made) {
        return;
    }
    XPtr<ywx::XObj> holdingObject;
    position->GetSubChart(&holdingObject);
    auto holding = XPtr<ywx::XChSubChart>::Cast(holdingObject.Get());
    // The chart being read stands in when the position reports none. If the result is the created
    // chart itself, there is nothing to copy from.
    if (!holding) {
        holding = m_currentSubChart;
    }
    auto created = XPtr<ywx::XChSubChart>::Cast(made.Get());
    if (!holding || !created || holding.Get() == created.Get()) {
        return;
    }
    {
        XPtr<ywx::CPropCopier> copier(new ywx::CPropCopier(nullptr, nullptr));
        // The receiving object comes first and the source second, here and for the titles below.
        copier->Copy(created->AsDataObject(), holding->AsDataObject(), nullptr);
    }
    for (int32_t kind = 0; kind < kTitleKinds; ++kind) {
        XPtr<ywx::XChSubTitle> from;
        XPtr<ywx::XChSubTitle> to;
        if (!holding->FindSubTitle(kind, from) || !from || !created->FindSubTitle(kind, to) ||
            !to) {
            continue;
        }
        XPtr<ywx::CPropCopier> copier(new ywx::CPropCopier(nullptr, nullptr));
        copier->Copy(to->AsDataObject(), from->AsDataObject(), nullptr);
        ywx::XVariant text;
        // Title kinds 1 to 6 also take over the text; kind 0 gets the properties alone.
        if (kind > 0 && from->AsDataObject()->GetValue(text)) {
            m_project->ExecuteCommand(ywx::XCommand::InitKind5WithValue(text, to->AsDataObject()));
        }
    }
}

// Formats what BuildBranch created. A reference record selects the position by key, and the
// records after it act on that position until the next reference or the close of the position
// group. A key without a position selects null, which turns the formatting records into no-ops.
void CReader::ReadPositionRecord(uint16_t tag, size_t length, const uint8_t* data)
{
    COlderState& s = *m_older;
    const double scale = s.scale;
    ywx::XChPosition* position = s.position.Get();
    // Most records format a box: not an unnumbered position or a group.
    const bool boxPosition = position && !IsUnnumberedOrGroup(position);
    const uint16_t group = InnermostGroup();
    const auto shadowOf = [&](ywx::CShadowStyle& shadow) {
        Need(length, data, kShadowSize, true);
        shadow.style = ShadowTypeFromFile(ReadU16(data + 2));
        // The offsets are signed, and the vertical one comes first in the record. The direction is
        // derived from them, so that call must come last.
        shadow.offsetX = I16(data + 6) * scale;
        shadow.offsetY = I16(data + 4) * scale;
        shadow.shadowColor = ColourFromFile(data + 8);
        shadow.hiliteColor = ColourFromFile(data + 12);
        ShadowDirectionFromOffsets(shadow);
    };
    switch (tag) {
        case kGroupPosition:
            return;
        case CloseMarkOf(kGroupPosition):
            s.position = nullptr;
            return;
        case kGroupConnector:
        case CloseMarkOf(kGroupConnector):
        case kRecordLine:
        case kRecordLineEnds:
            ReadConnectorRecord(tag, length, data);
            return;
        case kGroupValues:
        case kGroupMoreValues:
            OpenFieldValueGroup();
            return;
        case CloseMarkOf(kGroupValues):
        case CloseMarkOf(kGroupMoreValues):
            // The last field has no following id record to flush it, so its text goes out here,
            // before the holder is released.
            FlushPositionText();
            s.valueHolder = nullptr;
            return;
        case kRecordFieldId: {
            int32_t id = -1;
            if (group == kGroupValues) {
                Need(length, data, 2, false);
                id = ReadU16(data);
            } else if (group == kGroupMoreValues) {
                Need(length, data, 4, false);
                id = I32(data);
            }
            // The previous value must receive its text and styles before SelectFieldValue points
            // fieldValue at the next one.
            FlushPositionText();
            if (s.valueHolder) {
                SelectFieldValue(id);
            }
            return;
        }
        case kRecordReference: {
            Need(length, data, 2, false);
            const uint16_t key = ReadU16(data);
            s.position = s.created.empty() ? nullptr : s.created[key];
            // Kept beside the position because OpenFieldValueGroup uses the key to find or create
            // a person.
            s.positionKey = key;
            return;
        }
        case kRecordFormat: {
            Need(length, data, kFormatSize, true);
            if (!position) {
                return;
            }
            LayoutProp layout(ywx::CPosLayout::kMaskOffset);
            // The offset applies to any position, including unnumbered ones and groups; the flags
            // below are for boxes only.
            layout.offset = ywx::CPairD{I32(data + 20) * scale, I32(data + 24) * scale};
            if (boxPosition) {
                layout.mask |= ywx::CPosLayout::kMaskFlag100 | ywx::CPosLayout::kMaskFlag200 |
                               ywx::CPosLayout::kMaskFlag800 | ywx::CPosLayout::kMaskFlag1000;
                // The words do not follow the order of the flags: 8 gives 0x100, 6 gives 0x200, 10
                // gives 0x800 and 12 gives 0x1000. All four are in the mask, so a zero word clears
                // its flag.
                layout.layoutFlags = (ReadU16(data + 8) ? kLayoutFlag100 : 0) |
                                     (ReadU16(data + 6) ? kLayoutFlag200 : 0) |
                                     (ReadU16(data + 10) ? kLayoutFlag800 : 0) |
                                     (ReadU16(data + 12) ? kLayoutFlag1000 : 0);
            }
            SendStyle(&layout, Target(position));
            const uint16_t layoutId = ReadU16(data + 32);
            // 0xFFFF means no layout. With an id that is not in the table, no service or a failed
            // conversion, no box layout style is sent either.
            const auto found = layoutId == kNoLayout ? s.layouts.end() : s.layouts.find(layoutId);
            ywxl6::IBoxLayoutService* service = ywxl6::BoxLayoutServiceSlot();
            if (found != s.layouts.end() && service) {
                XPtr<ywxl6::ILSBoxLayout> converted;
                auto* legacy = dynamic_cast<ywx::CDataCached*>(found->second.Get());
                if (legacy && service->ConvertLegacyLayout(legacy, &converted) && converted) {
                    XPropAuto<CPropT<ywx::CL6PosStyle, ywx::kPropL6PositionStyle>> style(
                        ywx::CL6PosStyle::kMaskBoxLayout);
                    style.boxLayout = converted;
                    SendStyle(&style, Target(position));
                }
            }
            if (boxPosition) {
                BoxProp box(ywx::CBoxStyle::kMaskBackground);
                if (ReadU16(data + 34) < kUnfilledAbove) {
                    box.background.kind = ywx::CBackgroundValue::kSimpleColor;
                    box.background.color = ColourFromFile(data + 28);
                } else {
                    box.background.kind = ywx::CBackgroundValue::kNone;
                    box.background.color = ywx::kNoColor;
                }
                box.background.flags = 0;
                SendStyle(&box, Target(position));
            }
            return;
        }
        case kRecordFrame: {
            Need(length, data, kFrameSize, true);
            if (!boxPosition) {
                return;
            }
            BoxProp box(ywx::CBoxStyle::kMaskShape | ywx::CBoxStyle::kMaskFrameStyle |
                        ywx::CBoxStyle::kMaskLineColor | ywx::CBoxStyle::kMaskLineStyle |
                        ywx::CBoxStyle::kMaskPixelFrame);
            box.shape = FrameKindFromFile(ReadU16(data + 4));
            box.frameStyle = BorderKindFromFile(ReadU16(data + 2));
            box.lineStyle = PatternFromFile(ReadU16(data + 8));
            // The file expresses a missing frame as a line pattern. It is turned into the no-frame
            // style, and the line style becomes solid so that the marker value is not sent on.
            if (box.lineStyle == kPatternNone) {
                box.frameStyle = ywx::CBoxStyle::kFrameNone;
                box.lineStyle = ywx::kPenSolid;
            }
            box.lineColor = ColourFromFile(data + 10);
            SendStyle(&box, Target(position));
            return;
        }
        case kRecordSpacing: {
            Need(length, data, kSpacingSize, true);
            if (!position) {
                return;
            }
            // One record serves two receivers: the words at 10 to 16 are spacing for the branch,
            // and those at 6 and 8 are the size of the selected box.
            if (ywx::XChPosition* target = BranchTarget()) {
                SpacingProp spacing(
                    ywx::CSpacingStyle::kMaskTopSpacing | ywx::CSpacingStyle::kMaskBottomSpacing |
                    ywx::CSpacingStyle::kMaskHorizSpacing | ywx::CSpacingStyle::kMaskVertSpacing);
                spacing.topSpacing = ReadU16(data + 10) * scale;
                spacing.bottomSpacing = ReadU16(data + 12) * scale;
                spacing.horizSpacing = ReadU16(data + 14) * scale;
                spacing.vertSpacing = ReadU16(data + 16) * scale;
                const bool group6 = target->GetKindCode() == ywx::kLinkGroup;
                // Around groups a zero top or bottom spacing is taken out of the mask, so it is
                // not sent as a real zero.
                if (group6 || (target->GetState(false) & ywx::kStateHasGroups) != 0) {
                    if (ReadU16(data + 10) == 0) {
                        spacing.mask &= ~ywx::CSpacingStyle::kMaskTopSpacing;
                    }
                    if (ReadU16(data + 12) == 0) {
                        spacing.mask &= ~ywx::CSpacingStyle::kMaskBottomSpacing;
                    }
                }
                XPtr<ywx::XChPosition> receiver(target);
                // A group does not take the spacing itself; its parent does.
                if (group6) {
                    receiver = ParentOf(target);
                }
                SendStyle(&spacing, Target(receiver.Get()));
            }
            if (boxPosition) {
                LayoutProp layout(ywx::CPosLayout::kMaskBoxSize);
                layout.boxSize = ywx::CPairD{ReadU16(data + 6) * scale, ReadU16(data + 8) * scale};
                SendStyle(&layout, Target(position));
            }
            return;
        }
        case kRecordText:
            // Types 3 to 6 are skipped here, so 2 and 7 take text. The bytes stay undecoded until
            // FlushPositionText knows the fonts.
            if (s.fieldValue && (s.valueType < kValueCurrency || s.valueType > kValueLastNonText)) {
                s.positionText = ReadNarrowText(data, length);
            }
            return;
        case kRecordStyle:
            Need(length, data, kStyleSize, false);
            if (s.fieldValue) {
                ReadPositionTextProperty(data);
            }
            return;
        case kRecordNumber: {
            if (!s.fieldValue || length < 8) {
                return;
            }
            double number = 0;
            // The eight bytes are joined low word first and copied bit by bit into a double, so
            // 12.5 in a currency field becomes the amount 125000. Infinities, NaN and values
            // beyond the limit become INT64_MIN.
            uint64_t bits = ReadU32(data) | (static_cast<uint64_t>(ReadU32(data + 4)) << 32);
            std::memcpy(&number, &bits, sizeof(number));
            ywx::XVariant value;
            if (s.valueType == kValueCurrency) {
                const int64_t amount = std::abs(number) <= kLargestCurrency && std::isfinite(number)
                                           ? std::llround(number * kCurrencyScale)
                                           : INT64_MIN;
                value = ywx::XVariant::InitAmount(amount);
            } else if (s.valueType == kValueNumber) {
                value = ywx::XVariant::InitTypedDouble(number, ywx::kVarNumber);
            } else {
                return;
            }
            // A number goes out at once instead of waiting for FlushPositionText.
            m_project->ExecuteCommand(ywx::XCommand::InitKind5WithValue(value, s.fieldValue.Get()));
            return;
        }
        case kRecordPicturePlacement: {
            if (!s.fieldValue) {
                return;
            }
            Need(length, data, 40, true);
            XPropAuto<CPropT<ywx::CQvImageStyle, ywx::kPropImageStyle>> image(0);
            ImageStyleFromPlacement(data, scale, image);
            s.fieldValue->AsDataObject()->SetStyle(image);
            return;
        }
        case kRecordPicture:
            if (s.fieldValue) {
                // The target has to be set before the picture record is handed on.
                SetPictureTarget(s.fieldValue.Get());
                ReadPictureRecord(tag, length, data);
            }
            return;
        case kRecordPositionFlag:
            if (boxPosition) {
                LayoutProp layout(ywx::CPosLayout::kMaskFlag400);
                // The record's presence alone sets the flag; its content is not looked at.
                layout.layoutFlags = kLayoutFlag400;
                SendStyle(&layout, Target(position));
            }
            return;
        case kRecordBoxShadow: {
            if (!boxPosition) {
                return;
            }
            XPropAuto<CPropT<ywx::CShadowStyle, ywx::kPropBoxShadow>> shadow(
                ywx::CShadowStyle::kAllFieldsMask);
            shadowOf(shadow);
            SendStyle(&shadow, Target(position));
            return;
        }
        case kRecordBranchShadow: {
            XPropAuto<CPropT<ywx::CShadowStyle, ywx::kPropLineShadow>> shadow(
                ywx::CShadowStyle::kAllFieldsMask);
            shadowOf(shadow);
            // This shadow goes to the target of the current branch, not to the selected position.
            if (ywx::XChPosition* target = BranchTarget()) {
                SendStyle(&shadow, Target(target));
            }
            return;
        }
        case kRecordValueFlag: {
            if (!s.fieldValue) {
                return;
            }
            Need(length, data, 4, false);
            XPropAuto<CPropT<ywx::CFieldValStyle, ywx::kPropFieldValStyle>> style(
                ywx::CFieldValStyle::kMaskFlag);
            // Bit 2 is stored inverted: a word of 2 gives flag 0, while 0 or 1 gives flag 1.
            style.flag = (ReadU16(data + 2) & 2) == 0 ? 1 : 0;
            s.fieldValue->AsDataObject()->SetStyle(style);
            return;
        }
        case kRecordLayoutFlag:
            if (boxPosition) {
                Need(length, data, 4, true);
                LayoutProp layout(ywx::CPosLayout::kMaskFlag2000);
                // The flag is in the mask either way, so a zero word clears it.
                layout.layoutFlags = ReadU16(data + 2) != 0 ? kLayoutFlag2000 : 0;
                SendStyle(&layout, Target(position));
            }
            return;
        case kRecordValueText: {
            if (!s.fieldValue || length == 0) {
                return;
            }
            // This text is sent at once as part of a style and does not pass through positionText.
            XPropAuto<CPropT<ywx::CFieldValStyle, ywx::kPropFieldValStyle>> style(
                ywx::CFieldValStyle::kMaskValue);
            style.value =
                ywx::XVariant::InitString(NarrowToWideText(ReadNarrowText(data, length, ' ')));
            s.fieldValue->AsDataObject()->SetStyle(style);
            return;
        }
        case kRecordFill: {
            Need(length, data, 4, false);
            // Fills were gathered in pass 0, so one stored after the tree in the file is found as
            // well. An unknown id leaves the background alone.
            const auto found = s.fills.find(ReadU32(data));
            if (!boxPosition || found == s.fills.end()) {
                return;
            }
            SFillContext context;
            context.project = m_project;
            QString path;
            // The folder stays unset for a project without a file path.
            if (m_project->GetFilePath(path) && !path.isEmpty()) {
                context.folder = QFileInfo(path).absolutePath();
            }
            BoxProp box(ywx::CBoxStyle::kMaskBackground);
            box.background = found->second->Decoded(context);
            SendStyle(&box, Target(position));
            return;
        }
        case kRecordSubChart:
            Need(length, data, 2, false);
            // A zero word asks for no sub-chart.
            if (boxPosition && ReadU16(data) != 0) {
                StartSubChartAt(position);
            }
            return;
        default:
            return;
    }
}

// Chooses the position whose connectors the line records will style, by the same rules as
// BranchTarget, and the arrangement that decides how segment numbers map to subordinates.
void CReader::OpenConnectorGroup()
{
    COlderState& s = *m_older;
    // Cleared first, so that an early return leaves no owner from the previous group and its line
    // records are ignored.
    s.connectorOwner = nullptr;
    s.arrangement = 0;
    if (!s.currentBranch || s.created.empty()) {
        return;
    }
    ywx::XChPosition* manager = s.created[s.currentBranchKey].Get();
    if (!manager) {
        return;
    }
    const uint8_t* placement = s.currentBranch->placement;
    if (ReadU16(s.currentBranch->head + 12) != 0) {
        s.connectorOwner = LinkedOf(manager);
        // For a linked branch the arrangement is the assistant style at 14; otherwise it is the
        // word at 12. Without a placement it is 0.
        s.arrangement = placement ? ReadU16(placement + 14) : 0;
        return;
    }
    s.connectorOwner =
        IsLinkedPositionOfParent(manager) ? ParentOf(manager) : XPtr<ywx::XChPosition>(manager);
    s.arrangement = placement ? ReadU16(placement + 12) : 0;
}

namespace {

// The subordinates of a connector owner and the parts of their connectors that a stored line
// segment reaches.
class CConnectorParts {
public:
    // The count is taken once and the owner is held by plain pointer, so the owner must outlive
    // the object and its subordinates must not change meanwhile.
    CConnectorParts(ywx::XChPosition* owner, CReader& reader) : m_owner(owner), m_reader(reader)
    {
        int32_t assistants = 0;
        m_count = owner->GetChildCount(assistants);
    }
    int32_t Count() const { return m_count; }
    // Whether the owner's first subordinate is a co-manager box.
    bool FirstIsCoBox()
    {
        XPtr<ywx::XChPosition> first;
        return m_owner->GetChild(0, &first) >= 0 && first &&
               first->GetKindCode() == ywx::kLinkCoBox;
    }
    void Send(int32_t index, int32_t part, ywx::XObj* line)
    {
        // Callers rely on this check: their index arithmetic may give negative or too large
        // values, which mean that no subordinate has that piece.
        if (index < 0 || index >= m_count) {
            return;
        }
        XPtr<ywx::XChPosition> subordinate;
        m_owner->GetChild(index, &subordinate);
        SendPart(subordinate.Get(), part, line);
    }
    void SendPart(ywx::XChPosition* position, int32_t part, ywx::XObj* line)
    {
        XPtr<ywx::XChConnector> connector;
        // A position without this connector part is skipped.
        if (position && position->FindConnector(part, &connector) && connector) {
            m_reader.SendStyleTo(line, connector->AsDataObject());
        }
    }

private:
    ywx::XChPosition* m_owner;
    CReader& m_reader;
    int32_t m_count = 0;
};

bool OneOf(int a, std::initializer_list<int> values)
{
    return std::find(values.begin(), values.end(), a) != values.end();
}

}  // namespace

// Applies line styles to the owner chosen by OpenConnectorGroup. A line record numbered 0 styles
// the whole connector; a higher number names one segment, which the arrangement maps to the
// connector parts of particular subordinates.
void CReader::ReadConnectorRecord(uint16_t tag, size_t length, const uint8_t* data)
{
    COlderState& s = *m_older;
    if (tag == kGroupConnector) {
        OpenConnectorGroup();
        return;
    }
    if (tag == CloseMarkOf(kGroupConnector)) {
        s.connectorOwner = nullptr;
        return;
    }
    ywx::XChPosition* owner = s.connectorOwner.Get();
    if (!owner) {
        return;
    }
    const double scale = s.scale;
    if (tag == kRecordLineEnds) {
        Need(length, data, kLineEndsSize, true);
        // Line ends are taken only from a record whose word at 8 is zero; others are ignored.
        if (ReadU16(data + 8) != 0) {
            return;
        }
        LineProp line(ywx::CLineStyle::kMaskStartArrow);
        line.startArrow.kind = LineEndFlagFromFile(ReadU16(data + 2));
        line.startArrow.height = ReadU16(data + 4) * scale;
        line.startArrow.length = ReadU16(data + 6) * scale;
        line.startArrow.offset = ReadU16(data + 10) * scale;
        SendStyle(&line, Target(owner));
        return;
    }
    if (tag != kRecordLine) {
        return;
    }
    Need(length, data, kLineSize, true);
    const int n = ReadU16(data + 6);
    LineProp line(0);
    // Width and colour go to the owner itself and only from the record numbered 0. The mask is
    // then replaced, so they do not go out again with the pattern.
    if (n == 0) {
        line.mask = ywx::CLineStyle::kMaskWidth | ywx::CLineStyle::kMaskColor;
        line.width = ReadU16(data + 4) * scale;
        line.color = ColourFromFile(data + 8);
        SendStyle(&line, Target(owner));
    }
    line.mask = ywx::CLineStyle::kMaskStyle | ywx::CLineStyle::kMaskLineMode;
    line.style = PatternFromFile(ReadU16(data + 2));
    // The mode must be set before the style is changed, because the missing pattern is sent as
    // solid with mode 1 and nothing else would tell it apart.
    line.lineMode = line.style == kPatternNone ? 1 : 2;
    if (line.style == kPatternNone) {
        line.style = ywx::kPenSolid;
    }
    const int a = s.arrangement;
    // k comes from the branch head. Below, it is subtracted from n once or several times to reach
    // further connector pieces.
    const int k = s.currentBranch ? ReadU16(s.currentBranch->head + 10) : 0;
    CConnectorParts parts(owner, *this);
    const int S = parts.Count();
    ywx::XObj* style = &line;
    if (n > 0) {
        // Connector piece 1: the segment of the subordinate it names.
        int i = 0;
        bool use = true;
        const auto plusCoBox = [&](int d, int index) {
            // The shift steps over a leading co-manager box. It needs d > 0: with d = 0 the index
            // is -1, and a shift would turn it into 0 and style the first subordinate by mistake.
            return d > 0 && parts.FirstIsCoBox() ? index + 1 : index;
        };
        if (OneOf(a, {0, 1, 2, 3, 4, 5, 8, 12, 15, 16, 18, 22, 23, 25, 29})) {
            i = n - 1;
        } else if (a == 34) {
            i = plusCoBox(1, n - 1);
        } else if (OneOf(a, {6, 19, 28, 33})) {
            use = false;
        } else if (a == 7 || a == 9) {
            // For 7 and 9 only segment 1 has this piece, at index 1; higher segments send nothing.
            i = n;
            use = n <= 1;
        } else {
            i = n;
        }
        if (use) {
            parts.Send(i, 1, style);
        }
        // Connector piece 2.
        if (OneOf(a, {0, 1, 8, 15})) {
            i = n - k - 1;
            use = true;
        } else if (OneOf(a, {2, 5, 12, 16, 18, 22, 23, 29})) {
            i = n - k;
            // Index 0 is left out here, so the first segment that reaches this piece is k + 1.
            use = i > 0;
        } else if (a == 3 || a == 25) {
            // One segment serves a pair of subordinates: n = 4 and k = 3 give indexes 2 and 3.
            // With n = 3 both tests fail and nothing is sent. The sends happen here, so use is
            // cleared.
            i = 2 * (n - k);
            if (i > 0 && i < S) {
                parts.Send(i, 2, style);
            }
            if (i + 1 > 1 && i + 1 < S) {
                parts.Send(i + 1, 2, style);
            }
            use = false;
        } else if (a == 34) {
            const int d = n - k;
            i = plusCoBox(d, d - 1);
            use = true;
        } else if (OneOf(a, {4, 6, 7, 9, 19, 24, 26, 28, 32, 33})) {
            use = false;
        }
        if (use) {
            parts.Send(i, 2, style);
        }
        // Connector piece 3 and, for the last arrangement, pieces 4 and 5.
        if (a == 15) {
            // n = 8 and k = 3 give indexes 2 and 3. With n = 7, i is 1 and fails its test, but i +
            // 1 = 2 passes, so a single subordinate is styled.
            i = n - 2 * k;
            if (i > 1 && i < S) {
                parts.Send(i, 3, style);
            }
            if (i + 1 > 1 && i + 1 < S) {
                parts.Send(i + 1, 3, style);
            }
        } else if (a == 34) {
            // Pieces 4 and 5 start two and three steps of k further on. With n = 9 and k = 4, d is
            // 1 for piece 4, which reaches index 0, or 1 after a co-manager box; for piece 5, d is
            // -3 and Send drops it.
            int d = n - 2 * k;
            parts.Send(plusCoBox(d, d - 1), 4, style);
            d = n - 3 * k;
            parts.Send(plusCoBox(d, d - 1), 5, style);
        } else if (OneOf(a, {10, 11, 12, 13, 14, 17, 20, 21, 22, 27, 30, 31}) || a > 34) {
            // Piece 3 goes to the same subordinate as piece 2, so i and use are carried over;
            // arrangement 12 with n <= k sends neither.
            if (use) {
                parts.Send(i, 3, style);
            }
        }
        return;
    }
    // The whole connector.
    if (OneOf(a, {6, 7, 9, 19, 24, 26, 28, 32, 33}) || (OneOf(a, {0, 1, 34}) && S <= 1)) {
        // Arrangements 0, 1 and 34 take this path only with at most one subordinate; with none,
        // Send drops both calls.
        parts.Send(0, 2, style);
        parts.Send(0, 1, style);
    } else if (OneOf(a, {2, 5, 12, 16, 18, 22, 23, 29})) {
        parts.Send(0, 2, style);
    } else if (a == 3 || a == 25) {
        parts.Send(0, 2, style);
        parts.Send(1, 2, style);
    }
    int limit = S;
    if (a == 8) {
        // Arrangement 8 gives piece 3 to the first four subordinates at most, and 15 to the first
        // two.
        limit = std::min(limit, 4);
    } else if (a == 15) {
        limit = std::min(limit, 2);
    }
    for (int i = limit - 1; i >= 0; --i) {
        parts.Send(i, 3, style);
    }
    // Part 0 is looked up on the owner, not on a subordinate, so it bypasses the index check and
    // is sent even when there are no subordinates.
    parts.SendPart(owner, 0, style);
}

}  // namespace QVX
