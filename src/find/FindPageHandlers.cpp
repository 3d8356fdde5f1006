/*
 * Keeps the find pages' controls in step with the settings behind them. Each watcher here attaches
 * to one property, reacts in OnChanging, and runs that reaction once from its constructor with the
 * current value as both old and new, so the control is right before the first change. Those that
 * follow the current FindInfoSettings hold inner handlers bound to properties of that one object;
 * they replace these when another object becomes current and drop them when there is none.
 */
#include "find/FindPageHandlers.h"

#include <QComboBox>

#include "definitions/XChFieldDef.h"
#include "find/AdvFindExpression.h"
#include "util/StringTable.h"

namespace nsFind {
namespace Utils {

namespace {

constexpr int kStrOptionsSelected = 13012;
constexpr int kStrMatchCase = 13010;
constexpr int kStrWholeWord = 13011;

// The field type of pictures, the flag of fields never offered for replacement, and the kind
// of formula fields, whose values are computed.
constexpr int32_t kPictureFieldType = 5;
constexpr uint32_t kNoReplaceFlag = 1u << 18;
// The low eight bits of a field's flags hold its type; the bits above are separate switches.
constexpr uint32_t kFieldTypeMask = 0xFFu;

}  // namespace

// With 1 and 1 the text is the heading, the match case text, a comma and the whole word text. With
// 0 and 1 the comma is left out, and with 2 and 0 the result is empty.
QString OptionSummaryText(int matchCase, int wholeWord)
{
    if (matchCase != 1 && wholeWord != 1) {
        return QString();
    }
    QString text = ywx::LoadResString(kStrOptionsSelected);
    if (matchCase == 1) {
        text += ywx::LoadResString(kStrMatchCase);
    }
    if (wholeWord == 1) {
        if (matchCase == 1) {
            text += QStringLiteral(", ");
        }
        text += ywx::LoadResString(kStrWholeWord);
    }
    return text;
}

// ---- Option summaries ----

ChangeCaseAndWholeWatcherForFind::ChangeCaseAndWholeWatcherForFind(
    nsProp::CProperty<EFindMode>* mode, QWidget* label, nsProp::CProperty<int>* matchCase,
    nsProp::CProperty<int>* wholeWord)
    : ChangeCaseAndWholeWatcher<EFindMode>(mode, label, matchCase, wholeWord)
{
    // Called here and not in the base constructor, where the virtual call to OnChanging would not
    // yet reach this class.
    Start();
}

bool ChangeCaseAndWholeWatcherForFind::OnChanging(const EFindMode* /*oldValue*/,
                                                  const EFindMode* newValue)
{
    // The options are read at the moment the Find mode is entered; in the other modes the label
    // keeps its last text.
    if (*newValue == kModeFind) {
        WriteSummary(false);
    }
    return true;
}

ChangeCaseAndWholeWatcherForReplace::ChangeCaseAndWholeWatcherForReplace(
    nsProp::CProperty<bool>* optionsShown, QWidget* label, nsProp::CProperty<int>* matchCase,
    nsProp::CProperty<int>* wholeWord)
    : ChangeCaseAndWholeWatcher<bool>(optionsShown, label, matchCase, wholeWord)
{
    Start();
}

bool ChangeCaseAndWholeWatcherForReplace::OnChanging(const bool* /*oldValue*/, const bool* newValue)
{
    // The flag is passed on as the request to clear: true means the panel is open and empties the
    // label, false writes the summary.
    WriteSummary(*newValue);
    return true;
}

// ---- Replace page ----

FWhatDisablerFindInfoWatcher::FWhatDisablerFindInfoWatcher(
    nsProp::CProperty<FindInfoSettingsPtr>* current, QWidget* edit)
    : BaseDelegate<FindInfoSettingsPtr>(current), m_edit(edit)
{
    if (current != nullptr) {
        const FindInfoSettingsPtr now = current->Get();
        OnChanging(&now, &now);
    }
}

FWhatDisablerFindInfoWatcher::~FWhatDisablerFindInfoWatcher()
{
    m_disabler.reset();
}

bool FWhatDisablerFindInfoWatcher::OnChanging(const FindInfoSettingsPtr* /*oldValue*/,
                                              const FindInfoSettingsPtr* newValue)
{
    // Without a current chart there is no ReplaceBlank to follow, so the inner trigger goes.
    if (!*newValue) {
        m_disabler.reset();
        return true;
    }
    // The trigger points at ReplaceBlank inside this settings object, so it has to be made anew
    // for each object; its trigger value 1 means that blank fields are to be replaced.
    m_disabler = std::make_shared<WindowDisablerTrigger<int>>(1, m_edit.data(),
                                                              &(*newValue)->ReplaceBlank, true);
    return true;
}

// ---- Advanced rows ----

ListConditionProviderHandler::ListConditionProviderHandler(
    nsProp::CProperty<std::shared_ptr<IComboInit>>* list, nsProp::CProperty<ECondition>* condition,
    QComboBox* combo)
    : BaseDelegate<std::shared_ptr<IComboInit>>(list), m_combo(combo), m_condition(condition)
{
    if (list != nullptr) {
        const std::shared_ptr<IComboInit> current = list->Get();
        OnChanging(&current, &current);
    }
}

bool ListConditionProviderHandler::OnChanging(const std::shared_ptr<IComboInit>* /*oldValue*/,
                                              const std::shared_ptr<IComboInit>* newValue)
{
    if (m_combo.isNull()) {
        return true;
    }
    QComboBox& combo = *m_combo;
    // Emptied before the checks below, so a row without a list of comparisons, or with no table in
    // it, ends with an empty box and not with old entries.
    combo.clear();
    const std::shared_ptr<IComboInit>& list = *newValue;
    if (!list) {
        return true;
    }
    const ECondition* table = nullptr;
    const int count = list->GetConditions(&table);
    if (table == nullptr) {
        return true;
    }
    for (int i = 0; i < count; ++i) {
        QString text;
        list->GetConditionText(table[i], text);
        // Each entry carries its comparison as item data, so a choice can be identified without
        // relying on its position or text.
        combo.addItem(text, ComboItemData(table[i]));
        // The entry just added is the last one. If the row's comparison is second in the table,
        // the count is 2 here and index 1 becomes current.
        if (m_condition != nullptr && m_condition->Get() == table[i]) {
            combo.setCurrentIndex(combo.count() - 1);
        }
    }
    return true;
}

// The base is initialised before m_row, so it can still take the address of Condition from the
// parameter before the move empties it. Sharing ownership of the row keeps that property alive
// while this object watches it.
AdvExpressionValueDisabler::AdvExpressionValueDisabler(std::shared_ptr<CAdvFindExpression> row,
                                                       QWidget* edit)
    : BaseDelegate<ECondition>(row ? &row->Condition : nullptr), m_edit(edit), m_row(std::move(row))
{
    if (m_row) {
        const ECondition current = m_row->Condition.Get();
        OnChanging(&current, &current);
    }
}

AdvExpressionValueDisabler::~AdvExpressionValueDisabler()
{
    // The base detaches from the row's property afterwards: the row must outlive it.
    if (Property() != nullptr && m_row) {
        Property()->Detach(this);
    }
    m_row.reset();
}

bool AdvExpressionValueDisabler::OnChanging(const ECondition* /*oldValue*/,
                                            const ECondition* newValue)
{
    if (m_edit.isNull() || !m_row) {
        return true;
    }
    // The test is a range, so it depends on the order of ECondition: a comparison placed between
    // these two values also counts as taking no contents.
    const bool takesNoContents =
        *newValue >= kConditionEmpty && *newValue <= kConditionExcludedFromCounts;
    m_edit->setEnabled(!takesNoContents && m_row->Operation.Get() != kOperationBlank);
    return true;
}

// ---- Replace options panel ----

bool FillComboByFindInfoWatcher::FieldsFilter::Accept(ywx::XChFieldDef* field)
{
    if (field == nullptr) {
        return false;
    }
    const uint32_t flags = field->GetFlags();
    // The type is compared after masking: flags of 0x105 give type 5 and are refused as a picture,
    // while 0x40001 has type 1 but is refused for bit 18. A formula field is recognised by its
    // kind, not by its flags.
    return int32_t(flags & kFieldTypeMask) != kPictureFieldType && (flags & kNoReplaceFlag) == 0 &&
           field->GetKind() != ywx::kFieldDefKindFormula;
}

FillComboByFindInfoWatcher::FillComboByFindInfoWatcher(
    nsProp::CProperty<FindInfoSettingsPtr>* current, QComboBox* combo)
    : BaseDelegate<FindInfoSettingsPtr>(current), m_combo(combo)
{
    if (current != nullptr) {
        const FindInfoSettingsPtr now = current->Get();
        OnChanging(&now, &now);
    }
}

FillComboByFindInfoWatcher::~FillComboByFindInfoWatcher()
{
    m_selector.reset();
    m_filler.reset();
}

bool FillComboByFindInfoWatcher::OnChanging(const FindInfoSettingsPtr* /*oldValue*/,
                                            const FindInfoSettingsPtr* newValue)
{
    if (!*newValue) {
        m_selector.reset();
        m_filler.reset();
        return true;
    }
    FindInfoSettings& settings = **newValue;
    // The filler comes before the selector, because a field can be shown as chosen only once it is
    // in the list. Both are bound to this settings object and are replaced together.
    m_filler = std::make_shared<FieldDefProviderHandler>(&settings.FieldDefs, m_combo.data(),
                                                         std::make_shared<FieldsFilter>());
    m_selector = std::make_shared<ComboSelSetterHandler<ywx::XChFieldDef*>>(&settings.FieldDef,
                                                                            m_combo.data());
    return true;
}

AddReplaceBlankHandlerWatcher::AddReplaceBlankHandlerWatcher(
    nsProp::CProperty<FindInfoSettingsPtr>* current, nsProp::CProperty<bool>* optionsShown,
    CFindPageDlg* panel, int* replaceBlank)
    : BaseDelegate<FindInfoSettingsPtr>(current),
      m_panel(panel),
      m_replaceBlank(replaceBlank),
      m_optionsShown(optionsShown)
{
    if (current != nullptr) {
        const FindInfoSettingsPtr now = current->Get();
        OnChanging(&now, &now);
    }
}

AddReplaceBlankHandlerWatcher::~AddReplaceBlankHandlerWatcher()
{
    Release();
}

void AddReplaceBlankHandlerWatcher::Release()
{
    // All three handlers refer to the ReplaceBlank or FieldDef of one settings object, so they are
    // dropped together when it is no longer current.
    m_binding.reset();
    m_disabler.reset();
    m_collapseReset.reset();
}

bool AddReplaceBlankHandlerWatcher::OnChanging(const FindInfoSettingsPtr* /*oldValue*/,
                                               const FindInfoSettingsPtr* newValue)
{
    if (m_panel.isNull() || !*newValue) {
        Release();
        return true;
    }
    FindInfoSettings& settings = **newValue;
    constexpr int kReplaceBlankCheck = 13110;
    m_binding = std::make_shared<SimpleValueChangeHandler<int, int>>(m_panel.data(), m_replaceBlank,
                                                                     &settings.ReplaceBlank);
    // The trigger value is a null field: while no field is chosen, the check box is disabled.
    m_disabler = std::make_shared<WindowDisablerTrigger<ywx::XChFieldDef*>>(
        nullptr, m_panel->GetDlgItem(kReplaceBlankCheck), &settings.FieldDef, true);
    // This one listens to m_optionsShown, which is not part of the settings, but writes into them,
    // so it must not be kept for the next chart. When the panel collapses the value becomes false
    // and ReplaceBlank is set to 0, which also ends the condition under which
    // FWhatDisablerFindInfoWatcher disables its edit.
    m_collapseReset = std::make_shared<ChangePropertyHandler<bool>>(m_optionsShown);
    m_collapseReset->AddAction(false,
                               std::make_shared<PropValueSetter<int>>(0, &settings.ReplaceBlank));
    return true;
}

SelAreaDisablerHandler::SelAreaDisablerHandler(nsProp::CProperty<FindInfoSettingsPtr>* current,
                                               QWidget* radio)
    : BaseDelegate<FindInfoSettingsPtr>(current), m_radio(radio)
{
    if (current != nullptr) {
        const FindInfoSettingsPtr now = current->Get();
        OnChanging(&now, &now);
    }
}

SelAreaDisablerHandler::~SelAreaDisablerHandler()
{
    m_disabler.reset();
}

bool SelAreaDisablerHandler::OnChanging(const FindInfoSettingsPtr* /*oldValue*/,
                                        const FindInfoSettingsPtr* newValue)
{
    if (m_radio.isNull() || !*newValue) {
        m_disabler.reset();
        return true;
    }
    // SelectionState belongs to the current settings object, so the trigger is made again for each
    // one and follows that chart's selection, not the previous chart's.
    m_disabler = std::make_shared<WindowDisablerTrigger<ESelectionState>>(
        kNothingSelected, m_radio.data(), &(*newValue)->SelectionState, true);
    return true;
}

}  // namespace Utils
}  // namespace nsFind
