// Operations that change many objects of a project at once: before a save, on export and when
// the field definitions change.

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>
#include <list>
#include <map>
#include <unordered_map>
#include <vector>

#include "core/CProject.h"
#include "core/ExpGroupStyleFlag.h"
#include "core/IFontReplacer.h"
#include "core/StructureValues.h"
#include "core/TypedLookups.h"
#include "core/XCommand.h"
#include "core/XPictureFileReader.h"
#include "core/XRecache.h"
#include "definitions/XChExpGroup.h"
#include "definitions/XChFieldDef.h"
#include "entities/XChSubChart.h"
#include "expressions/CExpression.h"
#include "model/XChart.h"
#include "platform/io/BoundedFileRead.h"
#include "styles/CAmountFmt.h"
#include "styles/CAmountStyle.h"
#include "styles/CDrawingStyle.h"
#include "styles/CExpGroupStyle.h"
#include "styles/CFormula6.h"
#include "styles/CLogFont.h"
#include "styles/CMoneyFmt.h"
#include "styles/CMoneyStyle.h"
#include "styles/CPictureUrl.h"
#include "styles/CTextFmt.h"
#include "styles/CTextStyle.h"
#include "styles/EXProperty.h"
#include "styles/FormatRecordSupport.h"
#include "styles/XPropT.h"
#include "util/pictures/PictureFormats.h"

namespace ywx {

namespace {

// ---- Picture files ----

class CLocalPictureFileReader final : public XPictureFileReader {
public:
    bool ReadPictureFile(const QString& path, QByteArray& out) override
    {
        out.clear();
        if (path.isEmpty()) {
            return false;
        }
        std::error_code error;
        const std::filesystem::path file(path.toStdU16String());
        // Devices, pipes and folders are never read; a link counts as what it points at.
        if (!std::filesystem::is_regular_file(file, error) || error) {
            return false;
        }
        QFile source(path);
        if (!source.open(QIODevice::ReadOnly) || source.size() <= 0 ||
            source.size() > kMaxPictureFileSize) {
            return false;
        }
        QByteArray bytes;
        if (!qvplatform::ReadWholeFileWithin(source, kMaxPictureFileSize, bytes) ||
            bytes.isEmpty()) {
            return false;
        }
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader decoder(&buffer);
        if (!decoder.canRead()) {
            return false;
        }
        out = std::move(bytes);
        return true;
    }
};

CLocalPictureFileReader& LocalPictureFileReader()
{
    static CLocalPictureFileReader reader;
    return reader;
}

XPictureFileReader*& PictureFileReaderSlot()
{
    static XPictureFileReader* reader = nullptr;
    return reader;
}

// The parts of a path are cut to this length.
constexpr int kMaxPathPartLength = 255;

// ---- Change flags, codes and masks ----

// Bit of the field definitions' type word: a linked field definition was chosen anew.
constexpr uint32_t kLinkedFieldChanged = 0x8000;
// Mode in which moved field definitions make the project choose its linked fields again.
constexpr int32_t kModeRelinkOnMove = 3;

// Field types: the low byte is the type within the category, the high byte the category.
constexpr uint32_t kFieldTypeMask = 0xFFFF;
constexpr uint32_t kFieldTypeLowMask = 0xFF;
constexpr int kFieldCategoryShift = 8;
constexpr uint32_t kFieldTypeText = 1;
constexpr uint32_t kFieldTypeName = 2;
constexpr uint32_t kFieldCategoryDate = 6;

// The drawing kinds whose texts the font replacement handles, and the kind a save may drop.
constexpr int32_t kDrawingKindText = 4;
constexpr int32_t kDrawingKindDeletable = 7;
constexpr int32_t kDrawingKindNote = 8;

// The masks a record's value is read with when formats are shared.
constexpr uint32_t kTextFormatMask = 0x3BE;
constexpr uint32_t kFontMask = 0x41;
constexpr uint32_t kMoneyFormatMask = 0x1FF;
constexpr uint32_t kAmountFormatMask = 0x7F;
// Older files keep word wrap as any non-zero byte and leading zeros as any non-zero count.
constexpr uint8_t kWordWrapOn = 1;
constexpr int16_t kLeadingZeroDefault = -1;

// ---- Unmarking ----

// Sets the bit that a marked save clears on each object it marks.
class CUnmarkData final : public XDataAction {
public:
    void Apply(CDataUnknown& object) override { object.UpdateAttachedBit(false); }
};

// ---- Embedding pictures ----

class CEmbedPictureAction final : public XDataAction, public XRecache {
public:
    void Apply(CDataUnknown& object) override { object.Recache(*this); }

