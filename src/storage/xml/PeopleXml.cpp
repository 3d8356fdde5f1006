#include <QString>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "definitions/XChFieldDef.h"
#include "entities/XChFieldVal.h"
#include "entities/XChScenario.h"
#include "storage/FileResult.h"
#include "storage/xml/CPrs.h"
#include "storage/xml/CTxt.h"
#include "storage/xml/CUrl.h"
#include "storage/xml/ChartContent.h"
#include "storage/xml/ChartXmlParse.h"
#include "storage/xml/ContentSupport.h"
#include "storage/xml/InfoAccess.h"
#include "storage/xml/XmlValues.h"
#include "styles/CFieldValStyle.h"
#include "styles/EXProperty.h"
#include "styles/XPropT.h"

namespace QVML {

namespace {

using Node = CXmlReadContext::Node;

// Data types of a field definition as the values are read.
enum EValueType : int32_t {
    kValuePersonName = 2,
    kValueMoney = 3,
    kValueNumber = 4,
    kValuePicture = 5,
};

// The names the people section asks for, found once for the whole section.
struct SPeopleNames {
    explicit SPeopleNames(const CXmlTree& tree)
        : fieldValues(tree.FindName(kChartNamespace, "fieldValues")),
          textValue(tree.FindName(kChartNamespace, "fieldTextValue")),
          photoValue(tree.FindName(kChartNamespace, "fieldPhotoValue")),
          fieldDefRef(tree.FindName("", "fieldDefRef")),
          valueInfoRef(tree.FindName("", "valueInfoRef"))
    {
    }
    CXmlTree::NameId fieldValues;
    CXmlTree::NameId textValue;
    CXmlTree::NameId photoValue;
    CXmlTree::NameId fieldDefRef;
    CXmlTree::NameId valueInfoRef;
};

// Tables keyed by a document's bytes, looked up without making a string of them.
struct SBytesHash {
    using is_transparent = void;
    size_t operator()(std::string_view bytes) const { return std::hash<std::string_view>{}(bytes); }
};
template <class T>
using BytesMap = std::unordered_map<std::string, T, SBytesHash, std::equal_to<>>;

// What the references of a value element name, found once for each distinct reference of the
// section: the people name the same few fields and text infos over and over, and neither the
// definitions nor the infos change while the people are read.
class CValueRefs {
public:
    struct SField {
        ywx::XChFieldDef* def = nullptr;
        int32_t id = 0;
        int32_t kind = 0;
        int32_t baseType = 0;
        bool link = false;
    };
    struct SStyle {
        uint32_t number = 0;
        int codePage = 0;
    };

    // The field the reference names, for the value at the place (counted from 0) among its
    // person's values.
    const SField& Field(const CXmlReadContext& context, std::string_view ref, size_t place)
    {
        return AtPlace(m_fieldsAt, place, ref, m_fields,
                       [&]() -> const SField& { return MakeField(context, ref); });
    }

    const SStyle& Style(CXmlReadContext& context, std::string_view ref, size_t place)
    {
        return AtPlace(m_stylesAt, place, ref, m_styles,
                       [&]() -> const SStyle& { return MakeStyle(context, ref); });
    }

private:
    // A document naming ever new references is answered without keeping them all.
    static constexpr size_t kMostKept = 4096;
    // Persons mostly list their values in one order: the reference at a place is most often the
    // one the person before had there, which is compared without hashing. Places beyond these
    // are looked up only.
    static constexpr size_t kMostPlaces = 64;

    template <class T>
    struct SAtPlace {
        // A key of the table, which stays where it is while the table lives.
        std::string_view ref;
        const T* value = nullptr;
    };

