#pragma once

// Fakes that the Summary and Comments panel tests share: an application with its notice sinks
// and active view, a chart view, an update record and model objects.

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <algorithm>
#include <map>
#include <vector>

#include "WidgetTestApp.h"
#include "core/CProject.h"
#include "core/CUpdateInfo.h"
#include "core/INotifyElement.h"
#include "core/ProjectFixture.h"
#include "core/TypeCodes.h"
#include "core/XChartApp.h"
#include "core/XIterator.h"
#include "core/XUpdator.h"
#include "model/XChPosition.h"
#include "view/CQVView.h"

namespace qvtest {

// Declared before any widget member, it makes the application first.
struct CSidePanelAppFirst {
    CSidePanelAppFirst() { qvtest::EnsureWidgetTestApp(); }
};

// The application as a panel sees it: its sinks, its active view and its active editor.
class CSidePanelApp final : public ywx::CObj, public ywx::XChartApp {
public:
    ywx::XLocaleInfo* GetLocaleInfoIf() override { return nullptr; }
    ywx::XUserInfo* GetUserInfoIf() override { return nullptr; }
    ywx::CQVView* GetActiveChartView() override { return m_view; }
    void AddNotifySink(ywx::INotifyElement* sink, bool) override { m_sinks.push_back(sink); }
    void RemoveNotifySink(ywx::INotifyElement* sink) override
    {
        m_sinks.erase(std::remove(m_sinks.begin(), m_sinks.end(), sink), m_sinks.end());
    }
    bool HasNotifySink(ywx::INotifyElement* sink) override
    {
        return std::find(m_sinks.begin(), m_sinks.end(), sink) != m_sinks.end();
    }
    ywx::IQVEditor* GetActiveEditor() override { return m_editor; }
    ywx::IQVEditor* SetActiveEditor(ywx::IQVEditor* editor) override
    {
        ++m_endRequests;
        if (!m_editorKeeps) {
            m_editor = editor;
        }
        return m_editor;
    }

    // The active view changed: every sink hears of it.
    void NotifyActive(ywx::CQVView* view)
    {
        m_view = view;
        for (ywx::INotifyElement* sink : std::vector<ywx::INotifyElement*>(m_sinks)) {
            sink->OnNotify(ywx::kViewNoticeActivated, 0);
        }
    }
    void BroadcastChange(ywx::XUpdator& record) override
    {
        for (ywx::INotifyElement* sink : std::vector<ywx::INotifyElement*>(m_sinks)) {
            sink->OnChange(record);
        }
    }
    void BroadcastProjectClosing(ywx::XObj* project) override
    {
        for (ywx::INotifyElement* sink : std::vector<ywx::INotifyElement*>(m_sinks)) {
            sink->OnProjectClosing(project);
        }
    }

    std::vector<ywx::INotifyElement*> m_sinks;
    ywx::CQVView* m_view = nullptr;
    ywx::IQVEditor* m_editor = nullptr;
    bool m_editorKeeps = false;
    int m_endRequests = 0;
};

// A chart view that shows a given chart of a given project and notes where it was sent.
class CSidePanelView final : public ywx::CQVView {
public:
    ywx::XChart* GetChartObject() override { return m_chart; }
    ywx::CProject* GetChartProject() override { return m_project; }
    void GoToObject(ywx::XObj* object, bool keepZoom, bool announce) override
    {
        m_wentTo.push_back(object);
        m_lastKeepZoom = keepZoom;
        m_lastAnnounce = announce;
    }

    ywx::XChart* m_chart = nullptr;
    ywx::CProject* m_project = nullptr;
    std::vector<ywx::XObj*> m_wentTo;
    bool m_lastKeepZoom = true;
    bool m_lastAnnounce = false;
};

// What an edit batch recorded: flagged objects and deletions by type.
class CSidePanelUpdate final : public ywx::CObj, public ywx::XUpdator {
public:
    explicit CSidePanelUpdate(ywx::XObj* project) : m_project(project) {}
    uint32_t GetFlags(ywx::XObj*) override { return 0; }
    bool Enumerate(int32_t kind, int32_t typeCode, ywx::XPtr<ywx::XIterator>* out) override
    {
        ywx::XPtr<ywx::CStdListIterator> list(new ywx::CStdListIterator);
        constexpr auto kCreated = static_cast<int32_t>(ywx::kUpdateCreated);
        constexpr auto kDeleted = static_cast<int32_t>(ywx::kUpdateDeleted);
        constexpr auto kKind8 = static_cast<int32_t>(ywx::kUpdateKind8);
        const bool listing = kind == kCreated || kind == kDeleted || kind == kKind8;
        const auto& objects = kind == kDeleted ? m_deleted : m_flagged;
        const auto found = objects.find(typeCode);
        if (found != objects.end() && kind != kCreated && kind != kKind8) {
            for (ywx::XObj* object : found->second) {
                list->Add(object);
            }
        }
        list->Reset();
        if (!listing && list->GetCount() == 0) {
            if (out) {
                out->ResetObjectPtr();
            }
            return false;
        }
        if (out) {
            *out = ywx::XPtr<ywx::XIterator>(list.Get());
        }
        return true;
    }
    ywx::XObj* GetProject() override { return m_project; }
    bool HasUpdates() override { return true; }
    bool GetTypeChanges(ywx::TypeChangeMap&) override { return false; }
    int32_t GetScope() override { return 0; }
    ywx::CDataFactory* GetDataFactory() override { return nullptr; }
    int32_t GetHint() override { return 0; }
    void GetUpdateRect(ywx::SUpdateRect&) override {}
    void Reset() override {}

    ywx::XObj* m_project;
    std::map<int32_t, std::vector<ywx::XObj*>> m_flagged;
    std::map<int32_t, std::vector<ywx::XObj*>> m_deleted;
};

inline ywx::XObj* SidePanelProjectObject(ywx::CProject* project)
{
    if (!project) {
        return nullptr;
    }
    ywx::XProject* asProject = project;
    return asProject;
}

// Answers the message box that the next modal loop shows (OK, or the default button), and
// keeps its text.
class CSidePanelMessageCatcher {
public:
    CSidePanelMessageCatcher()
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                m_texts.push_back(box->text());
                box->done(QMessageBox::Ok);
            }
        });
        m_timer.start();
    }
    const std::vector<QString>& Texts() const { return m_texts; }

private:
    QTimer m_timer;
    std::vector<QString> m_texts;
};

}  // namespace qvtest