    XPtr<CDataUnknown> Recache(CDataUnknown* record) override
    {
        auto* picture = record && record->GetTypeCode() == kTypePictureUrl
                            ? dynamic_cast<CPictureUrl*>(record)
                            : nullptr;
        if (!picture || picture->GetKind() == ywxpu::IPUPicture::kKindEmbedded) {
            return XPtr<CDataUnknown>(record);
        }
        auto it = m_replacements.find(record);
        if (it != m_replacements.end()) {
            return it->second;
        }
        XPtr<CDataUnknown> answer = Embed(*picture);
        // A picture that cannot be embedded stays linked: nothing is dropped.
        if (!answer) {
            answer = XPtr<CDataUnknown>(record);
        }
        m_replacements.emplace(record, answer);
        return answer;
    }

private:
    static XPtr<CDataUnknown> Embed(CPictureUrl& picture)
    {
        // Only files are embedded; addresses on the network are not fetched for it.
        if (picture.GetKind() != ywxpu::IPUPicture::kKindPath) {
            return {};
        }
        QString path;
        picture.GetDisplayName(path);
        QByteArray bytes;
        if (!GetPictureFileReader().ReadPictureFile(path, bytes) || bytes.isEmpty()) {
            return {};
        }
        const QFileInfo info(path);
        const QString name = info.completeBaseName().left(kMaxPathPartLength);
        const QString extension = info.suffix().left(kMaxPathPartLength);
        const QString pictureName =
            extension.isEmpty() ? name : name + QLatin1Char('.') + extension;
        // The file's extension names the format of the embedded bytes; a picture whose
        // extension names none stays linked.
        uint32_t format = kPictureUnknown;
        GetPictureFormatOfPath(path, format);
        XPtr<CPictureUrl> embedded;
        if (!picture.CreateEmbedded(&embedded, static_cast<int32_t>(format),
                                    static_cast<int32_t>(bytes.size()), bytes.constData(),
                                    pictureName) ||
            !embedded) {
            return {};
        }
        return XPtr<CDataUnknown>(static_cast<CDataCached*>(embedded.Get()));
    }

    // Keys are only compared; the records stay alive in the cache while the walk runs.
    std::map<CDataUnknown*, XPtr<CDataUnknown>> m_replacements;
};

// ---- Fonts for web pages ----

class CFontReplaceAction final : public XDataAction, public XRecache {
public:
    explicit CFontReplaceAction(IFontReplacer& replacer) : m_replacer(replacer) {}

    void Apply(CDataUnknown& object) override
    {
        object.Recache(*this);
        switch (object.GetTypeCode()) {
            case kTypeSubTitle:
                ReplaceText(object);
                if (XPtr<CDataUnknown> item = TitleItemOf(object)) {
                    ReplaceText(*item);
                }
                break;
            case kTypeDrawing: {
                CDrawingStyle style(CDrawingStyle::kMaskDrawingKind);
                if (GetTypedStyle(object, style, kPropDrawingStyle, 0) &&
                    (style.mask & CDrawingStyle::kMaskDrawingKind) &&
                    (style.drawingKind == kDrawingKindText ||
                     style.drawingKind == kDrawingKindDeletable ||
                     style.drawingKind == kDrawingKindNote)) {
                    ReplaceText(object);
                }
                break;
            }
            default:
                break;
        }
    }

