#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <vector>

#include "core/LocaleInfoStub.h"
#include "core/ProjectFixture.h"
#include "entities/XChSubChart.h"
#include "model/XChart.h"
#include "platform/text/TestGuiApp.h"
#include "styles/CChartStyle.h"
#include "text/DateTimeFormatTable.h"
#include "text/HFTargets.h"
#include "text/RichTextStartup.h"
#include "text/ThreadAuxRichEdit.h"

namespace qvtest {

// Dates come out as "date:<days>:<pattern>", so a test sees which date and pattern were used.
class CDateLocale final : public CObj, public qvtest::CLocaleInfoStub {
public:
    static constexpr double kToday = 46000.5;

    double GetNow() override { return kToday; }
    void FormatDate(QString& out, double date, const QString& pattern) override
    {
        out = QStringLiteral("date:%1:%2").arg(date).arg(pattern);
    }

    static QString Date(double date, uint16_t word)
    {
        return QStringLiteral("date:%1:%2")
            .arg(date)
            .arg(GetDateTimeFormatTable().GetPatternOfFormatWord(word));
    }
};

// A named stored object of the project.
template <class I>
class CNamedFake : public CFakeEntity<I> {
public:
    CNamedFake(CDataUnknown* owner, int32_t id, int32_t typeCode, QString name)
        : CFakeEntity<I>(owner, id, typeCode), m_name(std::move(name))
    {
    }
    void GetDisplayName(QString& out) override { out = m_name; }

private:
    QString m_name;
};

// A chart listing its sub-charts, with the sub-chart numbering counts and a group.
class CFakeChart final : public CNamedFake<XChart> {
public:
    using CNamedFake::CNamedFake;

    bool GetSubCharts(XPtr<XIterator>& out) override
    {
        auto* list = new CStdListIterator;
        out = XPtr<XIterator>(list);
        for (const XPtr<XChSubChart>& subChart : m_subCharts) {
            list->Add(subChart.Get());
        }
        ++m_listings;
        return true;
    }
    bool GetChartStyle(CChartStyle& record) override
    {
        record.count1 = m_start;
        record.count2 = m_step;
        return true;
    }
    int32_t GetRefGroup(XPtr<XChExpGroup>& out) override
    {
        out = m_group;
        return m_group ? 0 : -1;
    }

    std::vector<XPtr<XChSubChart>> m_subCharts;
    int16_t m_start = 1;
    int16_t m_step = 1;
    XPtr<XChExpGroup> m_group;
    int m_listings = 0;
};

// A sub-chart of a fake chart, linked below another one or at the top.
class CFakeSubChart final : public CNamedFake<XChSubChart> {
public:
    CFakeSubChart(CDataUnknown* owner, QString name, CFakeChart* chart)
        : CNamedFake(owner, 0, kTypeSubChart, std::move(name)), m_chart(chart)
    {
    }
    bool GetChart(XPtr<XChart>* out) override
    {
        *out = XPtr<XChart>(m_chart);
        return m_chart != nullptr;
    }
    bool GetParentSubChart(XPtr<XChSubChart>& parent, XPtr<XObj>* second) override
    {
        if (second) {
            second->ResetObjectPtr();
        }
        parent = XPtr<XChSubChart>(m_parent);
        return m_parent != nullptr;
    }
    // The chart's sub-charts whose parent is this one, in the chart's order.
    bool GetChildSubCharts(XPtr<XIterator>& out) override
    {
        auto* list = new CStdListIterator;
        out = XPtr<XIterator>(list);
        for (const XPtr<XChSubChart>& subChart : m_chart->m_subCharts) {
            if (static_cast<CFakeSubChart*>(subChart.Get())->m_parent == this) {
                list->Add(subChart.Get());
            }
        }
        return true;
    }

    XChSubChart* m_parent = nullptr;  // the chart's list keeps it alive

private:
    CFakeChart* m_chart;
};

// A project with a locale service that formats dates, the program's target list registered,
// and the thread's rich edits ready.
class FieldCodeTest : public CProjectTest {
protected:
    void SetUp() override
    {
        EnsureGuiApp();
        RichTextStartup(true);
        StartFieldCodes();
        RegisterFieldCodes(GetHFTargetList());
        m_host->m_locale = XPtr<XLocaleInfo>(new CDateLocale);
        m_host->m_defaultValue = 0;
        m_project = MakeProject();
        m_chart =
            XPtr<CFakeChart>(new CFakeChart(m_project.Get(), 1, kTypeChart, QStringLiteral("Org")));
        for (const char16_t* name : {u"Top", u"Sales", u"Support"}) {
            m_chart->m_subCharts.emplace_back(
                new CFakeSubChart(m_project.Get(), QString::fromUtf16(name), m_chart.Get()));
        }
    }
    void TearDown() override
    {
        RegisterFieldCodes(nullptr);
        FreeThreadAuxRichEdits();
    }

    static CHFTargetList& List() { return *GetHFTargetList(); }
    XChSubChart* SubChart(size_t index) { return m_chart->m_subCharts[index].Get(); }
    // Adds a sub-chart to the chart, below a parent or at the top.
    CFakeSubChart* AddSubChart(const QString& name, XChSubChart* parent)
    {
        auto* subChart = new CFakeSubChart(m_project.Get(), name, m_chart.Get());
        subChart->m_parent = parent;
        m_chart->m_subCharts.emplace_back(subChart);
        return subChart;
    }
    QString Value(int32_t type, uint16_t format, XChSubChart* context)
    {
        QString value;
        List().Expand(type, value, format, context);
        return value;
    }

    XPtr<CProject> m_project;
    XPtr<CFakeChart> m_chart;
};

}  // namespace qvtest
