/*
 * Turns the field definitions of a chart document into field definitions of the project.
 * ReadFieldDefs first enters an info for each element in the field definition table, then puts the
 * infos in creation order and has each one create its definition and post its name, type and
 * styles. The one that reports itself as the name field is then moved to the front. Formulas come
 * last, from the bytes each info kept while it was read, because a formula can use a field that is
 * defined further on.
 */
#include <QString>
#include <functional>
#include <map>
#include <queue>
#include <set>
#include <vector>

#include "core/CProject.h"
#include "storage/FileResult.h"
#include "storage/xml/CAmt.h"
#include "storage/xml/CAscii85.h"
#include "storage/xml/CFld.h"
#include "storage/xml/CPht.h"
#include "storage/xml/CTxt.h"
#include "storage/xml/ChartContent.h"
#include "storage/xml/ContentSupport.h"
#include "storage/xml/FieldTypeWords.h"
#include "storage/xml/InfoAccess.h"
#include "storage/xml/XmlValues.h"
#include "storage/xml/infos/CFormulaBytes.h"
#include "styles/CFormulaStyle.h"
#include "styles/CNameStyle.h"
#include "styles/FieldTypeWord.h"

namespace QV4 {

namespace {

using ywx::CFieldDefStyle;

// The packed formula that an amount info carries, as its "formula" child keeps it.
QByteArray ReadFormula(QVML::CXmlReadContext& context, const CAmt& amount)
{
    // Empty bytes stand for "no formula" on each path out of here, and ApplyFormulas passes over a
    // field whose bytes are empty.
    if (!amount.HasElement()) {
        return {};
    }
    const auto node = context.FirstNode(amount.GetNode(), "qvml:formula");
    if (node == QVML::CXmlReadContext::kNoNode) {
        return {};
    }
    QString text = context.ReadText(node, 0);
    // Writers break "]]" apart so that it cannot end character data.
    text.replace(QStringLiteral("] ] "), QStringLiteral("]]"));
    if (text.isEmpty()) {
        return {};
    }
    // Ascii85 is made of ASCII characters only, so a byte a character loses nothing. The array is
    // a named local because the view given to the decoder points into it.
    const QByteArray ascii = text.toLatin1();
    return CAscii85::Decode(std::string_view(ascii.constData(), static_cast<size_t>(ascii.size())));
}

}  // namespace

void CFld::ReadInfo(QVML::CXmlReadContext& context)
{
    // Passing true means that a definition read this way is never picked as the name field, so the
    // result can be dropped.
    Read(context, true);
}

// True only when this definition becomes the chart's name field; false covers an ordinary field as
// well as one that was left out. On the early returns fieldDef stays unset, which is how
// ApplyFormulas knows to skip the info.
bool CFld::Read(QVML::CXmlReadContext& context, bool nameFieldTaken)
{
    ywx::CProject* project = context.Project();
    if (!project) {
        return false;
    }
    const Node node = GetNode();
    int32_t uid = -1;
    if (HasElement()) {
        context.ReadInt(node, "@uid", uid);
    }
    const QString name =
        context.ReadText(node, QVML::CodePageOfXmlCharset(context.DefaultCharset()));
    ywx::XPtr<ywx::XChFieldDef> created;
    // Must stand before the creation, whose refusal it is there to notice.
    QVML::CRefusalWatch watch(context);
    const int32_t id = project->CreateFieldDef(&created, uid);
    // A second definition with an id already taken is refused; the first one keeps the id.
    if (watch.LeftOut(node, QStringLiteral("The field definition \"%1\"").arg(name))) {
        return false;
    }
    // Without the id the document gives, nothing in the document can name this definition.
    if (id != uid || !created) {
        return false;
    }
    fieldDef = created;

    if (name.isEmpty()) {
        context.AddMessage(QVML::kShownMessage, QVML::NamelessFieldMessage(), node);
    }
    // The whole name has to match: "Title" and "TITLE" do, "Job title" does not.
    const bool titleName = name.compare(QStringLiteral("title"), Qt::CaseInsensitive) == 0;
    QVML::PostCommand(context, ywx::XCommand::InitKind5WithText(name, created.Get()));

    QString word;
    context.ReadAttr(node, "@type", word);
    QString valueRef;
    context.ReadAttr(node, "@valueInfoRef", valueRef);
    // The word alone cannot tell money from a plain number, so this asks for the number type and
    // the amount info below may change it to money.
    QVML::SFieldTypeWord typeWord = QVML::FieldTypeOfWord(word, false);

    ywx::XProperty* valueStyle = nullptr;
    CTxt* text = nullptr;
    // The type decides which table the reference is looked up in: amounts, photos or, for all
    // other types, texts.
    if (typeWord.typeCode == static_cast<int32_t>(ywx::kTypeWordNumber)) {
        CAmt* amount = QVML::LookupInfo<CAmt>(context.Table(QVML::kTableAmounts), valueRef, true);
        if (amount && amount->money) {
            typeWord.typeCode = static_cast<int32_t>(ywx::kTypeWordMoney);
            valueStyle = amount->moneyStyle.Get();
        } else if (amount) {
            valueStyle = amount->amountStyle.Get();
        }
        if (amount) {
            // Only kept here; it is decoded once all the definitions have been made.
            formula = ReadFormula(context, *amount);
        }
    } else if (typeWord.typeCode == static_cast<int32_t>(ywx::kTypeWordPicture)) {
        valueStyle = QVML::LookupInfo<CPht>(context.Table(QVML::kTablePhotos), valueRef, true);
    } else {
        text = QVML::LookupInfo<CTxt>(context.Table(QVML::kTableTexts), valueRef, true);
        valueStyle = text;
    }

    bool nameField = false;
    // The first person-name field wins, even when it is called "title". Later ones keep the
    // person-name type but do not lead, unless their name is "title", which makes them title
    // fields. A "zip" field named "Title" becomes a title field as well.
    if (typeWord.typeCode == static_cast<int32_t>(ywx::kTypeWordPersonName) && !nameFieldTaken) {
        nameField = true;
    } else if (titleName) {
        typeWord.typeCode = static_cast<int32_t>(ywx::kTypeWordTitle);
    }

    type = typeWord.typeCode;
    fieldClass = CFieldDefStyle::kFieldClassStored;
    flags = typeWord.link ? uint32_t{CFieldDefStyle::kFlagLink} : 0u;
    // The link bit is in the mask even when the flag is off, so that the style also states that a
    // field is no link. This info is itself the style posted next, so its type must be final by
    // now.
    mask =
        CFieldDefStyle::kMaskType | CFieldDefStyle::kMaskFieldClass | CFieldDefStyle::kMaskFlagLink;
    QVML::PostStyle(context, created.Get(), this);

    if (text) {
        QVML::PostShadow<ywx::kPropTextShadow>(context, created.Get(), text->shadow.Get());
        // Tests the final type, so a person-name field that was turned into a title gets no name
        // format.
        if (typeWord.typeCode == static_cast<int32_t>(ywx::kTypeWordPersonName)) {
            ywx::XPtr<ywx::CPropT<ywx::CNameStyle, ywx::kPropNameFormat>> nameStyle(
                new ywx::CPropT<ywx::CNameStyle, ywx::kPropNameFormat>);
            nameStyle->nameFormat = text->nameFormat;
            nameStyle->mask = ywx::CNameStyle::kMaskNameFormat;
            QVML::PostStyle(context, created.Get(), nameStyle.Get());
        }
    }
    // May be null when no info was found; PostStyle then does nothing.
    QVML::PostStyle(context, created.Get(), valueStyle);
    return nameField;
}

}  // namespace QV4

