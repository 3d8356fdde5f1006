/*
 * Implements the find settings and the observers that keep their properties consistent with each
 * other. The Replace, Advanced and per-chart settings each keep a shared pointer to the common
 * settings, because their observers point into its properties. Changes to the mode, search type or
 * text then spread from there: replace options are reset, the advanced area is moved, and the
 * first search row is filled. The field definition list and the search history are also maintained
 * here.
 */
#include "find/FindSettings.h"

#include <unordered_set>

#include "core/XIterator.h"
#include "core/XProject.h"
#include "definitions/XChFieldDef.h"
#include "entities/XChSubChart.h"
#include "find/AdvFindExpression.h"
#include "find/CriteriaMaker.h"
#include "find/Synchronizers.h"

namespace nsFind {

using namespace ywx;

namespace {

// The project's field definitions in its order.
std::vector<XChFieldDef*> ProjectFieldDefs(XProject* project)
{
    std::vector<XChFieldDef*> out;
    XPtr<XIterator> fields;
    if (project != nullptr) {
        project->GetFieldDefs(&fields);
    }
    XPtr<XObj> next;
    // Objects that are not field definitions are skipped. A null project leaves the iterator
    // empty, so the result is an empty list.
    while (fields && fields->Next(next)) {
        if (auto* definition = dynamic_cast<XChFieldDef*>(next.Get())) {
            out.push_back(definition);
        }
        next.ResetObjectPtr();
    }
    return out;
}

// Keeps a counted reference to the sub-chart the property names.
class CSubChartHold final : public Utils::BaseDelegate<XChSubChart*> {
public:
    // Observers hear only of later changes, so a sub-chart already named by the property is taken
    // here.
    explicit CSubChartHold(nsProp::CProperty<XChSubChart*>* property)
        : BaseDelegate<XChSubChart*>(property), m_held(property->Get())
    {
    }
    bool OnChanged(XChSubChart* const* /*oldValue*/, XChSubChart* const* newValue) override
    {
        m_held = XPtr<XChSubChart>(*newValue);
        return true;
    }

private:
    XPtr<XChSubChart> m_held;
};

}  // namespace

CProviderFieldDefs::CProviderFieldDefs(XProject* project)
{
    // The null entry has no counterpart in m_held: three definitions give four list entries and
    // three held references.
    m_fieldDefs.push_back(nullptr);
    for (XChFieldDef* definition : ProjectFieldDefs(project)) {
        m_fieldDefs.push_back(definition);
        m_held.emplace_back(definition);
    }
}

bool CProviderFieldDefs::IsUpToDate(XProject* project) const
{
    const std::vector<XChFieldDef*> current = ProjectFieldDefs(project);
    // The extra one is the leading null: three project definitions need a list of four. With equal
    // sizes, finding each current definition in the set is enough, and order plays no part.
    if (m_fieldDefs.size() != current.size() + 1) {
        return false;
    }
    const std::unordered_set<XChFieldDef*> held(m_fieldDefs.begin(), m_fieldDefs.end());
    for (XChFieldDef* definition : current) {
        if (held.count(definition) == 0) {
            return false;
        }
    }
    return true;
}

QStringList& FindsHistories::ProcessHistory()
{
    static QStringList history;
    return history;
}

std::shared_ptr<FindsHistories> AddHistory(const std::shared_ptr<FindsHistories>& /*current*/,
                                           const QString& text)
{
    // A new object is made even when the text is already first, so the caller gets a different
    // pointer from the current one.
    auto made = std::make_shared<FindsHistories>();
    QStringList& history = FindsHistories::ProcessHistory();
    const qsizetype found = history.indexOf(text);
    if (found < 0) {
        history.prepend(text);
    } else if (found > 0) {
        // Only two entries move: with a, b, c in the list, searching c gives c, b, a. A text
        // already at index 0 changes nothing.
        history.swapItemsAt(0, found);
    }
    return made;
}

CommonSettings::CommonSettings() : Histories(std::make_shared<FindsHistories>()) {}

ReplaceSettings::ReplaceSettings(std::shared_ptr<CommonSettings> common)
    : m_common(std::move(common))
{
    // Both observers watch Mode in the common settings. m_common is declared before them and so
    // destroyed after them, which keeps Mode alive until they have detached.
    if (m_common) {
        m_optionsReset =
            std::make_shared<ResetModePropHandler<bool>>(&m_common->Mode, &OptionsShown, false);
        m_typeReset = std::make_shared<ResetModePropHandler<EReplaceType>>(
            &m_common->Mode, &ReplaceType, kReplaceTypeFind);
    }
}

namespace Utils {

bool SearchAreaByTypeReseter::OnChanging(const ESearchType* /*oldValue*/,
                                         const ESearchType* newValue)
{
    // Only the entire chart is replaced; another area stays as chosen. Going back to a different
    // search type does not restore the entire chart.
    if (m_area != nullptr && *newValue == kSearchSelectAll && m_area->Get() == kAreaEntireChart) {
        m_area->Set(kAreaActiveSubChart);
    }
    return true;
}

}  // namespace Utils

AdvancedSettings::AdvancedSettings(std::shared_ptr<CommonSettings> common)
    : m_common(std::move(common))
{
    if (m_common) {
        m_areaReset =
            std::make_shared<Utils::SearchAreaByTypeReseter>(&m_common->SearchType, &SearchArea);
    }
}

FindInfoSettings::FindInfoSettings(std::shared_ptr<CommonSettings> common)
    : m_common(std::move(common))
{
    // Choosing "Any Field" turns the blank-field replacement off.
    m_fieldDefReset = std::make_shared<Utils::ChangePropertyHandler<XChFieldDef*>>(&FieldDef);
    // FieldDef starts as null, so AddAction runs this action at once, setting ReplaceBlank to the
    // 0 it already holds.
    m_fieldDefReset->AddAction(nullptr,
                               std::make_shared<Utils::PropValueSetter<int>>(0, &ReplaceBlank));
    m_subChartHold = std::make_shared<CSubChartHold>(&SubChart);
    CAdvFindExpression* previous = nullptr;
    for (auto& row : m_rows) {
        // Each row gets a plain pointer to the one above: row 0 gets null, row 1 gets row 0, up to
        // row 3 with row 2.
        row = std::make_shared<CAdvFindExpression>(previous, this);
        previous = row.get();
    }
    if (m_common) {
        // The text to find is the first row's contents too.
        m_findWhatCopier = std::make_shared<Utils::ValueCopierHandler<QString>>(
            &m_common->FindWhat, &m_rows[0]->Contents);
        m_synchronizer =
            std::make_shared<Utils::FindInfoSynhronizer>(&m_common->CurrentSettings, this);
    }
    // Without common settings the criteria maker gets null for both flags.
    m_criteriaMaker = std::make_shared<CriteriaMaker>(&Expression, this,
                                                      m_common ? &m_common->MatchCase : nullptr,
                                                      m_common ? &m_common->WholeWord : nullptr);
}

FindInfoSettings::~FindInfoSettings()
{
    // The copier points into row 0 and must be gone before the rows are released below.
    m_fieldDefReset.reset();
    m_subChartHold.reset();
    m_synchronizer.reset();
    m_criteriaMaker.reset();
    m_findWhatCopier.reset();
    // A row watches the operator of the row above it: the lower rows go first.
    for (auto it = m_rows.rbegin(); it != m_rows.rend(); ++it) {
        it->reset();
    }
}

}  // namespace nsFind
