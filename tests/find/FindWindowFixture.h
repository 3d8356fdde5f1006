/*
 * Runs the find window with its frame, pages and processors, faking the holder alone. The frame
 * provides the settings, the fake holder shares them, and a watch on the Shown property creates
 * the window or destroys it when that property changes. A test calls Show first, then finds pages
 * and controls by mode and control id, works them with mouse or keys, and reads the settings or
 * the runs the holder wrote down. UseChartSettings is for tests that want the fields of a chart.
 */
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "FindChartDocs.h"
#include "WidgetTestApp.h"
#include "core/XIterator.h"
#include "core/XProject.h"
#include "definitions/XChFieldDef.h"
#include "find/FindBaseDlg.h"
#include "find/FindHolder.h"
#include "find/FindPageDlg.h"
#include "find/FindProcessors.h"
#include "find/FindSettings.h"
#include "storage/xml/ContentReadFixture.h"
#include "ui/dialogs/DialogUnits.h"

namespace qvtest {

// The find machinery as the pages reach it, writing down the settings each run sees.
class CFindWindowFakeHolder final : public nsFind::IFindHolder {
public:
    // The types are copied at the moment of the run, since the shared settings may change
    // afterwards.
    struct SRun {
        nsFind::ESearchType searchType;
        nsFind::EReplaceType replaceType;
    };

    std::shared_ptr<nsFind::IFindInfo> GetFindInfo(nsFind::IFindCallback*) override
    {
        return nullptr;
    }
    void ReleaseFindInfo(nsFind::IFindCallback*) override {}
    int ShowMessage(const QString&, const QString*, int) override { return 0; }
    // This and the getters below give addresses inside common, so they work once SetUp has filled
    // it in.
    nsProp::CProperty<nsFind::EFindMode>* GetMode() override { return &common->Mode; }
    nsProp::CProperty<int>* GetAvailableModes() override { return &common->AvailableModes; }
    nsProp::CProperty<QString>* GetCaption() override { return &common->Caption; }
    nsProp::CProperty<bool>* GetShown() override { return &common->Shown; }
    nsProp::CProperty<QString>* GetFindWhat() override { return &common->FindWhat; }
    nsProp::CProperty<std::shared_ptr<nsFind::FindsHistories>>* GetHistories() override
    {
        return &common->Histories;
    }
    bool Execute(int flags) override
    {
        // Both lists grow together: entry i of each belongs to the same run.
        flagsSeen.push_back(flags);
        runs.push_back({common->SearchType.Get(), replace->ReplaceType.Get()});
        return true;
    }

    std::shared_ptr<nsFind::CommonSettings> common;
    std::shared_ptr<nsFind::ReplaceSettings> replace;
    std::vector<SRun> runs;
    std::vector<int> flagsSeen;
};

// A find frame with its three processors and a fake holder; the window is made by Show and
// closed as the holder would close it, when Shown turns false.
class FindWindowTest : public ContentReadTest {
protected:
    void SetUp() override
    {
        EnsureWidgetTestApp();
        m_frame = std::make_unique<nsFind::CFindBaseDlg>(&m_holder, nullptr);
        // The frame takes the holder's address first and provides the settings itself, so they can
        // be handed to the holder only now.
        m_holder.common = m_frame->GetCommonSettings();
        m_holder.replace = m_frame->GetReplaceSettings();
        // The key is also the mode's bit in AvailableModes, which the watch uses to pick the
        // pages.
        m_processors[nsFind::kModeFind] = std::make_shared<nsFind::CFProcFind>(m_frame.get());
        m_processors[nsFind::kModeReplace] = std::make_shared<nsFind::CFProcReplace>(m_frame.get());
        m_processors[nsFind::kModeAdvanced] =
            std::make_shared<nsFind::CFProcAdvFind>(m_frame.get());
        // Set up last, because a change of Shown reaches for the frame and the processors.
        m_shownWatch = std::make_shared<CShownWatch>(&Common().Shown, this);
    }
    void TearDown() override
    {
        // The watch goes first: it refers to a property in the frame's settings and would act on
        // the frame.
        m_shownWatch.reset();
        // Has to come before the frame's reset, as Common() goes through the frame.
        Common().CurrentSettings.Set(nullptr);
        m_frame.reset();
        m_settings.reset();
        m_processors.clear();
    }

    // Opens the window with the modes, on the mode given.
    QWidget* Show(int modes, nsFind::EFindMode mode = nsFind::kModeFind)
    {
        // Modes come before Shown, because the watch reads them when it builds the pages, and Mode
        // comes last, when the pages exist. With the find and replace bits alone, no advanced page
        // is made.
        Common().AvailableModes.Set(modes);
        Common().Shown.Set(true);
        Common().Mode.Set(mode);
        return m_frame->GetWindow();
    }

    nsFind::CommonSettings& Common() { return *m_frame->GetCommonSettings(); }
    nsFind::ReplaceSettings& Replace() { return *m_frame->GetReplaceSettings(); }
    nsFind::AdvancedSettings& Advanced() { return *m_frame->GetAdvancedSettings(); }

