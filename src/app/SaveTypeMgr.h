#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "app/FileTypes.h"
#include "print/filedlg/CSaveChartSettingsDlg.h"
#include "print/filedlg/ISaveTypeMgr.h"

namespace ywx {

// The Save As dialog's type list: the entries' filter texts joined, and the entry a
// preselection token picks with the default extension that goes with it.
QString SaveTypeListFilter();
int SaveTypeEntryOfToken(int token);
QString SaveDefaultExtensionOfToken(int token);

// What every chart save dialog offers beside its types: the Save what choice (Project, Chart,
// Sub-chart, Selection) and the options the settings dialog chose.
class TSaveChartBaseMgr : public ISaveTypeMgr {
public:
    TSaveChartBaseMgr(bool selectionAllowed, bool hasDataSource)
        : m_selectionAllowed(selectionAllowed), m_hasDataSource(hasDataSource)
    {
    }
    virtual ~TSaveChartBaseMgr() = default;

    bool HasChoices(int filterIndex) override { return DefaultMask(filterIndex) != 0; }
    int ItemCount() override { return kSaveChoiceSelection + 1; }
    int ItemData(int index) override { return index; }
    void ItemText(int index, QString& text) override { text = GetSaveChoiceText(index); }
    void LabelText(QString& text) override { text = GetSaveChoiceText(kSaveChoiceWhatLabel); }
    bool HasSettings() override { return true; }

    uint32_t GetFlags() const { return m_flags; }
    void SetFlags(uint32_t flags) { m_flags = flags; }
    bool IsSelectionAllowed() const { return m_selectionAllowed; }
    bool HasDataSource() const { return m_hasDataSource; }
    bool WereSettingsOpened() const { return m_settingsOpened; }

protected:
    uint32_t m_flags = 0;
    bool m_selectionAllowed;
    bool m_hasDataSource;
    bool m_settingsOpened = false;
};

// The type manager of the document's Save As dialog.
class TSaveTypeMgr final : public TSaveChartBaseMgr {
public:
    // The bits of the Save what choice.
    enum EScopeBit : int {
        kBitProject = 1 << kSaveChoiceProject,
        kBitChart = 1 << kSaveChoiceChart,
        kBitSubChart = 1 << kSaveChoiceSubChart,
        kBitSelection = 1 << kSaveChoiceSelection,
    };

    using TSaveChartBaseMgr::TSaveChartBaseMgr;

    int DefaultMask(int filterIndex) override;
    bool SettingsEnabled(int filterIndex) override;
    // The "Save As Settings" dialog for the entry; OK keeps its options.
    void ShowSettings(int filterIndex, QWidget* dialog) override;
    bool GetTemplateFilters(std::vector<int>& filters) override;
};

// "Save As Settings" for a chart save: the data-source box follows the chosen type and whether
// the project has a data source at all.
class CSaveSettingsDlg final : public CSaveChartSettingsDlg {
public:
    static constexpr int kHelpId = 353;

    CSaveSettingsDlg(EFileType type, bool hasDataSource, int flags, QWidget* parent = nullptr);
    int GetHelpContextId() const override { return kHelpId; }

protected:
    void OnInitControls() override;

private:
    EFileType m_type;
    bool m_hasDataSource;
};

}  // namespace ywx
