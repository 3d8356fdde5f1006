#pragma once

#include <QString>
#include <memory>

#include "ui/dialogs/CExtHelpPropertySheet.h"
#include "ui/dialogs/CExtPropertyPage.h"

class QCheckBox;
class QComboBox;

namespace ywx {

class CReaderOptions;

// "Preferences": reopening the last project at start, the colour scheme and how many recent
// files the menus list. It edits the options it is given only when OK is pressed. Its controls
// are made when the sheet first shows it.
class COptionsPropPage : public CExtPropertyPage {
public:
    explicit COptionsPropPage(CReaderOptions* options);

    // A typed count as the page takes it: a number from 1 to 9; below 1 or no number is 1.
    static int ValidateCount(const QString& text);
    // Takes the count typed so far, clamped, and shows it as taken.
    int ValidateCountBox();
    // Hands the page's values to the options.
    void OnOK();
    int OnNotify(CPageNotify& notify) override;

    QCheckBox* RestoreBox() const { return m_restore; }
    QComboBox* StyleBox() const { return m_styles; }
    QComboBox* CountBox() const { return m_counts; }

protected:
    void OnInitControls() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CReaderOptions* m_options;
    bool m_restoreLastDoc = false;
    int m_count = 4;
    QCheckBox* m_restore = nullptr;
    QComboBox* m_styles = nullptr;
    QComboBox* m_counts = nullptr;
};

// The Options sheet: one page, OK and Cancel, no Apply.
class COptionsSheet : public CExtHelpPropertySheet {
public:
    explicit COptionsSheet(CReaderOptions* options, QWidget* parent = nullptr);

    COptionsPropPage* Page() const { return m_page.get(); }

private:
    std::unique_ptr<COptionsPropPage> m_page;
};

}  // namespace ywx
