#pragma once

#include <QPointer>
#include <cstdint>

#include "ui/dialogs/CQVDialog.h"

class QCheckBox;

namespace ywx {

// "Save As Settings": what a chart save leaves out or converts, as flag bits.
class CSaveChartSettingsDlg : public CQVDialog {
public:
    enum ESaveSettingsFlags : int {
        kRemoveDataSource = 0x01,
        kFormulasToValues = 0x02,
        kExcludeUnusedFields = 0x04,
        kEmbedLinkedPictures = 0x08,
        kExcludeComments = 0x10,
    };
    enum : int {
        kDialogId = 13055,
        kIdEmbedLinkedPictures = 13072,
        kIdFormulasToValues = 12161,
        kIdExcludeUnusedFields = 13073,
        kIdRemoveDataSource = 12163,
        kIdExcludeComments = 12164,
    };

    CSaveChartSettingsDlg(int formatId, int flags, intptr_t extraValue, QWidget* parent = nullptr);

    int GetFlags() const { return m_flags; }
    void SetFlags(int flags) { m_flags = flags; }
    int GetFormatId() const { return m_formatId; }
    intptr_t GetExtraValue() const { return m_extraValue; }
    // The check box of a control id, or null.
    QCheckBox* Box(int controlId) const;

    void accept() override;

protected:
    void OnInitControls() override;

private:
    int m_formatId;
    int m_flags;
    intptr_t m_extraValue;
};

}  // namespace ywx
