/*
 * Decides box by box what a find or replace run hits and appends selectors for the hits. A pass
 * calls BeginCollecting, then CollectSelectors per box, then EndCollecting; outside such a bracket
 * CollectSelectors takes a fresh snapshot of the settings. The text search goes from a box's
 * layout to the fields it shows, turns their values into text and compares it, while the advanced
 * page can evaluate an expression on the box instead. Derived processors steer the shared search
 * by overriding where its text, field, area and blank flag come from. BuildHandler watches the
 * settings to tell whether an earlier result is outdated.
 */
#include "find/FindProcessors.h"

#include <QPointer>
#include <algorithm>
#include <cmath>

#include "boxes/CL6Root.h"
#include "core/CDataFactory.h"
#include "core/XChProject.h"
#include "core/XVariant.h"
#include "entities/CFieldVal.h"
#include "entities/XChField.h"
#include "expressions/CPosCountContext.h"
#include "find/AdvFindExpression.h"
#include "find/FindAdvancedFindDlg.h"
#include "find/FindFieldValues.h"
#include "find/FindFindDlg.h"
#include "find/FindInfo.h"
#include "find/FindReplaceDlg.h"
#include "find/IFindSettingsContainer.h"
#include "find/Selectors.h"
#include "model/PositionCodes.h"
#include "model/XChPosition.h"
#include "panels/common/ModelAccess.h"
#include "styles/CAmountStyle.h"
#include "styles/CL6PosStyle.h"
#include "styles/CMoneyStyle.h"
#include "styles/ILSItem.h"
#include "view/AmountText.h"
#include "view/FieldValueCompare.h"