    XPtr<CDataUnknown> Recache(CDataUnknown* record) override
    {
        if (!record || record->GetTypeCode() != kTypeLogFont) {
            return XPtr<CDataUnknown>(record);
        }
        XPropAuto<XPropT<CTextStyle>> font(kFontMask);
        XVariant value = XVariant::InitObject(&font);
        if (record->GetName(value)) {
            QString replacement;
            if (m_replacer.ReplaceFaceName(font.FaceName(), replacement)) {
                // The face buffer keeps its terminator: the name is cut to 31 characters.
                font.SetFaceName(replacement);
                record->SetNameFromValue(value);
                if (CDataFactory* factory = record->GetDataFactory()) {
                    if (auto* cached = dynamic_cast<CDataCached*>(record)) {
                        factory->NoteRecordChanged(*cached);
                    }
                }
            }
        }
        value.Clear();
        // The record changes in place, for every object that shares it.
        return XPtr<CDataUnknown>(record);
    }

private:
    // The design item that the chart holding the sub-title's sub-chart keeps for it.
    static XPtr<CDataUnknown> TitleItemOf(CDataUnknown& subTitle)
    {
        CDataUnknown* owner = subTitle.GetOwner();
        XPtr<XChSubChart> subChart = owner ? XPtr<XChSubChart>::Cast(owner) : XPtr<XChSubChart>();
        XPtr<XChart> chart;
        if (!subChart || !subChart->GetChart(&chart) || !chart) {
            return {};
        }
        XPtr<CDataUnknown> item;
        if (!chart->FindSubTitleItem(subTitle.GetId(), &item)) {
            return {};
        }
        return item;
    }

    void ReplaceText(CDataUnknown& object)
    {
        XVariant text;
        if (!object.GetName(text) || text.Kind() != kVarText) {
            return;
        }
        QString replacement;
        if (m_replacer.ReplaceInText(text.Text(), replacement)) {
            object.SetNameFromValue(XVariant::InitString(replacement));
        }
    }

    IFontReplacer& m_replacer;
};

// ---- Sharing format records ----

class CCacheFmtAction final : public XDataAction, public XRecache {
public:
    CCacheFmtAction(CProject& project, int32_t version) : m_project(project), m_version(version) {}

    void Apply(CDataUnknown& object) override { object.Recache(*this); }

    XPtr<CDataUnknown> Recache(CDataUnknown* record) override
    {
        const int32_t type = record ? record->GetTypeCode() : kTypeNone;
        const STypeInfo* info = InfoOf(type);
        auto* cached = info ? dynamic_cast<CDataCached*>(record) : nullptr;
        if (!cached) {
            return XPtr<CDataUnknown>(record);
        }
        auto seen = m_seen.find(record);
        if (seen != m_seen.end()) {
            return seen->second;
        }
        XPtr<XProperty> property;
        if (!CreateProperty(&property, info->kind)) {
            return XPtr<CDataUnknown>(record);
        }
        property->SetMask(info->mask);
        XVariant value = XVariant::InitObject(property.Get());
        const bool read = record->GetName(value);
        value.Clear();
        if (!read) {
            return XPtr<CDataUnknown>(record);
        }
        if (m_version < kFormatVersion7) {
            Normalise(type, *property);
        }
        // Equal values hash alike; within one hash the canonical records keep their order.
        std::vector<CDataCached*>& canonical = m_canonical[type][info->hash(*property)];
        for (CDataCached* candidate : canonical) {
            if (candidate->IsEqualTo(property.Get())) {
                return Remember(record, candidate);
            }
        }
        CDataCached* chosen = cached;
        if (m_version < kFormatVersion7 && type != kTypeLogFont) {
            XPtr<CDataCached> interned;
            static_cast<CDataUnknown&>(m_project).InternValue(property.Get(), type, &interned);
            if (interned) {
                chosen = interned.Get();
            }
        }
        canonical.push_back(chosen);
        m_held.emplace_back(chosen);
        return Remember(record, chosen);
    }

private:
    struct STypeInfo {
        int32_t type;
        int32_t kind;
        uint32_t mask;
        uint64_t (*hash)(XProperty& property);
    };
    static const STypeInfo* InfoOf(int32_t type)
    {
        static const STypeInfo kInfo[] = {
            {kTypeTextFmt, kPropTextStyle, kTextFormatMask, &CTextFmt::HashProperty},
            {kTypeLogFont, kPropTextStyle, kFontMask, &CLogFont::HashProperty},
            {kTypeMoneyFmt, kPropMoneyFormat, kMoneyFormatMask, &CMoneyFmt::HashProperty},
            {kTypeAmountFmt, kPropAmountFormat, kAmountFormatMask, &CAmountFmt::HashProperty},
        };
        for (const STypeInfo& info : kInfo) {
            if (info.type == type) {
                return &info;
            }
        }
        return nullptr;
    }

