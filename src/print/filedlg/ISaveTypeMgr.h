#pragma once

#include <QString>
#include <vector>

class QWidget;

namespace ywx {

// What a save command offers in the save dialog's row of choices, per file type. Filter
// indexes are 0-based.
class ISaveTypeMgr {
public:
    // Bit i set: item i is offered for the file type.
    virtual int DefaultMask(int filterIndex) = 0;
    // Whether the row shows for the file type.
    virtual bool HasChoices(int filterIndex) = 0;
    virtual int ItemCount() = 0;
    // The value the dialog returns as the save choice.
    virtual int ItemData(int index) = 0;
    virtual void ItemText(int index, QString& text) = 0;
    virtual void LabelText(QString& text) = 0;
    virtual bool HasSettings() = 0;
    virtual bool SettingsEnabled(int filterIndex) = 0;
    virtual void ShowSettings(int filterIndex, QWidget* dialog) = 0;
    // The file types that save templates; false when there are none.
    virtual bool GetTemplateFilters(std::vector<int>& filters) = 0;

protected:
    ~ISaveTypeMgr() = default;
};

// Indexes of the shared texts of the save choices.
enum ESaveChoiceText : int {
    kSaveChoiceProject = 0,
    kSaveChoiceChart = 1,
    kSaveChoiceSubChart = 2,
    kSaveChoiceSelection = 3,
    kSaveChoiceWhatLabel = 4,
    kSaveChoiceEncodingLabel = 5,
    kSaveChoiceAnsi = 6,
    kSaveChoiceUnicode = 7,
    kSaveChoiceTextCount = 8,
};

// A shared text of the save choices; empty for an unknown index.
QString GetSaveChoiceText(int index);

}  // namespace ywx
