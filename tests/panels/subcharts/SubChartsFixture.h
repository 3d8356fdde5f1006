/*
 * Loads a small document into a real project and puts a real panel on it, with the outside world
 * replaced. SubChartsTest builds the chart, names the sub-charts and creates the panel with
 * CSubChartsApp as its application; CTestSubChartsPanel overrides the calls that would open a
 * dialog or leave the program. A test first sets the answers, such as viewObject, fields or
 * saveAnswer, then clicks or runs a command, and reads the recorded calls. The settings path and
 * the system information are global, so SetUp saves them and TearDown puts them back.
 */
#pragma once

// A chart of real model objects with sub-charts, read from a small document, and the fakes the
// Sub-charts panel works with in tests: the application with its navigation, and a panel whose
// dialogs answer as the test says.

#include <gtest/gtest.h>

#include <QApplication>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <string>
#include <vector>

#include "SubChartsDocument.h"
#include "WidgetTestApp.h"
#include "app/ChartAppImpl.h"
#include "core/XChartApp.h"
#include "core/XIterator.h"
#include "definitions/CDataTNamed.h"
#include "entities/XChField.h"
#include "entities/XChSubChart.h"
#include "model/XChPosition.h"
#include "model/XChart.h"
#include "panels/common/ModelAccess.h"
#include "panels/subcharts/CChartsViewCtrl.h"
#include "panels/subcharts/CSubChartTreeModel.h"
#include "panels/subcharts/SECTreeCtrlEnter.h"
#include "platform/settings/RegistryStore.h"
#include "print/export/CCopyTableInfo.h"
#include "storage/xml/ContentReadFixture.h"
#include "util/CSysInfo.h"
#include "view/ViewInterfaces.h"

namespace qvsubtest {

using qvtest::SubChartsDocument;

// The application as the panel sees it: its sinks and its navigation, which notes what it was
// asked to show and print.
class CSubChartsApp final : public ywx::CObj, public ywx::XChartApp, public ywx::INavigation {
public:
    ywx::XLocaleInfo* GetLocaleInfoIf() override { return nullptr; }
    ywx::XUserInfo* GetUserInfoIf() override { return nullptr; }
    ywx::INavigation* GetNavigation() override { return withNavigation ? this : nullptr; }
    // The pointers are only noted, not owned, and a sink added twice is listed twice;
    // RemoveNotifySink drops every copy.
    void AddNotifySink(ywx::INotifyElement* sink, bool) override { sinks.push_back(sink); }
    void RemoveNotifySink(ywx::INotifyElement* sink) override
    {
        sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
    }
    bool HasNotifySink(ywx::INotifyElement* sink) override
    {
        return std::find(sinks.begin(), sinks.end(), sink) != sinks.end();
    }

    bool NavigateTo(ywx::XObj* target, ywx::XObj*) override
    {
        // The shown targets pile up, while active is the last one, which GetActiveChart then
        // returns.
        shown.push_back(target);
        active = target;
        return true;
    }
    ywx::ISelectionChange* GetActiveSelectionSink() override { return nullptr; }
    ywx::XObj* GetActiveChart() override { return active; }
    bool PrintObjects(const std::vector<ywx::XObj*>& objects) override
    {
        printed = objects;
        return true;
    }

    std::vector<ywx::INotifyElement*> sinks;
    bool withNavigation = true;
    std::vector<ywx::XObj*> shown;
    ywx::XObj* active = nullptr;
    std::vector<ywx::XObj*> printed;
};

// The panel with the active view of the test and dialogs that answer as told.
class CTestSubChartsPanel final : public ywx::CChartsViewCtrl {
public:
    using ywx::CChartsViewCtrl::SetPrinterAvailable;
    struct SMessage {
        QString text;
        QMessageBox::Icon icon;
    };
    struct SSent {
        QString text;
        std::vector<TableCellInfo> cells;
        QString path;
    };

    CTestSubChartsPanel() : CChartsViewCtrl(nullptr, true, true) {}

    // ---- What the view shows ----
    bool ReadActiveView(ywx::XObj*& object, ywx::XChSubChart*& subChart) override
    {
        if (!viewObject) {
            return false;
        }
        object = viewObject;
        subChart = viewSubChart;
        return true;
    }
    ywx::SExportViewState ReadExportViewState() override { return exportView; }