    // The table's answer for the reference, made by make when the table has none.
    template <class T, class Make>
    static const T& AtPlace(std::vector<SAtPlace<T>>& places, size_t place, std::string_view ref,
                            const BytesMap<T>& map, Make&& make)
    {
        if (place < places.size() && places[place].value && places[place].ref == ref) {
            return *places[place].value;
        }
        const auto found = map.find(ref);
        if (found == map.end()) {
            return make();
        }
        if (place < kMostPlaces) {
            if (place >= places.size()) {
                places.resize(place + 1);
            }
            // Under the table's own key.
            places[place] = {found->first, &found->second};
        }
        return found->second;
    }

    const SField& MakeField(const CXmlReadContext& context, std::string_view ref)
    {
        SField field;
        field.def = FieldDefOfUtf8(context, ref);
        if (field.def) {
            field.id = field.def->GetId();
            field.kind = field.def->GetKind();
            field.baseType = field.def->GetBaseType();
            field.link = field.def->IsLinkField();
        }
        return Keep(m_fields, ref, field, m_lastField);
    }

    const SStyle& MakeStyle(CXmlReadContext& context, std::string_view ref)
    {
        SStyle style;
        style.number = context.RefNumber(ref);
        const auto* textInfo = LookupInfoUtf8<QV4::CTxt>(context.Table(kTableTexts), ref, false);
        style.codePage = textInfo ? textInfo->CodePage() : 0;
        return Keep(m_styles, ref, style, m_lastStyle);
    }

    template <class T>
    static const T& Keep(BytesMap<T>& map, std::string_view ref, const T& value, T& spare)
    {
        if (map.size() >= kMostKept) {
            spare = value;
            return spare;
        }
        return map.emplace(std::string(ref), value).first->second;
    }

    BytesMap<SField> m_fields;
    BytesMap<SStyle> m_styles;
    SField m_lastField;
    SStyle m_lastStyle;
    std::vector<SAtPlace<SField>> m_fieldsAt;
    std::vector<SAtPlace<SStyle>> m_stylesAt;
};

// Texts that many persons share, such as titles, departments and places, are kept once: the
// equal texts of a field share one string for as long as the chart is open. A text read as it
// stands is found by the document's bytes, so a repeated one is neither decoded nor hashed as a
// string again; nor is one kept as Ascii85, found by its coded bytes. A field whose texts are
// nearly all distinct (names, numbers, addresses) is no longer looked at once its first texts show
// it, and none keeps more than a bounded table.
class CValueTexts {
public:
    // The text of a value element of the field, as context.ReadText gives it.
    QString Read(CXmlReadContext& context, int32_t fieldId, Node node, int codePage)
    {
        SField* field = Field(fieldId);
        if (!field) {
            return context.ReadText(node, codePage);
        }
        std::string scratch;
        std::string_view bytes;
        if (!context.UnfilteredTextBytes(node, scratch, bytes)) {
            return Filtered(context, *field, node, codePage);
        }
        if (bytes.empty()) {
            return context.ReadText(node, codePage);
        }
        ++field->seen;
        if (const auto found = field->unfiltered.find(bytes); found != field->unfiltered.end()) {
            ++field->repeated;
            return found->second;
        }
        QString text = context.ReadText(node, codePage);
        field->unfiltered.emplace(std::string(bytes), text);
        Judge(*field);
        return text;
    }

private:
    // A field is tried on its first texts, and kept on while at least one in four repeats one
    // before it.
    static constexpr size_t kTrial = 256;
    static constexpr size_t kFewestRepeats = 4;
    static constexpr size_t kMostKept = 65536;
    static constexpr int32_t kMostFields = 1024;

    struct SField {
        // Texts read as they stand, by their bytes; and filtered ones, by their text.
        BytesMap<QString> unfiltered;
        std::unordered_set<QString> decoded;
        // Ascii85 texts by their code page and bytes (see CodedKey): a repeated one is not
        // decoded again.
        BytesMap<QString> coded;
        size_t seen = 0;
        size_t repeated = 0;
        bool off = false;
    };