    QWidget* Page(nsFind::EFindMode mode) const { return m_frame->GetPage(mode); }
    template <class W = QWidget>
    W* Control(nsFind::EFindMode mode, int id) const
    {
        // Null means the page is not there, or has no control of that id and class.
        QWidget* page = Page(mode);
        return page != nullptr ? page->findChild<W*>(nsFind::FindControlName(id)) : nullptr;
    }
    QTabBar* Tabs() const
    {
        // The tab bar is looked up in the whole window, not in a page; without a window the answer
        // is null.
        QWidget* window = m_frame->GetWindow();
        return window != nullptr ? window->findChild<QTabBar*>(nsFind::FindControlName(13146))
                                 : nullptr;
    }
    static QString Text(QWidget* control)
    {
        if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            return button->text();
        }
        if (auto* label = qobject_cast<QLabel*>(control)) {
            return label->text();
        }
        if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            return edit->text();
        }
        return QString();
    }
    static void Click(QWidget* control)
    {
        // A failed assertion leaves this helper alone; the calling test goes on.
        ASSERT_NE(control, nullptr);
        // Near the left edge: a check box or radio button takes clicks on its box and text only.
        const QPoint at(std::min(8, control->width() / 2), control->height() / 2);
        QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, at);
    }
    // Chooses the item of the text as the keyboard does.
    static void Choose(QComboBox* combo, const QString& text)
    {
        ASSERT_NE(combo, nullptr);
        const int wanted = combo->findText(text);
        ASSERT_GE(wanted, 0) << text.toStdString();
        // The loops end when the index arrives, so the combo has to be enabled and take the keys.
        while (combo->currentIndex() < wanted) {
            QTest::keyClick(combo, Qt::Key_Down);
        }
        while (combo->currentIndex() > wanted) {
            QTest::keyClick(combo, Qt::Key_Up);
        }
        if (combo->currentIndex() == wanted && combo->currentText() == text) {
            // Already there: the user picks it anyway.
            emit combo->activated(wanted);
        }
    }
    static QStringList Items(QComboBox* combo)
    {
        QStringList items;
        for (int i = 0; combo != nullptr && i < combo->count(); ++i) {
            items << combo->itemText(i);
        }
        return items;
    }
    int HeightPixels(int units) const
    {
        // Converted with the window's own dialog units, so the window must be open.
        return ywx::MapDialogRect(*m_frame->GetWindow(), QRect(0, 0, 0, units)).height();
    }

    // A chart with a name, a department, a salary and a photo field; the current chart's find
    // settings offer its fields.
    void UseChartSettings()
    {
        ASSERT_EQ(
            Load(FindChartDocumentOf(
                {{"Name", "name"}, {"Dept", "title"}, {"Salary", "amount"}, {"Photo", "photo"}},
                {{"Ann Chief", "Board", "5000"}})),
            0);
        ywx::XPtr<ywx::XIterator> fields;
        m_project->GetFieldDefs(&fields);
        for (ywx::XPtr<ywx::XObj> next; fields && fields->Next(next);) {
            // Plain pointers in the iterator's order, valid as long as the fields themselves are
            // kept alive elsewhere.
            m_fields.push_back(next->AsFieldDef());
        }
        m_settings = std::make_shared<nsFind::FindInfoSettings>(m_frame->GetCommonSettings());
        // The field list goes in before the settings become current, so whoever reacts to that
        // change finds it in place.
        m_settings->FieldDefs.Set(std::make_shared<nsFind::CProviderFieldDefs>(m_project.Get()));
        Common().CurrentSettings.Set(m_settings);
    }

    // Closes the window as the holder does when Shown turns false.
    class CShownWatch final : public nsFind::Utils::BaseDelegate<bool> {
    public:
        CShownWatch(nsProp::CProperty<bool>* shown, FindWindowTest* test)
            : BaseDelegate<bool>(shown), m_test(test)
        {
        }
        bool OnChanging(const bool*, const bool* newValue) override
        {
            if (*newValue) {
                std::map<int, std::shared_ptr<nsFind::IFindProcessor>> pages;
                const int modes = m_test->Common().AvailableModes.Get();
                for (const auto& [mode, processor] : m_test->m_processors) {
                    if ((modes & mode) != 0) {
                        pages.emplace(mode, processor);
                    }
                }
                // Has to come before GetWindow is used, since this call makes the window that is
                // then shown.
                m_test->m_frame->CreateWindowWithPages(pages);
                m_test->m_frame->GetWindow()->show();
            } else {
                m_test->m_frame->DestroyWindow();
            }
            return true;
        }

    private:
        FindWindowTest* m_test;
    };

    // Declared above m_frame, which is given its address, so that it is destroyed later.
    CFindWindowFakeHolder m_holder;
    std::unique_ptr<nsFind::CFindBaseDlg> m_frame;
    std::map<int, std::shared_ptr<nsFind::IFindProcessor>> m_processors;
    std::shared_ptr<CShownWatch> m_shownWatch;
    std::shared_ptr<nsFind::FindInfoSettings> m_settings;
    std::vector<ywx::XChFieldDef*> m_fields;
};

}  // namespace qvtest