    // ---- Dialogs ----
    int RunFieldDialog(CCopyTableInfo& settings) override
    {
        // Counted and noted before any branch, so silent and cancelled runs show up too.
        ++fieldDialogs;
        dialogType = settings.m_exportType;
        dialogMode = settings.m_dialogMode;
        dialogScope = settings.m_scope;
        if (settings.m_dialogMode == CCopyTableInfo::kDialogSilent) {
            // The real dialog confirms silent runs without showing itself.
            return CChartsViewCtrl::RunFieldDialog(settings);
        }
        // Here 2 stands for cancel and 1 for OK. On cancel the settings stay as the panel passed
        // them.
        if (!fieldDialogOk) {
            return 2;
        }
        // The choice gets back to the panel through the caller's settings, so both values must be
        // written before OK is returned.
        settings.m_exportedFields = fields;
        settings.m_exportType = exportType;
        return 1;
    }
    bool AskSavePath(const ywx::SSaveRequest& request, ywx::SSaveAnswer& answer) override
    {
        // The stored copy also holds the saveTypes pointer, so a test must not follow it after the
        // command has returned.
        saveRequests.push_back(request);
        // The manager lives only as long as the export: its answers are kept here.
        encodingMasks.clear();
        if (request.saveTypes) {
            for (size_t i = 0; i < request.filters.size(); ++i) {
                // One mask for each filter, in filter order from 0. They are read before the
                // answer is looked at, so a cancelled dialog reports them as well.
                encodingMasks.push_back(request.saveTypes->DefaultMask(static_cast<int>(i)));
            }
        }
        // An empty path plays the user cancelling, and answer is then left untouched.
        if (saveAnswer.path.isEmpty()) {
            return false;
        }
        answer = saveAnswer;
        return true;
    }
    void ShowMessage(const QString& text, QMessageBox::Icon icon) override
    {
        messages.push_back({text, icon});
    }
    bool PutOnClipboard(const QString& text) override
    {
        clipboard.push_back(text);
        return true;
    }
    bool SendToSpreadsheet(const QString& text, const std::vector<TableCellInfo>& cells,
                           const QString& path) override
    {
        sent.push_back({text, cells, path});
        return spreadsheetWorks;
    }
    bool PrintTreeText(const QString& text, const QString& documentName) override
    {
        printedTrees.push_back({text, documentName});
        return true;
    }
    bool DropOnBox(ywx::XChPosition* box, Qt::DropAction action) override
    {
        droppedOn = box;
        dropAction = action;
        return CChartsViewCtrl::DropOnBox(box, action);
    }

    ywx::XObj* viewObject = nullptr;
    ywx::XChSubChart* viewSubChart = nullptr;
    ywx::SExportViewState exportView;

    int fieldDialogs = 0;
    int dialogType = -99;
    int dialogMode = -99;
    int dialogScope = -99;
    bool fieldDialogOk = true;
    QStringList fields;
    int exportType = CCopyTableInfo::kTypeClipboard;

    std::vector<ywx::SSaveRequest> saveRequests;
    std::vector<int> encodingMasks;
    ywx::SSaveAnswer saveAnswer;