    // The field's table while it is kept on; null for a field that is not looked at.
    SField* Field(int32_t fieldId)
    {
        // Field ids are numbered from small values; a text of any other is read as it is.
        if (fieldId < 0 || fieldId >= kMostFields) {
            return nullptr;
        }
        if (static_cast<size_t>(fieldId) >= m_fields.size()) {
            m_fields.resize(static_cast<size_t>(fieldId) + 1);
        }
        SField& field = m_fields[static_cast<size_t>(fieldId)];
        return field.off ? nullptr : &field;
    }

    // A filtered text: as Share makes it of context.ReadText, found by its bytes where it is
    // kept as Ascii85. The values of one field come in several code pages, one per script.
    QString Filtered(CXmlReadContext& context, SField& field, Node node, int codePage)
    {
        std::string scratch;
        std::string_view bytes;
        if (!context.A85TextBytes(node, scratch, bytes) || bytes.empty()) {
            return Share(field, context.ReadText(node, codePage));
        }
        const std::string& key = CodedKey(codePage, bytes);
        if (const auto found = field.coded.find(key); found != field.coded.end()) {
            // What Share answers for a text it holds.
            ++field.seen;
            ++field.repeated;
            return found->second;
        }
        context.CheckCancel();
        QString text = Share(field, DecodeA85Utf8(bytes, codePage));
        if (!field.off && !text.isEmpty() && field.coded.size() < kMostKept) {
            field.coded.emplace(key, text);
        }
        return text;
    }

    // The code page's number in its bytes, then the text's bytes.
    const std::string& CodedKey(int codePage, std::string_view bytes)
    {
        m_key.assign(reinterpret_cast<const char*>(&codePage), sizeof codePage);
        m_key.append(bytes);
        return m_key;
    }

    QString Share(SField& field, QString text)
    {
        if (text.isEmpty()) {
            return text;
        }
        ++field.seen;
        const auto [found, added] = field.decoded.insert(text);
        if (!added) {
            ++field.repeated;
            return *found;
        }
        Judge(field);
        return text;
    }

    // After a text that was new to the field: whether the field stays on.
    static void Judge(SField& field)
    {
        if (field.unfiltered.size() + field.decoded.size() > kMostKept ||
            (field.seen >= kTrial && field.repeated * kFewestRepeats < field.seen)) {
            field.off = true;
            field.unfiltered = {};
            field.decoded = {};
            field.coded = {};
        }
    }