namespace nsFind {

using namespace ywx;

namespace {

// The item kind of a field in a content layout.
constexpr int32_t kLayoutItemField = 0;
// Amounts beyond this magnitude are shown as no number, and searched as an empty text.
constexpr double kLargestShownAmount = 1e15;

// Characters that end a word on either side: punctuation, blanks, quotes, the equals sign and
// every bracket, so that "(Smith)" is the whole word Smith.
bool IsWordBoundary(QChar c)
{
    static const QString kBoundaries = QStringLiteral(":;,.!? \t\r\n\"'\\=()[]<>{}");
    return kBoundaries.contains(c);
}

// Serves the size check in GetValueText. Kinds that hold no number count as 0 and so pass the
// limit; the formatter still receives the original value, not this one.
double NumberOf(const XVariant& value)
{
    switch (value.Kind()) {
        case kVarNumber:
        case kVarDate:
            return value.GetDouble();
        case kVarInt:
            return value.GetInt();
        default:
            return 0;
    }
}

}  // namespace

// ---- CFProcBase ----

namespace {

// A page made for the find window: the window owns it once it has a parent, so the pointer
// deletes only a page that never got one; the set-up of its controls runs at once.
template <class Page>
std::shared_ptr<QDialog> MakeFindPage(IFindProcessor* processor, QWidget* parent)
{
    // The raw pointer is held by no smart pointer until the return. The guard turns null when a
    // parent deletes the page first, so the deleter then does nothing instead of deleting it a
    // second time.
    auto* page = new Page(processor, parent);
    page->EnsureInitialized();
    QPointer<QDialog> guard(page);
    return std::shared_ptr<QDialog>(page, [guard](QDialog*) {
        if (!guard.isNull() && guard->parent() == nullptr) {
            delete guard.data();
        }
    });
}

}  // namespace

std::shared_ptr<QDialog> CFProcFind::CreatePage(QWidget* parent)
{
    return MakeFindPage<CFindFindDlg>(this, parent);
}

std::shared_ptr<QDialog> CFProcReplace::CreatePage(QWidget* parent)
{
    return MakeFindPage<CFindReplaceDlg>(this, parent);
}

std::shared_ptr<QDialog> CFProcAdvFind::CreatePage(QWidget* parent)
{
    return MakeFindPage<CFindAdvancedFindDlg>(this, parent);
}

// Null without a container, as are Replace and Current; callers test the result and fall back to a
// default such as "entire chart" or "no match case".
std::shared_ptr<CommonSettings> CFProcBase::Common() const
{
    return m_container != nullptr ? m_container->GetCommonSettings() : nullptr;
}

std::shared_ptr<ReplaceSettings> CFProcBase::Replace() const
{
    return m_container != nullptr ? m_container->GetReplaceSettings() : nullptr;
}

std::shared_ptr<FindInfoSettings> CFProcBase::Current() const
{
    const std::shared_ptr<CommonSettings> common = Common();
    return common ? common->CurrentSettings.Get() : nullptr;
}

// The processor is set before Prepare, because the state prepares its list for the processor it
// holds at that moment.
void CFProcBase::AttachFindState(IFindInfo* findState, bool force)
{
    if (findState == nullptr) {
        return;
    }
    findState->SetProcessor(this);
    findState->Prepare(force);
}

// Returns false just for a null value; a blank field gives true with an empty text, which is what
// the blank search looks for. Text and dates are settled in the first half, while numbers and
// money discard that result and are formatted again from the stored value.
bool CFProcBase::GetValueText(XChField* value, QString& text)
{
    if (value == nullptr) {
        return false;
    }
    if (!GetLinkedValueText(value, text, true)) {
        // A value that is no text (a date) is searched as the field shows it.
        XVariant shown;
        text.clear();
        // Empty values and the two object kinds have no searchable form, so the text stays empty
        // for them.
        if (GetLinkedValue(value, shown, true) && shown.Kind() != kVarEmpty &&
            shown.Kind() != kVarObject && shown.Kind() != kVarObjectWord) {
            text = FieldDisplayText(value, shown);
        }
    }
    const int32_t baseType = value->GetBaseType();
    if (baseType != kBaseTypeNumber && baseType != kBaseTypeMoney) {
        return true;
    }
    XVariant number;
    ReadFieldValue(value, number);
    XPtr<XChFieldDef> definition;
    value->GetFieldDef(definition);
    text.clear();
    if (baseType == kBaseTypeNumber) {
        // The sign does not matter: 2e15 and -2e15 both leave the text empty, while 1e15 itself is
        // still formatted.
        if (std::fabs(NumberOf(number)) > kLargestShownAmount) {
            return true;
        }
        CAmountStyle style(CAmountStyle::kAllFieldsMask);
        if (!definition || !definition->GetAmountStyle(style)) {
            // With no definition, or none that supplies a style, the mask goes from "all fields"
            // to 0, so the formatter is not told that unfilled style members are set.
            style.mask = 0;
        }
        FormatAmountText(number, style, text, LocaleOfField(value));
    } else {
        CMoneyStyle style(CMoneyStyle::kAllFieldsMask);
        if (!definition || !definition->GetMoneyStyle(style)) {
            style.mask = 0;
        }
        FormatMoneyText(number, style, text, LocaleOfField(value));
    }
    return true;
}

// ---- CFProcFind ----

CFProcFind::~CFProcFind() = default;

// The Find page has no area setting of its own: a select-all search stays in the active sub-chart,
// a search of another type covers the entire chart.
ESearchArea CFProcFind::GetSearchArea()
{
    const std::shared_ptr<CommonSettings> common = Common();
    return common && common->SearchType.Get() == kSearchSelectAll ? kAreaActiveSubChart
                                                                  : kAreaEntireChart;
}

// Passing this lets the snapshot ask for kind and area through the virtual methods, so derived
// processors get a fitting snapshot without overriding this method.
std::shared_ptr<IBuildHandler> CFProcFind::CreateBuildHandler()
{
    return std::make_shared<BuildHandler>(Common(), Replace(), this);
}

bool CFProcFind::IsMatchCase()
{
    const std::shared_ptr<CommonSettings> common = Common();
    return common && common->MatchCase.Get() == 1;
}

bool CFProcFind::IsWholeWord()
{
    const std::shared_ptr<CommonSettings> common = Common();
    return common && common->WholeWord.Get() == 1;
}

QString CFProcFind::GetFindWhat()
{
    const std::shared_ptr<CommonSettings> common = Common();
    return common ? common->FindWhat.Get() : QString();
}

// With wholeWord, a hit inside a longer word does not end the search. For "Smith" in "Smithson
// Smith" the hit at 0 fails on the following "s"; the one at 9 has a blank before it and ends at 9
// + 5 = 14, the text's size, so it counts.
bool CFProcFind::FindsText(const QString& text, const QString& what, bool wholeWord)
{
    // indexOf finds an empty string at position 0, so without this test an empty search text would
    // match everything.
    if (what.isEmpty()) {
        return false;
    }
    const qsizetype length = what.size();
    // Every occurrence is examined, overlapping ones too.
    for (qsizetype at = text.indexOf(what); at >= 0; at = text.indexOf(what, at + 1)) {
        if (!wholeWord) {
            return true;
        }
        const bool before = at == 0 || IsWordBoundary(text[at - 1]);
        const bool after = at + length >= text.size() || IsWordBoundary(text[at + length]);
        if (before && after) {
            return true;
        }
    }
    return false;
}

// For callers with a single comparison. A pass calls FindsText directly instead, since its search
// text is already upper-cased once in MakeState.
bool CFProcFind::MatchesText(const QString& text, const QString& what, bool matchCase,
                             bool wholeWord)
{
    if (matchCase) {
        return FindsText(text, what, wholeWord);
    }
    const QLocale locale;
    return FindsText(locale.toUpper(text), locale.toUpper(what), wholeWord);
}

// Reads the settings through the virtual getters, so the Replace and Advanced Find pages supply
// their own text, field and blank flag here. The search text is upper-cased with the state's
// locale, and MatchValueIn has to use that same locale on the field text for the two to compare
// equal.
CFProcFind::SCollectState CFProcFind::MakeState()
{
    SCollectState state;
    state.common = Common();
    state.replace = Replace();
    state.matchCase = IsMatchCase();
    state.wholeWord = IsWholeWord();
    state.replaceBlank = IsReplaceBlank();
    state.field = GetSearchField();
    state.what = GetFindWhat();
    if (!state.matchCase) {
        state.what = state.locale.toUpper(state.what);
    }
    return state;
}

// Until EndCollecting, matching works from this snapshot and does not see later changes to the
// settings. Leaving out EndCollecting would let the next search run with the old text and options.
void CFProcFind::BeginCollecting()
{
    m_collecting = std::make_unique<SCollectState>(MakeState());
}

void CFProcFind::EndCollecting()
{
    m_collecting.reset();
}

// Returns a reference into the state's cache, or to a static empty list when the box has no
// layout, so it must not outlive the state. Adding further layouts does not invalidate it, because
// an unordered_map keeps references to its elements valid when it grows.
const std::vector<XPtr<XChFieldDef>>& CFProcFind::ShownFields(SCollectState& state,
                                                              XChPosition* box)
{
    static const std::vector<XPtr<XChFieldDef>> kNone;
    CL6PosStyle style(CL6PosStyle::kMaskBoxLayout);
    if (!box->GetL6PositionStyle(style, false) || !(style.mask & CL6PosStyle::kMaskBoxLayout) ||
        !style.boxLayout) {
        return kNone;
    }
    ywxl6::ILSBoxLayout* layout = style.boxLayout.Get();
    auto known = state.layouts.find(layout);
    if (known != state.layouts.end()) {
        return known->second;
    }
    // The cache key is a bare address. Holding the layout keeps that address from being reused by
    // another layout during the pass, which would then be given the wrong fields.
    state.heldLayouts.push_back(style.boxLayout);
    // The entry is made before the type is checked, so a layout that is no CL6Root is remembered
    // with an empty list and not examined again.
    std::vector<XPtr<XChFieldDef>>& fields = state.layouts[layout];
    auto* root = dynamic_cast<CL6Root*>(layout);
    if (root == nullptr) {
        return fields;
    }
    CL6Root::SItemWalk walk;
    while (ywxl6::ILSItem* item = root->NextLayoutItem(walk)) {
        XPtr<XChFieldDef> definition;
        if (item->GetItemKind() != kLayoutItemField || item->GetFieldDef(&definition) == -1 ||
            !definition) {
            continue;
        }
        // A field shown twice is one value.
        if (std::find(fields.begin(), fields.end(), definition) == fields.end()) {
            fields.push_back(definition);
        }
    }
    return fields;
}

// Returns true for a text match and leaves it to the caller to add the selector. In a blank search
// it appends the entry itself and returns false, which keeps CollectIn from adding a whole-box
// entry and from stopping at the first blank field.
bool CFProcFind::MatchValueIn(SCollectState& state, XChField* value, SelectorList& results)
{
    QString text;
    if (!GetValueText(value, text)) {
        return false;
    }
    if (state.replaceBlank) {
        // Every blank field gets an entry of its own; no text is matched.
        if (text.isEmpty()) {
            results.push_back(
                std::make_shared<EditFieldSelector>(state.common, value, 0, 0, state.replace));
        }
        return false;
    }
    if (state.what.isEmpty()) {
        return false;
    }
    if (!state.matchCase) {
        text = state.locale.toUpper(text);
    }
    return FindsText(text, state.what, state.wholeWord);
}

// Tests one value outside the box loop. A false result does not mean that results is unchanged: in
// a blank search the entry may have been added all the same.
bool CFProcFind::MatchValue(XChField* value, SelectorList& results)
{
    if (m_collecting) {
        return MatchValueIn(*m_collecting, value, results);
    }
    SCollectState state = MakeState();
    return MatchValueIn(state, value, results);
}

// Picks the fields to search, then tests their values in layout order. Boxes whose kind lies
// outside the range from kLinkCoManaged to kLinkSubordinate, both ends included, are skipped.
bool CFProcFind::CollectIn(SCollectState& state, XChPosition* box, SelectorList& results)
{
    if (box == nullptr) {
        return false;
    }
    const int32_t kind = box->GetKind();
    if (kind < kLinkCoManaged || kind > kLinkSubordinate) {
        return false;
    }
    const std::vector<XPtr<XChFieldDef>>& shown = ShownFields(state, box);
    std::vector<XChFieldDef*> searched;
    if (state.field != nullptr) {
        // One field, and only in the boxes that show it.
        const bool shows = std::any_of(shown.begin(), shown.end(), [&](const XPtr<XChFieldDef>& f) {
            return f.Get() == state.field;
        });
        if (!shows) {
            return false;
        }
        searched.push_back(state.field);
    } else {
        for (const XPtr<XChFieldDef>& field : shown) {
            searched.push_back(field.Get());
        }
    }
    const size_t before = results.size();
    for (XChFieldDef* definition : searched) {
        XPtr<XChField> value;
        // A shown field for which the box yields no value object is passed over, in a blank search
        // too.
        if (!box->FindFieldFormat(definition->GetId(), &value) || !value) {
            continue;
        }
        if (MatchValueIn(state, value.Get(), results)) {
            // One entry per box, however many of its fields match.
            results.push_back(std::make_shared<WholeBoxSelector>(state.common, box));
            break;
        }
    }
    // Compares sizes because a blank search reports its hits through results alone. With two blank
    // fields in a box, MatchValueIn returns false both times, yet the list has grown by 2 and the
    // box counts as a hit.
    return results.size() > before;
}

bool CFProcFind::CollectSelectors(XChPosition* box, SelectorList& results)
{
    if (m_collecting) {
        return CollectIn(*m_collecting, box, results);
    }
    SCollectState state = MakeState();
    return CollectIn(state, box, results);
}

// ---- CFProcFind::BuildHandler ----

CFProcFind::BuildHandler::BuildHandler(std::shared_ptr<CommonSettings> common,
                                       std::shared_ptr<ReplaceSettings> replace,
                                       IFindProcessor* processor)
    : m_common(std::move(common)), m_replace(std::move(replace))
{
    // Kind and area are stored as results, not watched, because they are derived from several
    // settings. NeedsRebuild asks the processor again and compares.
    if (processor != nullptr) {
        m_kind = processor->GetSearchKind();
        m_area = processor->GetSearchArea();
    }
    if (!m_common) {
        return;
    }
    // The fixers are given the address of m_changes and of properties inside the settings. The
    // shared pointers keep those settings alive, and the fixers are declared after them in the
    // class, so they are destroyed first. Changing that member order would leave fixers pointing
    // at released settings.
    m_textFixer = std::make_unique<Utils::ChangeFixerHandler<QString>>(
        &m_changes, kChangedFindWhat, kChangedFindWhat, &m_common->FindWhat);
    m_caseFixer = std::make_unique<Utils::ChangeFixerHandler<int>>(
        &m_changes, kChangedMatchCase, kChangedMatchCase, &m_common->MatchCase);
    m_wordFixer = std::make_unique<Utils::ChangeFixerHandler<int>>(
        &m_changes, kChangedWholeWord, kChangedWholeWord, &m_common->WholeWord);
    // Watches the settings of the chart that is current at construction, and keeps them alive
    // through m_watched.
    m_watched = m_common->CurrentSettings.Get();
    if (m_watched) {
        m_subChartFixer = std::make_shared<Utils::ChangeFixerHandler<XChSubChart*>>(
            &m_changes, kChangedSubChart, kChangedSubChart, &m_watched->SubChart);
        m_expressionFixer = std::make_shared<Utils::ChangeFixerHandler<XPtr<CExpression>>>(
            &m_changes, kChangedExpression, kChangedExpression, &m_watched->Expression);
        // Another field is another search, even where the kind stays the same.
        m_fieldDefFixer = std::make_shared<Utils::ChangeFixerHandler<XChFieldDef*>>(
            &m_changes, kChangedFieldDef, kChangedFieldDef, &m_watched->FieldDef);
        // The advanced page's plain search runs over the first row's field.
        if (const std::shared_ptr<CAdvFindExpression> first = m_watched->GetRow(0)) {
            m_rowFieldFixer = std::make_shared<Utils::ChangeFixerHandler<XChFieldDef*>>(
                &m_changes, kChangedFieldDef, 0, &first->Field);
        }
    }
}

// Compares kind and area first, since they can differ without a relevant bit being set. Testing
// does not clear m_changes, so asking twice gives the same answer.
bool CFProcFind::BuildHandler::NeedsRebuild(IFindProcessor* processor)
{
    if (processor != nullptr &&
        (processor->GetSearchArea() != m_area || processor->GetSearchKind() != m_kind)) {
        return true;
    }
    if (m_changes == 0) {
        return false;
    }
    // The active sub-chart matters just where it bounds the search. In an entire-chart search a
    // switch sets bit 16, which is not among the bits tested below (1, 2, 4, 8 and 32, together
    // 47), so the result is kept.
    if ((m_changes & kChangedSubChart) != 0 && m_area == kAreaActiveSubChart) {
        return true;
    }
    return (m_changes & (kChangedFindWhat | kChangedMatchCase | kChangedWholeWord |
                         kChangedExpression | kChangedFieldDef)) != 0;
}

// ---- CFProcReplace ----

ESearchArea CFProcReplace::GetSearchArea()
{
    const std::shared_ptr<ReplaceSettings> replace = Replace();
    return replace ? replace->SearchArea.Get() : kAreaEntireChart;
}

// Follows from the same field that GetSearchField returns, so a one-field kind goes with a
// non-null search field.
int CFProcReplace::GetSearchKind()
{
    const std::shared_ptr<FindInfoSettings> current = Current();
    return current && current->FieldDef.Get() != nullptr ? kSearchKindOneField
                                                         : kSearchKindAllFields;
}

bool CFProcReplace::IsReplaceBlank()
{
    const std::shared_ptr<FindInfoSettings> current = Current();
    return current && current->ReplaceBlank.Get() == 1;
}

XChFieldDef* CFProcReplace::GetSearchField()
{
    const std::shared_ptr<FindInfoSettings> current = Current();
    return current ? current->FieldDef.Get() : nullptr;
}

// ---- CFProcAdvFind ----

namespace {

// Goes from the object to its data object, on to the factory and to the factory's root. Null comes
// back where a step is missing or the root is no project.
XChProject* OwningProject(XObj* object)
{
    CDataUnknown* data = object != nullptr ? object->AsDataObject() : nullptr;
    CDataFactory* factory = data != nullptr ? data->GetDataFactory() : nullptr;
    return factory != nullptr ? dynamic_cast<XChProject*>(factory->GetRootObject()) : nullptr;
}

}  // namespace

// Constructor and destructor are defined here because the header just forward-declares
// CPosCountContext, whose full type can be needed to release the context held in m_pass.
CFProcAdvFind::CFProcAdvFind(IFindSettingsContainer* container) : CFProcFind(container) {}

CFProcAdvFind::~CFProcAdvFind() = default;

ESearchArea CFProcAdvFind::GetSearchArea()
{
    const std::shared_ptr<AdvancedSettings> advanced =
        m_container != nullptr ? m_container->GetAdvancedSettings() : nullptr;
    return advanced ? advanced->SearchArea.Get() : kAreaEntireChart;
}

// Reads the first two criteria rows. A blank operation in the second row is taken to mean that the
// first stands alone; if it also uses "contains", its field decides between one field and all
// fields. A missing row or another condition leads to the criteria search.
int CFProcAdvFind::GetSearchKind()
{
    const std::shared_ptr<FindInfoSettings> current = Current();
    if (!current) {
        return kSearchKindCriteria;
    }
    const std::shared_ptr<CAdvFindExpression> first = current->GetRow(0);
    const std::shared_ptr<CAdvFindExpression> second = current->GetRow(1);
    // One "contains" row alone is the plain text search.
    if (first && second && second->Operation.Get() == kOperationBlank &&
        first->Condition.Get() == kConditionContains) {
        return first->Field.Get() != nullptr ? kSearchKindOneField : kSearchKindAllFields;
    }
    return kSearchKindCriteria;
}

// The text comes from the first row instead of the common settings, while match case and whole
// word are still the common ones.
QString CFProcAdvFind::GetFindWhat()
{
    const std::shared_ptr<FindInfoSettings> current = Current();
    const std::shared_ptr<CAdvFindExpression> first = current ? current->GetRow(0) : nullptr;
    return first ? first->Contents.Get() : QString();
}

// Null has two meanings, a criteria search or a text search over all shown fields; GetSearchKind
// tells them apart.
XChFieldDef* CFProcAdvFind::GetSearchField()
{
    if (GetSearchKind() == kSearchKindCriteria) {
        return nullptr;
    }
    const std::shared_ptr<FindInfoSettings> current = Current();
    const std::shared_ptr<CAdvFindExpression> first = current ? current->GetRow(0) : nullptr;
    return first ? first->Field.Get() : nullptr;
}

// Without per-chart settings the expression stays null, and CriteriaTest then matches no box.
CFProcAdvFind::SCriteriaPass CFProcAdvFind::MakePass()
{
    SCriteriaPass pass;
    pass.common = Common();
    const std::shared_ptr<FindInfoSettings> current = Current();
    if (current) {
        pass.expression = current->Expression.Get();
    }
    return pass;
}

// Chooses the kind of search for the pass by what it creates: m_pass for criteria, the base
// class's state for text. CollectSelectors looks at m_pass first, so one left over from an
// unfinished pass would take precedence over a text search.
void CFProcAdvFind::BeginCollecting()
{
    if (GetSearchKind() == kSearchKindCriteria) {
        m_pass = std::make_unique<SCriteriaPass>(MakePass());
        return;
    }
    CFProcFind::BeginCollecting();
}

// Drops both states, so the caller need not know which search was begun, even if the settings have
// changed in between.
void CFProcAdvFind::EndCollecting()
{
    m_pass.reset();
    CFProcFind::EndCollecting();
}

bool CFProcAdvFind::CriteriaTest(SCriteriaPass& pass, XChPosition* box, SelectorList& results)
{
    if (box == nullptr || !pass.expression) {
        return false;
    }
    bool matched = true;
    // An expression without conditions matches each box given, and needs no context. This differs
    // from the text search, where an empty text matches nothing.
    if (!pass.expression->IsEmpty()) {
        // One context per project for the whole pass, moved from box to box.
        XChProject* project = OwningProject(box);
        // Boxes of the same project reuse the context, and one from another project gets a new
        // context. SetPosition has to come before Matches, or the expression would be evaluated
        // for the previous box.
        if (!pass.context || pass.contextProject != project) {
            pass.context =
                XPtr<ywxutils::CPosCountContext>(new ywxutils::CPosCountContext(project, false));
            pass.contextProject = project;
        }
        pass.context->SetPosition(box, nullptr);
        matched = pass.expression->Matches(pass.context.Get());
    }
    if (matched) {
        results.push_back(std::make_shared<WholeBoxSelector>(pass.common, box));
    }
    return matched;
}

// Outside a pass the expression is read and a context built anew for the one box, so loops over
// many boxes should be bracketed by BeginCollecting and EndCollecting.
bool CFProcAdvFind::CollectSelectors(XChPosition* box, SelectorList& results)
{
    if (m_pass) {
        return CriteriaTest(*m_pass, box, results);
    }
    if (GetSearchKind() == kSearchKindCriteria) {
        SCriteriaPass pass = MakePass();
        return CriteriaTest(pass, box, results);
    }
    return CFProcFind::CollectSelectors(box, results);
}

}  // namespace nsFind