    std::vector<SMessage> messages;
    std::vector<std::pair<QString, QString>> printedTrees;
    std::vector<QString> clipboard;
    std::vector<SSent> sent;
    bool spreadsheetWorks = true;
    ywx::XChPosition* droppedOn = nullptr;
    Qt::DropAction dropAction = Qt::IgnoreAction;
};

// The document read into a real project; its chart, its sub-charts by name and a panel shown
// in a window of its own.
class SubChartsTest : public qvtest::ContentReadTest {
protected:
    void SetUp() override
    {
        qvtest::EnsureWidgetTestApp();
        ASSERT_TRUE(m_dir.isValid());
        m_oldSettings = qvplatform::SettingsFilePath();
        // The temporary folder keeps the test away from the user's own settings.
        qvplatform::SetSettingsFilePath(m_dir.filePath(QStringLiteral("settings.ini")));
        m_locale =
            ywx::XPtr<ywx::CChartAppImpl>(new ywx::CChartAppImpl(QLocale::c(), m_dir.path()));
        m_host->m_locale = ywx::XPtr<ywx::XLocaleInfo>(m_locale.Get());
        m_oldSysInfo = ywx::GetSysInfo();
        ywx::GetSysInfo().defaultPrinter = true;
        // A version above 0 makes the exports offer a workbook; a test sets it to 0 for a machine
        // without the program.
        ywx::GetSysInfo().excelVersion = 16;
        ywx::GetSysInfo().wordVersion = 0;
        ASSERT_EQ(Load(SubChartsDocument()), 0);
        ywx::XPtr<ywx::XChSubChart> main;
        ASSERT_TRUE(m_project->GetMainSubChart(&main) && main);
        m_main = main;
        ASSERT_TRUE(main->GetChart(&m_chart) && m_chart);
        ywx::XPtr<ywx::XIterator> subCharts;
        m_chart->GetSubCharts(subCharts);
        ywx::XPtr<ywx::XObj> next;
        while (subCharts && subCharts->Next(next) && next) {
            auto subChart = ywx::XPtr<ywx::XChSubChart>::Cast(next.Get());
            // m_subCharts leaves out the main sub-chart, which m_main holds, so the count below is
            // 3.
            if (subChart && !subChart.EqualsObject(main.Get())) {
                m_subCharts.push_back(subChart);
            }
            // Emptied before the next call so that the loop's check of next sees the new object
            // and not the last one.
            next.ResetObjectPtr();
        }
        ASSERT_EQ(m_subCharts.size(), 3u);
        // As the document names them: by the person at the top of each.
        Rename(m_main.Get(), QStringLiteral("Company"));
        // SubChartOf looks at the person in the top box and not at the sub-chart's name, so it
        // works before and after the renaming.
        Rename(SubChartOf(3), QStringLiteral("Sales"));
        Rename(SubChartOf(5), QStringLiteral("East"));
        Rename(SubChartOf(7), QStringLiteral("Support"));
        Rename(m_chart.Get(), QStringLiteral("Org Chart"));

        // Made last, when the chart is loaded and named. The fixture owns it through a plain
        // pointer that TearDown deletes.
        m_panel = new CTestSubChartsPanel;
        ASSERT_TRUE(m_panel->Create(m_app.Get(), nullptr));
        m_panel->resize(320, 400);
    }
    void TearDown() override
    {
        // The panel goes first, while the chart and the application it works on still exist.
        // TearDown also runs when SetUp stopped early; m_panel is then still null, which delete
        // accepts.
        delete m_panel;
        m_subCharts.clear();
        m_main = {};
        m_chart = {};
        m_host->m_locale = {};
        ywx::GetSysInfo() = m_oldSysInfo;
        qvplatform::SetSettingsFilePath(m_oldSettings);
    }