    static void Normalise(int32_t type, XProperty& property)
    {
        if (type == kTypeTextFmt) {
            if (auto* text = dynamic_cast<XPropT<CTextStyle>*>(&property);
                text && text->wordWrap != 0) {
                text->wordWrap = kWordWrapOn;
            }
        } else if (type == kTypeMoneyFmt) {
            if (auto* money = dynamic_cast<XPropT<CMoneyStyle>*>(&property);
                money && money->leadingZero != 0) {
                money->leadingZero = kLeadingZeroDefault;
            }
        } else if (type == kTypeAmountFmt) {
            if (auto* amount = dynamic_cast<XPropT<CAmountStyle>*>(&property);
                amount && amount->leadingZero != 0) {
                amount->leadingZero = kLeadingZeroDefault;
            }
        }
    }

    XPtr<CDataUnknown> Remember(CDataUnknown* record, CDataCached* answer)
    {
        XPtr<CDataUnknown> held(answer);
        m_seen.emplace(record, held);
        return held;
    }

    CProject& m_project;
    int32_t m_version;
    std::map<int32_t, std::unordered_map<uint64_t, std::vector<CDataCached*>>> m_canonical;
    std::vector<XPtr<CDataCached>> m_held;
    std::map<CDataUnknown*, XPtr<CDataUnknown>> m_seen;
};

// ---- Drawings of kind 7 ----

struct SDrawingCollector {
    CAutoStdListIterator* drawings;
};

void CollectDeletableDrawings(CDataUnknown* chart, void* data)
{
    auto* collector = static_cast<SDrawingCollector*>(data);
    XPtr<XIterator> drawings;
    chart->GetObjects(kTypeDrawing, &drawings);
    XPtr<XObj> next;
    while (drawings && drawings->Next(next)) {
        CDataUnknown* drawing = next ? next->AsDataObject() : nullptr;
        CDrawingStyle style(CDrawingStyle::kMaskDrawingKind);
        if (drawing && GetTypedStyle(*drawing, style, kPropDrawingStyle, 0) &&
            (style.mask & CDrawingStyle::kMaskDrawingKind) &&
            style.drawingKind == kDrawingKindDeletable) {
            collector->drawings->Add(next.Get());
        }
        next.ResetObjectPtr();
    }
}

// ---- Groups ----

}  // namespace

bool GetExpGroupStyleFlag(CDataUnknown& group)
{
    CExpGroupStyle style(CExpGroupStyle::kMaskGroupFlag);
    return GetTypedStyle(group, style, kPropExpGroupStyle, 0) && style.HasGroupFlag();
}

namespace {

// ---- Field order by dependency ----

// The field definitions, by index into the order list, that a field's formula refers to
// directly.
std::vector<size_t> FormulaReferences(CDataUnknown& field,
                                      const std::unordered_map<int32_t, size_t>& indexOfId)
{
    std::vector<size_t> out;
    XChFieldDef* definition = field.AsFieldDef();
    if (!definition || definition->GetKind() != kFieldDefKindFormula) {
        return out;
    }
    CFormula6 formula(CFormula6::kMaskExpression);
    if (!GetTypedStyle(field, formula, kPropFormula6, 0) ||
        (formula.mask & CFormula6::kMaskExpression) == 0 || !formula.expression) {
        return out;
    }
    XPtr<XIterator> references;
    formula.expression->GetReferencedFields(references);
    XPtr<XObj> next;
    while (references && references->Next(next)) {
        XChFieldDef* referenced = next ? next->AsFieldDef() : nullptr;
        auto it = referenced ? indexOfId.find(referenced->GetId()) : indexOfId.end();
        if (it != indexOfId.end() && std::find(out.begin(), out.end(), it->second) == out.end()) {
            out.push_back(it->second);
        }
        next.ResetObjectPtr();
    }
    return out;
}

// Strongly connected components of the graph, numbered; an explicit stack keeps deep chains
// of formulas off the call stack.
std::vector<size_t> Components(const std::vector<std::vector<size_t>>& edges)
{
    constexpr size_t kUnvisited = static_cast<size_t>(-1);
    const size_t n = edges.size();
    std::vector<size_t> index(n, kUnvisited);
    std::vector<size_t> low(n, 0);
    std::vector<size_t> component(n, kUnvisited);
    std::vector<bool> onStack(n, false);
    std::vector<size_t> stack;
    size_t counter = 0;
    size_t components = 0;
    struct SFrame {
        size_t node;
        size_t edge;
    };
    std::vector<SFrame> frames;
    for (size_t start = 0; start < n; ++start) {
        if (index[start] != kUnvisited) {
            continue;
        }
        frames.push_back({start, 0});
        index[start] = low[start] = counter++;
        stack.push_back(start);
        onStack[start] = true;
        while (!frames.empty()) {
            SFrame& frame = frames.back();
            const size_t v = frame.node;
            if (frame.edge < edges[v].size()) {
                const size_t w = edges[v][frame.edge++];
                if (index[w] == kUnvisited) {
                    index[w] = low[w] = counter++;
                    stack.push_back(w);
                    onStack[w] = true;
                    frames.push_back({w, 0});
                } else if (onStack[w]) {
                    low[v] = std::min(low[v], index[w]);
                }
                continue;
            }
            if (low[v] == index[v]) {
                size_t w = 0;
                do {
                    w = stack.back();
                    stack.pop_back();
                    onStack[w] = false;
                    component[w] = components;
                } while (w != v);
                ++components;
            }
            frames.pop_back();
            if (!frames.empty()) {
                const size_t parent = frames.back().node;
                low[parent] = std::min(low[parent], low[v]);
            }
        }
    }
    return component;
}

}  // namespace

XPictureFileReader* SetPictureFileReader(XPictureFileReader* reader)
{
    XPictureFileReader* old = PictureFileReaderSlot();
    PictureFileReaderSlot() = reader;
    return old;
}

XPictureFileReader& GetPictureFileReader()
{
    XPictureFileReader* reader = PictureFileReaderSlot();
    return reader ? *reader : LocalPictureFileReader();
}

void CProject::UnmarkAll()
{
    CUnmarkData action;
    forAllData(action);
}

void CProject::EmbedAllPictures()
{
    CEmbedPictureAction action;
    forAllData(action);
}

void CProject::DeleteDrawingsOfKind7()
{
    static constexpr int32_t kChartsPath[] = {kTypeScenario, kTypeHierarchy, kTypeChart};
    CAutoStdListIterator drawings;
    SDrawingCollector collector{&drawings};
    NotifyPathsWithCallback(kChartsPath, &CollectDeletableDrawings, &collector);
    if (drawings.GetCount() == 0) {
        return;
    }
    XCommand command(kCmdDeleteObjects);
    command.SetTarget(&drawings);
    ExecuteCommand(std::move(command));
}

void CProject::ReplaceToWebFonts(IFontReplacer& replacer)
{
    CFontReplaceAction action(replacer);
    forAllData(action);
}

namespace {

// Whether the object's descendants may hold records to share. Only a chart keeps such records
// (its Recache); a position's branch holds positions, a person's children are its values and
// a record has none, so their contents are not walked: on a large chart they are nearly every
// object, and handing each one's properties to the walk cost more than the sharing itself.
bool MayHoldRecachedRecords(CDataUnknown& object)
{
    const int32_t type = object.GetTypeCode();
    return type != kTypePosition && type != kTypePerson && type != kTypeRecord;
}

}  // namespace

void CProject::CacheAllFmt(int32_t version)
{
    CCacheFmtAction action(*this, version);
    // The contents above are left out of the walk.
    forAllData(action, &MayHoldRecachedRecords);
}

void CProject::SortFieldDefsByDependency()
{
    const std::vector<CDataUnknown*> fields = m_fieldOrder.Items();
    const size_t n = fields.size();
    std::unordered_map<int32_t, size_t> indexOfId;
    indexOfId.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        indexOfId.emplace(fields[i]->GetId(), i);
    }
    std::vector<std::vector<size_t>> references(n);
    bool anyReference = false;
    for (size_t i = 0; i < n; ++i) {
        references[i] = FormulaReferences(*fields[i], indexOfId);
        anyReference = anyReference || !references[i].empty();
    }
    if (!anyReference) {
        return;
    }
    // Formulas that refer to each other in a cycle cannot all stand after what they refer
    // to: a cycle keeps its own order, each member after the one before, and as a whole
    // follows what any of its members refers to outside it.
    const std::vector<size_t> component = Components(references);
    std::vector<std::vector<size_t>> dependants(n);
    std::vector<size_t> pending(n, 0);
    std::unordered_map<size_t, size_t> firstOfComponent;
    std::unordered_map<size_t, size_t> lastOfComponent;
    for (size_t i = 0; i < n; ++i) {
        firstOfComponent.try_emplace(component[i], i);
        auto [it, first] = lastOfComponent.try_emplace(component[i], i);
        if (!first) {
            dependants[it->second].push_back(i);
            ++pending[i];
            it->second = i;
        }
    }
    for (size_t i = 0; i < n; ++i) {
        const size_t head = firstOfComponent[component[i]];
        for (size_t j : references[i]) {
            if (component[j] != component[i]) {
                dependants[j].push_back(head);
                ++pending[head];
            }
        }
    }
    // Walk the order; a field definition that still waits for one it refers to is moved right
    // behind the field definition whose placing frees it.
    std::vector<size_t> order;
    order.reserve(n);
    std::vector<bool> deferred(n, false);
    std::vector<bool> placed(n, false);
    std::vector<bool> moved(n, false);
    std::vector<size_t> work;
    for (size_t i = 0; i < n; ++i) {
        if (placed[i]) {
            continue;
        }
        if (pending[i] != 0) {
            deferred[i] = true;
            continue;
        }
        work.push_back(i);
        while (!work.empty()) {
            const size_t v = work.back();
            work.pop_back();
            placed[v] = true;
            order.push_back(v);
            std::vector<size_t> freed;
            for (size_t d : dependants[v]) {
                if (--pending[d] == 0 && deferred[d]) {
                    freed.push_back(d);
                }
            }
            std::sort(freed.begin(), freed.end(), std::greater<>());
            for (size_t d : freed) {
                moved[d] = true;
                work.push_back(d);
            }
        }
    }
    // Record each move as a structure operation on the list; a linked list keeps the moves
    // cheap on long lists.
    std::list<size_t> current;
    std::vector<std::list<size_t>::iterator> where(n);
    for (size_t i = 0; i < n; ++i) {
        where[i] = current.insert(current.end(), i);
    }
    bool anyMove = false;
    for (size_t k = 0; k < order.size(); ++k) {
        const size_t v = order[k];
        if (!moved[v] || k == 0) {
            continue;
        }
        const size_t behind = order[k - 1];
        auto at = where[v];
        CDataUnknown* previous = at == current.begin() ? nullptr : fields[*std::prev(at)];
        current.erase(at);
        where[v] = current.insert(std::next(where[behind]), v);
        RecordMove(fields[v], kStructureAfter, fields[behind], previous);
        anyMove = true;
    }
    if (!anyMove) {
        return;
    }
    // The list keeps its references while it is refilled in the new order.
    static_cast<void>(m_fieldOrder.TakeAll());
    for (size_t i : current) {
        m_fieldOrder.Append(fields[i]);
    }
    if (m_mode == kModeRelinkOnMove) {
        SelectLinkedFieldDefs();
    }
}

