#pragma once

#include <QString>
#include <cstdint>

#include "layout/PrintRange.h"
#include "text/page/PrinterSettings.h"
#include "ui/dialogs/CQVDialog.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace ywx {

class CPrintRangeEdit;

// The print dialog of every print command: the printer with its properties, print to file and
// the copies, then the pages ("&All" or a page list), what to print and whether linked
// documents print too. It works on a copy of the caller's print range and printer settings;
// after OK the caller reads them back. Changing the printer or its properties turns Cancel into
// "Close": the dialog then ends as accepted with IsClosedAfterChange, and nothing prints.
class CPrintDlgEx : public CQVDialog {
public:
    // The dialog's controls, by the ids their texts and states are known by.
    enum EControl : int {
        kIdOk = 1,
        kIdCancel = 2,
        kIdProperties = 1025,
        kIdPrintToFile = 1040,
        kIdCollate = 1041,
        kIdPrinterName = 1139,
        kIdCopies = 1154,
        kIdStatus = 1095,
        kIdType = 1096,
        kIdWhere = 1097,
        kIdComment = 1098,
        kIdHint = 12164,
        kIdLinkedDocuments = 12240,
        kIdNavigationArrows = 12241,
        kIdPageList = 12643,
        kIdEntireProject = 12644,
        kIdCurrentChart = 12645,
        kIdActiveSubChart = 12646,
        kIdSelection = 12647,
        kIdAll = 12648,
        kIdPages = 12649,
        kIdPrintWhat = 13112,
        kIdPrintRange = 1072,
    };
    // Page hints, set by the chart view: when a page list makes sense.
    enum EPageHint : uint8_t {
        kHintFewCharts = 0x4,     // the first scenario holds fewer than two charts
        kHintFewSubCharts = 0x8,  // the current chart has fewer than two sub-charts
        kHintOnePage = 0x10,      // the page settings fit the chart on one page
    };
    static constexpr int kHelpTopic = 154;
    static constexpr int kMostCopies = 9999;

    // With takePrinterFromApp the printer settings start as the application's current ones;
    // else the caller sets them (SetPrinterSettings) before running the dialog. A simple dialog
    // has no print-what part and keeps the range's print what and linked-documents flag.
    CPrintDlgEx(const PrintRange& range, bool simple, bool selectionAllowed,
                bool takePrinterFromApp, QWidget* parent);
    ~CPrintDlgEx() override;

    // ---- Set before the dialog runs ----
    void SetNavigationArrows(bool checked, bool enabled);
    void SetPageHints(uint8_t hints) { m_pageHints = hints; }
    void SetPrinterLocked(bool locked) { m_printerLocked = locked; }
    void SetPrinterSettings(const CPrinterSettings& settings);
    // Hides the page range (for callers that always print every page).
    void SetPageRangeShown(bool shown) { m_pageRangeShown = shown; }

    // ---- Read after the dialog ----
    // The range as chosen: the dialog's copies and collation; the printer's own copy count then
    // becomes 1, since print jobs make their copies themselves.
    PrintRange GetPrintRange();
    const CPrinterSettings& GetPrinterSettings() const { return m_settings; }
    bool IsClosedAfterChange() const { return m_closedAfterChange; }
    bool GetNavigationArrows() const { return m_navigationArrows; }

    // A control by its id; null for one this dialog does not have.
    QWidget* Control(int id) const;

    int GetHelpContextId() const override { return kHelpTopic; }
    void accept() override;
    void reject() override;

protected:
    void OnInitDialog() override;

private:
    void BuildControls();
    void FillPrinters();
    void ShowPrinterDetails();
    void OnPrinterChosen(int index);
    void OnProperties();
    void StartChangeMode();
    void OnPrintWhat();
    int CheckedPrintWhat() const;
    void OnAllClicked();
    void OnPageListEdited();

    PrintRange m_range;
    CPrinterSettings m_settings;
    bool m_simple;
    bool m_selectionAllowed;
    bool m_navigationArrows = false;
    bool m_navigationArrowsEnabled = false;
    bool m_updating = false;
    bool m_printerLocked = false;
    bool m_closedAfterChange = false;
    bool m_pageRangeShown = true;
    uint8_t m_pageHints = 0;
    int m_savedPrinter = -1;
    // What OK read: the copies and whether they collate.
    int m_copies = 1;
    bool m_collateChecked = false;

    QComboBox* m_printer = nullptr;
    QPushButton* m_properties = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_type = nullptr;
    QLabel* m_where = nullptr;
    QLabel* m_comment = nullptr;
    QCheckBox* m_printToFile = nullptr;
    QSpinBox* m_copiesEdit = nullptr;
    QCheckBox* m_collate = nullptr;
    QGroupBox* m_rangeGroup = nullptr;
    QRadioButton* m_all = nullptr;
    QRadioButton* m_pages = nullptr;
    CPrintRangeEdit* m_pageList = nullptr;
    QLabel* m_hint = nullptr;
    QGroupBox* m_whatGroup = nullptr;
    QRadioButton* m_entireProject = nullptr;
    QRadioButton* m_currentChart = nullptr;
    QRadioButton* m_activeSubChart = nullptr;
    QRadioButton* m_selection = nullptr;
    QCheckBox* m_linkedDocuments = nullptr;
    QCheckBox* m_arrows = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

}  // namespace ywx