    // The sub-chart whose top box shows person n (3, 5 or 7); null for none.
    ywx::XChSubChart* SubChartOf(int person)
    {
        const QString wanted = QString::fromLatin1(SubChartsPersonName(person));
        for (const ywx::XPtr<ywx::XChSubChart>& subChart : m_subCharts) {
            struct STop {
                QString name;
            } top;
            // The visitor captures nothing, so the result travels through the context pointer. The
            // first name that is not empty is kept and later boxes are ignored; a box without a
            // name is passed over.
            ywx::VisitIfMemberEx(
                subChart.Get(),
                [](ywx::XChPosition* position, void* context) {
                    auto& found = *static_cast<STop*>(context);
                    if (found.name.isEmpty()) {
                        found.name = NameOfBox(position);
                    }
                },
                &top);
            if (top.name == wanted) {
                return subChart.Get();
            }
        }
        return nullptr;
    }
    static const char* SubChartsPersonName(int person)
    {
        // Slot 0 is empty so that the index equals the person's number, 1 to 8. A number outside
        // that range gives an empty text.
        static const char* const kNames[] = {"",         "Ann Chief", "Bob Aide",
                                             "Cy Sales", "Di East",   "Ed Lead",
                                             "Flo Rep",  "Gus Help",  "Hal Desk"};
        return person >= 1 && person <= 8 ? kNames[person] : "";
    }
    // The Name value of a box.
    static QString NameOfBox(ywx::XChPosition* position)
    {
        ywx::XPtr<ywx::XIterator> fields;
        position->GetFieldFormats(fields);
        ywx::XPtr<ywx::XObj> next;
        while (fields && fields->Next(next)) {
            auto field = ywx::XPtr<ywx::XChField>::Cast(next.Get());
            ywx::XPtr<ywx::XChFieldDef> definition;
            QString name;
            if (field && field->GetFieldDef(definition) && definition) {
                definition->GetDisplayName(name);
            }
            // The field is found by its display name, so its place in the design does not matter.
            // A box without a field of this name gives an empty text.
            if (name == QLatin1String("Name")) {
                QString text;
                ywx::GetLinkedValueText(field.Get(), text, false);
                return text;
            }
            next.ResetObjectPtr();
        }
        return QString();
    }
    void Rename(ywx::XObj* object, const QString& name)
    {
        // A null object, or one that carries no name, becomes null here and fails the check.
        // ASSERT leaves only this function, so the caller carries on.
        auto* named = object ? dynamic_cast<ywx::CDataTNamed*>(object->AsDataObject()) : nullptr;
        ASSERT_NE(named, nullptr);
        // The previous state is put back afterwards, so a caller that had already switched
        // recording off finds it still off.
        const bool wasOff = m_project->SetRecordingOff(true);
        named->SetName(ywx::XVariant::InitString(name));
        m_project->SetRecordingOff(wasOff);
    }
    // The view shows the sub-chart (the main one for null) and tells the panel.
    void ShowInView(ywx::XChSubChart* subChart)
    {
        // Both are set before the notice, so a ReadActiveView call made while the panel handles it
        // gets the new view.
        m_panel->viewObject = m_chart.Get();
        m_panel->viewSubChart = subChart ? subChart : m_main.Get();
        m_panel->OnNotify(ywx::kViewNoticeChart, 0);
    }
    // The texts of the tree's items in tree order.
    QStringList ItemTexts() const
    {
        // A text's position in this list is its item number, which ItemOfName relies on. That
        // gives -1 for a missing text and the first match for a repeated one.
        QStringList texts;
        ywx::CSubChartTreeModel* model = m_panel->GetTreeModel();
        for (int item = 0; item < model->ItemCount(); ++item) {
            texts << model->TextOf(item);
        }
        return texts;
    }
    int ItemOfName(const QString& text) const { return ItemTexts().indexOf(text); }
    void ClickCheckBox(int item)
    {
        ywx::SECTreeCtrlEnter* tree = m_panel->GetTree();
        // An empty rectangle fails the check below instead of sending a click to a meaningless
        // point.
        const QRect box = tree->CheckBoxRect(m_panel->GetTreeModel()->IndexOfItem(item));
        ASSERT_FALSE(box.isEmpty());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
        QCoreApplication::processEvents();
    }
    void ClickLabel(int item)
    {
        ywx::SECTreeCtrlEnter* tree = m_panel->GetTree();
        const QModelIndex index = m_panel->GetTreeModel()->IndexOfItem(item);
        const QRect box = tree->CheckBoxRect(index);
        const QRect row = tree->visualRect(index);
        // Twelve pixels right of the check box, but kept inside the row: with the box ending at 30
        // and the row at 40, the click lands at 38 and not at 42.
        const QPoint label(std::min(box.right() + 12, row.right() - 2), row.center().y());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, label);
        QCoreApplication::processEvents();
    }

    QTemporaryDir m_dir;
    QString m_oldSettings;
    ywx::CSysInfo m_oldSysInfo;
    ywx::XPtr<ywx::CChartAppImpl> m_locale;
    // Created with the fixture and released after TearDown, so it outlives the panel.
    ywx::XPtr<CSubChartsApp> m_app{new CSubChartsApp};
    ywx::XPtr<ywx::XChSubChart> m_main;
    ywx::XPtr<ywx::XChart> m_chart;
    std::vector<ywx::XPtr<ywx::XChSubChart>> m_subCharts;
    CTestSubChartsPanel* m_panel = nullptr;
};

}  // namespace qvsubtest
