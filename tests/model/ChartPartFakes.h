#pragma once

// The fakes of a chart's parts that the chart, position and copy tests share: the sub-chart that
// holds its root position, the connector and the per-field format of a box, and the binding of
// fakes to type codes for a test's lifetime.

#include <cstring>
#include <initializer_list>
#include <map>
#include <utility>
#include <vector>

#include "definitions/XChBoxDesign.h"
#include "entities/EntityFixture.h"
#include "entities/XChConnector.h"
#include "entities/XChField.h"
#include "model/HeldSubChart.h"
#include "model/PositionCodes.h"
#include "styles/XProperty.h"

namespace qvtest {

using CHeldSubChart = THeldSubChart<CFakeEntity<XChSubChart>>;

// A connector that keeps the routing words it receives.
class CPosFakeConnector final : public CFakeEntity<XChConnector> {
public:
    using CFakeEntity::CFakeEntity;
    int32_t SetPropertyById(int32_t propertyId, const void* value, int32_t /*extra*/) override
    {
        if (propertyId == kConnectorPropRouting && value) {
            std::memcpy(&m_routing, value, sizeof(m_routing));
            ++m_routingSets;
        } else if (value) {
            int32_t word = 0;
            std::memcpy(&word, value, sizeof(word));
            m_props[propertyId] = word;
        }
        return 0;
    }
    void WriteProperties(XAction& action) override
    {
        for (const auto& [id, word] : m_props) {
            action.OnProperty(id, &word, 0);
        }
    }
    std::map<int32_t, int32_t> m_props;
    void SetStyle(XProperty& property) override { m_styles.push_back(property.GetPropId()); }
    int32_t m_routing = -1;
    int m_routingSets = 0;
    std::vector<int> m_styles;
};

// A per-field format that counts the resets of its layouts and keeps the styles it is given,
// one per kind; it carries the kinds a test lists.
class CPosFakeFieldFmt final : public CFakeEntity<XChField> {
public:
    using CFakeEntity::CFakeEntity;
    void ResetCachedLayouts() override { ++m_resets; }
    bool GetStyle(XProperty& property, uint8_t /*flag*/) override
    {
        auto it = m_styles.find(property.GetPropId());
        if (it == m_styles.end()) {
            property.SetMask(0);
            return false;
        }
        return property.Assign(it->second.Get());
    }
    void SetStyle(XProperty& property) override
    {
        XPtr<XProperty> copy;
        if (property.Clone(&copy)) {
            m_styles[property.GetPropId()] = copy;
        }
        m_applied.push_back(property.GetPropId());
    }
    using CFakeEntity::SetStyle;
    int32_t GetPropIds(const int32_t** kinds) override
    {
        *kinds = m_kinds.empty() ? nullptr : m_kinds.data();
        return static_cast<int32_t>(m_kinds.size());
    }
    void OnFinalRelease() override
    {
        m_styles.clear();
        CFakeEntity::OnFinalRelease();
    }
    int m_resets = 0;
    std::map<int, XPtr<XProperty>> m_styles;
    std::vector<int32_t> m_kinds;
    std::vector<int> m_applied;
};

// Binds creators to type codes and puts the former ones back, in reverse order, when it ends.
class CCreatorBindings {
public:
    CCreatorBindings(std::initializer_list<std::pair<int32_t, CreateFunction>> bindings)
    {
        for (const auto& [typeCode, function] : bindings) {
            m_former.emplace_back(typeCode, BindCreateFunction(typeCode, function));
        }
    }
    ~CCreatorBindings()
    {
        for (auto it = m_former.rbegin(); it != m_former.rend(); ++it) {
            BindCreateFunction(it->first, it->second);
        }
    }
    CCreatorBindings(const CCreatorBindings&) = delete;
    CCreatorBindings& operator=(const CCreatorBindings&) = delete;

private:
    std::vector<std::pair<int32_t, CreateFunction>> m_former;
};

// Makes the sub-chart designs of charts with the maker given, and puts the former maker back
// when it ends.
class CSubChartDesignBinding {
public:
    explicit CSubChartDesignBinding(SubChartDesignMaker maker)
        : m_former(SetSubChartDesignMaker(maker))
    {
    }
    ~CSubChartDesignBinding() { SetSubChartDesignMaker(m_former); }
    CSubChartDesignBinding(const CSubChartDesignBinding&) = delete;
    CSubChartDesignBinding& operator=(const CSubChartDesignBinding&) = delete;

private:
    SubChartDesignMaker m_former;
};

}  // namespace qvtest
