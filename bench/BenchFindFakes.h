/*
 * Lets a find run without a window: one class hands out the settings, the other stands as the view
 * that is searched and told of results. Boxes passed to AddFound gather in a set until SelectFound
 * turns them into a count, and the benchmark can read shown and selected afterwards. Questions are
 * answered with false.
 */
#pragma once

#include <memory>
#include <unordered_set>

#include "app/FindCallback.h"
#include "entities/XChSubChart.h"
#include "find/FindSettings.h"
#include "find/IFindSettingsContainer.h"
#include "panels/common/ModelAccess.h"

namespace qvbench {

// The settings of a find window without the window; the Advanced Find page's only when asked.
class CBenchFindSettings final : public nsFind::IFindSettingsContainer {
public:
    explicit CBenchFindSettings(bool withAdvanced = false)
        : advanced(withAdvanced ? std::make_shared<nsFind::AdvancedSettings>(common) : nullptr)
    {
    }
    nsFind::IFindHolder* GetHolder() override { return nullptr; }
    std::shared_ptr<nsFind::CommonSettings> GetCommonSettings() override { return common; }
    std::shared_ptr<nsFind::ReplaceSettings> GetReplaceSettings() override { return replace; }
    std::shared_ptr<nsFind::AdvancedSettings> GetAdvancedSettings() override { return advanced; }
    void SetHeight(int /*height*/) override {}

    std::shared_ptr<nsFind::CommonSettings> common = std::make_shared<nsFind::CommonSettings>();
    std::shared_ptr<nsFind::ReplaceSettings> replace =
        std::make_shared<nsFind::ReplaceSettings>(common);
    // Must stay declared after common: members are initialised in declaration order, and the
    // constructor builds these settings from common. Null unless withAdvanced was true.
    std::shared_ptr<nsFind::AdvancedSettings> advanced;
};

// A view that walks its sub-chart for every area and keeps the found boxes as a set would.
class CBenchFindView final : public nsFind::IFindCallback {
public:
    explicit CBenchFindView(ywx::XChSubChart* shown) : m_shown(shown) {}
    ywx::XChSubChart* GetSearchChart() override { return m_shown; }
    void ShowMatch(ywx::XObj* /*match*/, int /*first*/, int /*second*/) override { ++shown; }
    void GoToPosition(ywx::XChPosition* /*position*/) override { ++shown; }
    void ResetFound() override { m_found.clear(); }
    void AddFound(ywx::XChPosition* position) override { m_found.emplace(position); }
    void SelectFound() override
    {
        // The size is taken before the set is emptied. The set compares addresses, so adding A, B
        // and A again gives 2.
        selected = m_found.size();
        m_found.clear();
    }
    void BeginEditGroup() override {}
    void EndEditGroup() override {}
    bool AskUser(int /*question*/) override { return false; }
    void ForEachPosition(int /*area*/, const PositionFunction& function) override
    {
        // The function travels as the untyped context, which cannot point to const; the lambda
        // casts it back to const before calling it.
        ywx::VisitIfMember(
            m_shown,
            [](ywx::XChPosition* position, void* context) {
                (*static_cast<const PositionFunction*>(context))(position);
            },
            const_cast<PositionFunction*>(&function));
    }

    size_t shown = 0;
    size_t selected = 0;

private:
    ywx::XChSubChart* m_shown;
    std::unordered_set<ywx::XChPosition*> m_found;
};

}  // namespace qvbench
