/*
 * Rebuilds the index, the profile and a set of project options from the parameters section of a
 * chart document. ReadParameters makes three passes: the first two find a field list by its
 * parameter id and share ReadItemList, which reaches the index or the profile through the function
 * pointers in SItemList, and the third walks the section's children and sets options. Lines with
 * an unknown field id are skipped, so the field definitions have to be in the project beforehand.
 * Captions and styles are not set on the items directly but go through PostCommand and PostStyle.
 */
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <climits>
#include <cstring>

#include "core/CProject.h"
#include "core/XIterator.h"
#include "core/XProjectHost.h"
#include "definitions/XChFieldDef.h"
#include "definitions/XChIndex.h"
#include "reports/LogFontBytes.h"
#include "reports/XChProfile.h"
#include "storage/FileResult.h"
#include "storage/xml/ChartContent.h"
#include "storage/xml/ContentSupport.h"
#include "styles/CProfileItemStyle.h"
#include "styles/CTextStyle.h"
#include "styles/EXProperty.h"
#include "styles/FieldTypeWord.h"
#include "util/XLocaleInfo.h"

namespace QVML {

namespace {

using Node = CXmlReadContext::Node;

// ReadSettings starts from the section and walks all its children, because it needs the extcmd
// elements too; FirstParameter needs parameter elements only.
constexpr char kParametersPath[] = "/qvml:chart/qvml:parameters";
constexpr char kParameterPath[] = "/qvml:chart/qvml:parameters/qvml:parameter";

constexpr int32_t kIndexFontId = 1081;
constexpr int32_t kIndexFieldsId = 1071;
constexpr int32_t kProfileFontId = 1082;
constexpr int32_t kProfileFieldsId = 1072;
constexpr int32_t kFirstSwitchId = 1055;
constexpr int32_t kSecondSwitchId = 1056;
constexpr int32_t kReportsId = 1125;
constexpr int32_t kCommandTargetsId = 1126;

// Ties a type word to two options: the word's position in the table is the index within option
// 1126, and flagParameter is the option set to true. The flag ids do not follow the table's order,
// PDF having 1131 and HTML after it 1130, so they cannot be computed from the position.
struct SCommandTarget {
    const char16_t* word;
    int32_t flagParameter;
};

// The index in parameter 1126 is the position in this table.
constexpr std::array<SCommandTarget, 7> kCommandTargets{{
    {u"Quorvin", 1133},
    {u"PowerPoint", 1127},
    {u"Word", 1128},
    {u"Marlowen", 1129},
    {u"PDF", 1131},
    {u"HTML", 1130},
    {u"Excel", 1132},
}};

// The font block: a LOGFONTA with the text colour after it.
constexpr int kFontBlockSize = 64;
// 60 bytes of font and 4 of colour fill the 64 exactly; FontRecord in PageOutput.cpp writes the
// same layout.
constexpr int kColorOffset = 60;
constexpr int kFaceCodePage = 1252;

using TextProp4 = ywx::CPropT<ywx::CTextStyle, ywx::kPropTextStyle>;
using TextProp28 = ywx::CPropT<ywx::CTextStyle, ywx::kPropTextStyle2>;

// Puts four bytes together, lowest first. The cast to uint8_t keeps a byte such as 0xFF from being
// widened with its sign and overwriting the higher bits. The caller must make sure that offset + 3
// is inside the array.
int32_t Int32At(const QByteArray& bytes, int offset)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<uint8_t>(bytes[offset + i]);
    }
    return static_cast<int32_t>(value);
}

// The text style a font block describes; false when the block is too short to be one.
bool DecodeFontBlock(const QByteArray& block, ywx::CTextStyle& style)
{
    // A longer block is accepted and its excess ignored.
    if (block.size() < kFontBlockSize) {
        return false;
    }
    // Heights of 12 and -12 both end as -12 below. INT_MIN has a case of its own because its
    // absolute value does not fit an int.
    ywx::LOGFONTW& font = style.logFont;
    ywx::ReadLogFontA(reinterpret_cast<const uint8_t*>(block.constData()), font, kFaceCodePage);
    // Heights are kept negative: the size of the characters, not of the cells.
    font.lfHeight = font.lfHeight == INT_MIN ? INT_MIN : -std::abs(font.lfHeight);
    style.color = static_cast<ywx::COLORREF>(Int32At(block, kColorOffset));
    // The block says nothing about alignment or wrapping, but the mask set below marks all fields
    // as given, so both need a definite value.
    style.align = 0;
    style.wordWrap = 0;
    style.mask = ywx::CTextStyle::kAllFieldsMask;
    return true;
}

// The defaults are what an empty line yields. Such a line is normal, since the writer closes its
// last line with a line break too.
struct SFieldLine {
    int32_t id = 0;
    QString caption;
};