void CProject::RefreshGroupFlags()
{
    std::vector<XPtr<CDataUnknown>> groups(m_groups.Items().begin(), m_groups.Items().end());
    for (const XPtr<CDataUnknown>& group : groups) {
        XPtr<XChExpGroup> typed = XPtr<XChExpGroup>::Cast(group.Root());
        const bool passes = typed && typed->DependsOnUnusableField();
        const bool flag = !passes && GetExpGroupStyleFlag(*group);
        XPtr<XProperty> property;
        auto* style = CreateProperty(&property, kPropExpGroupStyle)
                          ? dynamic_cast<XPropT<CExpGroupStyle>*>(property.Get())
                          : nullptr;
        if (!style) {
            return;
        }
        style->SetMask(CExpGroupStyle::kMaskGroupFlag);
        style->groupFlag = flag ? 1 : 0;
        group->SetStyle(*property);
    }
}

void CProject::SelectLinkedFieldDefs()
{
    auto choose = [this](int32_t role, auto stops) -> CDataUnknown* {
        CDataUnknown* firstOfRole = nullptr;
        CDataUnknown* provisional = nullptr;
        for (CDataUnknown* field : m_fieldOrder.Items()) {
            XChFieldDef* definition = field->AsFieldDef();
            if (!definition || definition->GetKind() != role) {
                continue;
            }
            if (!firstOfRole) {
                firstOfRole = field;
            }
            const uint32_t type = definition->GetTypeWord() & kFieldTypeMask;
            if (stops(type)) {
                return field;
            }
            if (!provisional && (type & kFieldTypeLowMask) == kFieldTypeText) {
                provisional = field;
            }
        }
        return provisional ? provisional : firstOfRole;
    };
    auto update = [this](XPtr<CDataUnknown>& linked, CDataUnknown* chosen) {
        XPtr<CDataUnknown> remembered = std::move(linked);
        linked = XPtr<CDataUnknown>(chosen);
        if (remembered.Get() != chosen && !IsRecordingSuspended()) {
            m_updates->SetTypeWord(kTypeFieldDef,
                                   m_updates->GetTypeWord(kTypeFieldDef) | kLinkedFieldChanged);
        }
    };
    update(m_linkedFieldDefs[kLinkedFirst - kLinkedFirst],
           choose(kFieldDefKindPerson,
                  [](uint32_t type) { return (type & kFieldTypeLowMask) == kFieldTypeName; }));
    update(m_linkedFieldDefs[kLinkedSecond - kLinkedFirst],
           choose(kFieldDefKindPersonOther, [](uint32_t type) {
               return ((type >> kFieldCategoryShift) & kFieldTypeLowMask) == kFieldCategoryDate;
           }));
}

}  // namespace ywx