    std::vector<SField> m_fields;
    std::string m_key;
};

// One field value element of the person in progress.
void ReadFieldValue(CXmlReadContext& context, const SPeopleNames& names, CValueRefs& refs,
                    CValueTexts& texts, QV4::CPrs& record, Node node, size_t place)
{
    const CXmlTree& tree = context.Tree();
    context.CheckCancel();
    const CValueRefs::SField& field =
        refs.Field(context, tree.AttributeBytes(node, names.fieldDefRef), place);
    if (!field.def) {
        return;
    }
    const int32_t fieldId = field.id;
    const CValueRefs::SStyle& style =
        refs.Style(context, tree.AttributeBytes(node, names.valueInfoRef), place);
    record.valueStyles.Set(fieldId, style.number);
    const int codePage = style.codePage;

    // Values the box holds wait for the hierarchy, which gives them to the person's boxes.
    if (field.kind != ywx::kFieldDefKindPerson) {
        record.pendingValues.Set(fieldId, texts.Read(context, fieldId, node, 0));
        return;
    }
    ywx::XPtr<ywx::XChFieldVal> value;
    if (!record.person || !record.person->FindFieldValue(fieldId, value) || !value) {
        return;
    }
    ywx::XObj* target = value.Root();
    switch (field.baseType & 0xFF) {
        case kValuePersonName:
            PostHeldValue(context, target,
                          ywx::XVariant::InitString(texts.Read(context, fieldId, node, codePage)));
            return;
        case kValueMoney: {
            double amount = 0;
            context.ReadNumber(node, "@amount", amount);
            PostHeldValue(context, target, ywx::XVariant::InitAmount(MoneyToCurrency(amount)));
            return;
        }
        case kValueNumber: {
            double amount = 0;
            context.ReadNumber(node, "@amount", amount);
            PostHeldValue(context, target, ywx::XVariant::InitTypedDouble(amount, ywx::kVarNumber));
            return;
        }
        case kValuePicture: {
            QString fileRef;
            context.ReadAttr(node, "@fileInfoRef", fileRef);
            ywx::XPtr<ywx::XObj> picture;
            QV4::CUrl::GetPicture(LookupInfo<QV4::CUrl>(context.Table(kTableFiles), fileRef, false),
                                  picture, context);
            PostHeldValue(context, target, ywx::XVariant::InitObject(picture.Get()));
            return;
        }
        default:
            break;
    }
    const QString whole = texts.Read(context, fieldId, node, codePage);
    if (!field.link) {
        PostHeldValue(context, target, ywx::XVariant::InitString(whole));
        return;
    }
    const SLinkText link = SplitLinkText(whole);
    if (!link.address.isEmpty()) {
        ywx::XPropAuto<ywx::CPropT<ywx::CFieldValStyle, ywx::kPropFieldValStyle>> style(0);
        style.mask = ywx::CFieldValStyle::kMaskValue;
        style.value = ywx::XVariant::InitString(link.address);
        PostStyle(context, target, &style);
    }
    PostHeldValue(context, target, ywx::XVariant::InitString(link.shown));
}

}  // namespace

int32_t ReadPeople(CXmlReadContext& context)
{
    const CXmlTree& tree = context.Tree();
    const SPeopleNames names(tree);
    const ywx::XPtr<ywx::XChScenario> scenario = ReadScenario(context);
    CInfoHolder& persons = context.Table(kTablePersons);
    // The persons are read as the parse brings them in, and the table grows as they come:
    // counting them first would wait for the parse of the whole section, the largest of a
    // large chart, before the first person is read.
    constexpr std::string_view kPersonPath = "/qvml:chart/qvml:people/qvml:person";
    CValueRefs refs;
    CValueTexts texts;
    context.ForEachNode(CXmlReadContext::kNoNode, kPersonPath, [&](Node node) {
        const std::string_view id = context.ReadIdBytes(node, persons);
        if (id.empty()) {
            return;
        }
        ywx::XPtr<QV4::CPrs> record(new QV4::CPrs(node));
        CRefusalWatch watch(context);
        if (!scenario || scenario->CreatePerson(record->person) == -1 || !record->person) {
            watch.LeftOut(node, QStringLiteral("A person"));
            return;
        }
        // Both value elements are one selection, in document order.
        auto forEachValue = [&](auto&& visit) {
            for (Node values = tree.FirstChildNamed(node, names.fieldValues);
                 values != CXmlReadContext::kNoNode;
                 values = tree.NextSiblingNamed(values, names.fieldValues)) {
                for (Node child = tree.FirstChild(values); child != CXmlReadContext::kNoNode;
                     child = tree.NextSibling(child)) {
                    if (tree.IsElement(child) && (tree.NameOf(child) == names.textValue ||
                                                  tree.NameOf(child) == names.photoValue)) {
                        visit(child);
                    }
                }
            }
        };
        // Counted first: a person's value styles then take one allocation. The values the box
        // holds are few or none, and grow as they come.
        size_t values = 0;
        forEachValue([&values](Node) { ++values; });
        record->valueStyles.Reserve(values);
        size_t place = 0;
        forEachValue([&](Node child) {
            CRefusalWatch valueWatch(context);
            ReadFieldValue(context, names, refs, texts, *record, child, place++);
            valueWatch.LeftOut(child, QStringLiteral("A value of a person"));
        });
        record->pendingValues.Finish();
        record->valueStyles.Finish();
        persons.InsertUtf8(id, record.Get());
    });
    // Every person took its values over; later sections find people by id only.
    context.ReleaseContent("/qvml:chart/qvml:people");
    return ywx::kFileOk;
}

}  // namespace QVML