// "id caption": the number at the start (white space and a sign before it; 0 without digits)
// and everything after the first space, trimmed.
SFieldLine ParseFieldLine(const QString& line)
{
    // "12 Date of birth" gives id 12 and the caption "Date of birth", as only the first space
    // separates. "12abc" gives id 12 and no caption.
    SFieldLine out;
    qsizetype pos = 0;
    while (pos < line.size() && line[pos].isSpace()) {
        ++pos;
    }
    bool negative = false;
    if (pos < line.size() && (line[pos] == u'-' || line[pos] == u'+')) {
        negative = line[pos] == u'-';
        ++pos;
    }
    int64_t value = 0;
    while (pos < line.size() && line[pos] >= u'0' && line[pos] <= u'9') {
        // Far beyond every id: the value stays where it is.
        if (value <= INT32_MAX) {
            // Testing before multiplying keeps value at or below INT32_MAX * 10 + 9, which fits
            // int64_t with ease.
            value = value * 10 + (line[pos].unicode() - u'0');
        }
        ++pos;
    }
    value = negative ? -value : value;
    // Numbers out of range are clamped: twelve nines stop growing at 9999999999 and come out as
    // 2147483647.
    out.id = value > INT32_MAX   ? INT32_MAX
             : value < INT32_MIN ? INT32_MIN
                                 : static_cast<int32_t>(value);
    const qsizetype space = line.indexOf(u' ');
    if (space >= 0) {
        out.caption = line.mid(space + 1).trimmed();
    }
    return out;
}

// The first parameter element with the id; kNoNode for none.
Node FirstParameter(CXmlReadContext& context, int32_t id)
{
    Node found = CXmlReadContext::kNoNode;
    context.ForEachNode(CXmlReadContext::kNoNode, kParameterPath, [&](Node node) {
        int32_t paramId = -1;
        // The walk goes on after a hit, so the test of found is what makes the first of several
        // equal ids win.
        if (found == CXmlReadContext::kNoNode && context.ReadInt(node, "@paramID", paramId) &&
            paramId == id) {
            found = node;
        }
    });
    return found;
}

// What an index and a profile have in common for this reader.
struct SItemList {
    // Borrowed: the caller keeps the list alive while ReadItemList runs.
    ywx::XObj* object;
    bool (*createItem)(ywx::XObj* list, ywx::XPtr<ywx::XObj>* out, int32_t fieldDefId);
    int32_t (*itemCount)(ywx::XObj* list);
    // When false, fields whose base type is picture get no item.
    bool takesPictures;
};

// Reads a field list with its font into the list; removes the list again when it got no item.
void ReadItemList(CXmlReadContext& context, const SItemList& list, Node fieldsNode, int32_t fontId)
{
    ywx::CProject* project = context.Project();
    ywx::CTextStyle font(0);
    bool hasFont = false;
    // A missing or undecodable font is no error; the items are still created, just without a font
    // posted to them.
    if (const Node fontNode = FirstParameter(context, fontId);
        fontNode != CXmlReadContext::kNoNode) {
        QByteArray block;
        hasFont = context.ReadBinary(fontNode, block) && DecodeFontBlock(block, font);
    }
    const QString text = context.ReadText(fieldsNode, 0);
    const QStringList lines = text.split(u'\n');
    for (const QString& line : lines) {
        const SFieldLine field = ParseFieldLine(line);
        ywx::XPtr<ywx::XChFieldDef> fieldDef;
        if (!project->FindFieldDef(field.id, &fieldDef) || !fieldDef) {
            continue;
        }
        const bool picture =
            fieldDef->GetBaseType() == static_cast<int32_t>(ywx::kValueKindPicture);
        if (picture && !list.takesPictures) {
            continue;
        }
        ywx::XPtr<ywx::XObj> item;
        if (!list.createItem(list.object, &item, field.id) || !item) {
            continue;
        }
        if (!field.caption.isEmpty()) {
            PostCommand(context, ywx::XCommand::InitKind5WithText(field.caption, item.Get()));
        }
        if (hasFont) {
            // The same font goes in under both text properties. The second, kPropTextStyle2, is
            // the one that PageOutput.cpp reads when it writes the list.
            ywx::XPtr<TextProp4> first(new TextProp4);
            first->CopyFrom(font);
            ywx::XPtr<TextProp28> second(new TextProp28);
            second->CopyFrom(font);
            PostStyle(context, item.Get(), first.Get());
            PostStyle(context, item.Get(), second.Get());
        }
        if (picture) {
            using ItemProp = ywx::CPropT<ywx::CProfileItemStyle, ywx::kPropProfileItemStyle>;
            ywx::XPtr<ItemProp> style(new ItemProp);
            style->itemSwitch = 0;
            // The mask names only itemSwitch, the one field given a value here.
            style->mask = ywx::CProfileItemStyle::kMaskItemSwitch;
            PostStyle(context, item.Get(), style.Get());
        }
    }
    // This happens, for example, when none of the ids is known or when an index lists nothing but
    // picture fields.
    if (list.itemCount(list.object) == 0) {
        PostCommand(context, ywx::XCommand::InitKind4ForObject(list.object));
    }
}

