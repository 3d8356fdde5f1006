#pragma once

#include <initializer_list>
#include <map>
#include <type_traits>

#include "definitions/CDesignItem.h"
#include "model/PositionFixture.h"
#include "styles/CTextStyle.h"
#include "styles/XPropT.h"

namespace qvtest {

// A level design whose one list answers for every field: items of the kinds a test gives,
// each with its records.
class CLevelDesign final : public CObj, public XChBoxDesign, public XChDesignList {
public:
    bool FindDesignList(int32_t /*id*/, XPtr<XChDesignList>& out) override
    {
        out = XPtr<XChDesignList>(this);
        return true;
    }
    bool FindItem(int32_t kind, XPtr<XChDesignItem>& out) override
    {
        auto it = m_items.find(kind);
        out = it == m_items.end() ? XPtr<XChDesignItem>() : XPtr<XChDesignItem>(it->second.Get());
        return !out.IsNull();
    }
    std::map<int32_t, XPtr<CDesignItem>> m_items;
};

// Boxes of one level design, whose items a test makes of interned looks.
class LevelDesignTest : public PositionTest {
protected:
    LevelDesignTest() : m_design(new CLevelDesign) {}
    ~LevelDesignTest() override
    {
        for (auto& [kind, item] : m_design->m_items) {
            item->ReleaseRecords();
        }
    }

    template <class T, int Kind>
    XPtr<CDataCached> Intern(int32_t typeCode, const char16_t* face)
    {
        XPropAuto<CPropT<T, Kind>> style(T::kAllFieldsMask);
        if constexpr (std::is_same_v<T, CTextStyle>) {
            style.SetFaceName(QStringView(face));
        }
        return XPtr<CDataCached>(m_project->InternValue(&style, typeCode));
    }
    void AddItem(int32_t kind, std::initializer_list<XPtr<CDataCached>> records)
    {
        XPtr<CDesignItem> item = CDesignItem::Make(m_project.Get(), kind);
        int index = 0;
        for (const XPtr<CDataCached>& record : records) {
            item->Record(index++) = record;
        }
        m_design->m_items[kind] = item;
    }
    // The chart's boxes take the design as their level design.
    void UseDesign()
    {
        m_chart->m_levelDesign = XPtr<XChBoxDesign>(static_cast<XChBoxDesign*>(m_design.Get()));
    }

    XPtr<CLevelDesign> m_design;
};

}  // namespace qvtest