namespace QVML {

namespace {

constexpr char kFieldDefsPath[] = "/qvml:chart/qvml:fieldDefs/qvml:fieldDef";

using FormulaProp = ywx::CPropT<ywx::CFormulaStyle, ywx::kPropFormulaStyle>;

// Holds counted references to both, so the definition and its style stay alive until the formula's
// turn comes.
struct SPendingFormula {
    ywx::XPtr<ywx::XChFieldDef> fieldDef;
    ywx::XPtr<FormulaProp> formula;
};

int32_t OperandId(const ywx::CFormulaStyle& formula)
{
    // An operand that is missing or is not a field gives -1, which ApplyFormulas takes as nothing
    // to wait for.
    auto* field = dynamic_cast<ywx::XChFieldDef*>(formula.operand.Get());
    return field ? field->GetId() : -1;
}

// Applies the formulas once every field definition exists, each after the pending formula of
// the field it uses: always the smallest id among those whose field is no longer pending, as
// passes over the pending ones would. Formulas that wait for each other in a ring are never
// applied.
void ApplyFormulas(CXmlReadContext& context, const std::vector<QV4::CFld*>& infos)
{
    ywx::CProject* project = context.Project();
    std::map<int32_t, SPendingFormula> pending;
    for (QV4::CFld* info : infos) {
        if (info->fieldDef && !info->formula.isEmpty()) {
            SPendingFormula entry{info->fieldDef, ywx::XPtr<FormulaProp>(new FormulaProp)};
            QV4::CFormulaBytes(info->formula).ReadFormulaStyle(*project, *entry.formula);
            pending.emplace(info->fieldDef->GetId(), std::move(entry));
        }
    }
    std::map<int32_t, std::vector<int32_t>> dependants;
    std::priority_queue<int32_t, std::vector<int32_t>, std::greater<>> ready;
    for (const auto& [id, entry] : pending) {
        const int32_t operand = OperandId(*entry.formula);
        // An operand without a pending formula is no reason to wait. A field that uses itself is a
        // ring of one: it waits for its own id and never becomes ready.
        if (operand >= 0 && pending.count(operand) != 0) {
            dependants[operand].push_back(id);
        } else {
            ready.push(id);
        }
    }
    // Say 3 uses 7, 7 uses 5, and 5 uses a field without a formula. Only 5 starts ready; it
    // releases 7, which releases 3, so the order is 5, 7, 3. Each formula waits for one operand at
    // most, so no id is queued twice.
    while (!ready.empty()) {
        const int32_t id = ready.top();
        ready.pop();
        const SPendingFormula& entry = pending.at(id);
        // A formula without an operation is not posted, but it still releases the fields that wait
        // for it.
        if (entry.formula->operation != ywx::CFormulaStyle::kNoOperation) {
            PostStyle(context, entry.fieldDef.Get(), entry.formula.Get());
        }
        if (const auto waiting = dependants.find(id); waiting != dependants.end()) {
            for (const int32_t next : waiting->second) {
                ready.push(next);
            }
            dependants.erase(waiting);
        }
    }
}

}  // namespace

int32_t ReadFieldDefs(CXmlReadContext& context)
{
    if (!context.Project()) {
        return ywx::kFileNoReaderOrWriter;
    }
    CInfoHolder& holder = context.Table(kTableFieldDefs);
    context.ForEachNode(CXmlReadContext::kNoNode, kFieldDefsPath, [&](CXmlReadContext::Node node) {
        const QString id = context.ReadId(node, holder);
        // The passes below walk the table, so an element without an id here gets no definition at
        // all.
        if (!id.isEmpty()) {
            holder.Insert(id, new QV4::CFld(node));
        }
    });
    holder.SetDefault(nullptr);
    // Elements without a usable "@uid" get a fresh id, which could be the one a later element
    // asks for: they are read after all the others, so that no field of the chart loses its id.
    std::vector<QV4::CFld*> infos;
    std::vector<QV4::CFld*> unnumbered;
    std::set<int32_t> claimed;
    infos.reserve(holder.Size());
    holder.ForEach([&](const QString&, QV4::CXml* info) {
        auto* field = dynamic_cast<QV4::CFld*>(info);
        if (!field) {
            return;
        }
        int32_t uid = -1;
        context.ReadInt(field->GetNode(), "@uid", uid);
        // Only the first info with a given uid goes ahead; a repeated one joins those without a
        // uid. Met in the order 4, none, 4, 2, the infos are read as 4, 2, none, 4.
        if (uid >= 0 && claimed.insert(uid).second) {
            infos.push_back(field);
        } else {
            unnumbered.push_back(field);
        }
    });
    infos.insert(infos.end(), unnumbered.begin(), unnumbered.end());
    QV4::CFld* nameField = nullptr;
    for (QV4::CFld* info : infos) {
        // Once a name field is found, the later infos are told so, which keeps it to one. Its
        // fieldDef is set, as Read returns true only after storing it.
        if (info->Read(context, nameField != nullptr)) {
            nameField = info;
        }
    }
    // The name field leads the project's field definitions.
    if (nameField) {
        ywx::XCommand toFront(ywx::kCmdMoveBeforeFront);
        toFront.SetTarget(nameField->fieldDef.Get());
        PostCommand(context, toFront);
    }
    ApplyFormulas(context, infos);
    return ywx::kFileOk;
}

}  // namespace QVML