// The field list decides whether there is an index: a font parameter alone creates none.
void ReadIndex(CXmlReadContext& context)
{
    const Node fields = FirstParameter(context, kIndexFieldsId);
    if (fields == CXmlReadContext::kNoNode) {
        return;
    }
    ywx::XPtr<ywx::XChIndex> index;
    if (context.Project()->CreateIndex(&index) < 0 || !index) {
        return;
    }
    // ReadItemList hands both functions the very object stored here, so the casts back to its type
    // succeed.
    const SItemList list{
        index.Get(),
        [](ywx::XObj* object, ywx::XPtr<ywx::XObj>* out, int32_t id) {
            return dynamic_cast<ywx::XChIndex*>(object)->CreateItem(out, id, nullptr);
        },
        [](ywx::XObj* object) { return dynamic_cast<ywx::XChIndex*>(object)->GetItemCount(); },
        false};
    ReadItemList(context, list, fields, kIndexFontId);
}

// Works as ReadIndex does, except that a profile takes picture fields as well.
void ReadProfile(CXmlReadContext& context)
{
    const Node fields = FirstParameter(context, kProfileFieldsId);
    if (fields == CXmlReadContext::kNoNode) {
        return;
    }
    ywx::XPtr<ywx::XChProfile> profile;
    if (context.Project()->CreateProfile(&profile) < 0 || !profile) {
        return;
    }
    const SItemList list{
        profile.Get(),
        [](ywx::XObj* object, ywx::XPtr<ywx::XObj>* out, int32_t id) {
            return dynamic_cast<ywx::XChProfile*>(object)->CreateItem(out, id, nullptr);
        },
        [](ywx::XObj* object) { return dynamic_cast<ywx::XChProfile*>(object)->GetItemCount(); },
        true};
    ReadItemList(context, list, fields, kProfileFontId);
}

void ReadSettings(CXmlReadContext& context)
{
    ywx::CProject* project = context.Project();
    // Writers leave these out unless they are off, and read them back as on when absent.
    project->SetOption(kFirstSwitchId, 0, ywx::XVariant::InitBool(true));
    project->SetOption(kSecondSwitchId, 0, ywx::XVariant::InitBool(true));
    const CXmlTree& tree = context.Tree();
    // The names are looked up once, and the loop then compares ids instead of strings.
    const CXmlTree::NameId parameterName = tree.FindName("urn:yarrowmede:qvml", "parameter");
    const CXmlTree::NameId commandName = tree.FindName("urn:yarrowmede:qvml", "extcmd");
    context.ForEachNode(CXmlReadContext::kNoNode, kParametersPath, [&](Node parameters) {
        // One pass in document order: if a switch appears twice the last one counts, whereas
        // FirstParameter lets the first win.
        for (Node node = tree.FirstChild(parameters); node != CXmlReadContext::kNoNode;
             node = tree.NextSibling(node)) {
            if (!tree.IsElement(node) ||
                (tree.NameOf(node) != parameterName && tree.NameOf(node) != commandName)) {
                continue;
            }
            QString word;
            if (context.ReadAttr(node, "@type", word)) {
                for (size_t i = 0; i < kCommandTargets.size(); ++i) {
                    // The word "Word" is at position 2, so it sets option 1126 at index 2 and
                    // option 1128. A word that is not in the table changes nothing.
                    if (word == QStringView(kCommandTargets[i].word)) {
                        project->SetOption(kCommandTargetsId, static_cast<int32_t>(i),
                                           ywx::XVariant::InitString(QString()));
                        project->SetOption(kCommandTargets[i].flagParameter, 0,
                                           ywx::XVariant::InitBool(true));
                    }
                }
            }
            // Stays -1 on an element without the attribute and then matches none of the ids below.
            int32_t id = -1;
            context.ReadInt(node, "@paramID", id);
            if (id == kFirstSwitchId || id == kSecondSwitchId) {
                const QString text = context.ReadText(node, 0);
                // Only the exact text 0 turns a switch off; any other text means on.
                project->SetOption(id, 0, ywx::XVariant::InitBool(text != u"0"));
            } else if (id == kReportsId) {
                QByteArray packed;
                if (context.ReadBinary(node, packed)) {
                    if (ywx::XBacking* backing = project->GetBacking()) {
                        backing->UnpackReports(project, packed);
                    }
                }
            }
        }
    });
}

}  // namespace

// Missing or unreadable parameters still give kFileOk; only a context without a project is an
// error.
int32_t ReadParameters(CXmlReadContext& context)
{
    if (!context.Project()) {
        return ywx::kFileNoReaderOrWriter;
    }
    ReadIndex(context);
    ReadProfile(context);
    ReadSettings(context);
    return ywx::kFileOk;
}

}  // namespace QVML
