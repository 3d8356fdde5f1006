#pragma once

#include <QDialog>
#include <cstdint>

class QCheckBox;
class QListWidget;

namespace ywx {

// "Format Date": picks the date layout, the time layout and whether the time and the prefix
// show, as one date-format word.
class CDateFormatDlg : public QDialog {
public:
    static constexpr int kHelpTopic = 6;

    explicit CDateFormatDlg(uint16_t word, QWidget* parent = nullptr);
    ~CDateFormatDlg() override;

    // The word the controls give now.
    uint16_t GetFormatWord() const;

    QListWidget* DateList() const { return m_dates; }
    QListWidget* TimeList() const { return m_times; }
    QCheckBox* IncludeTimeBox() const { return m_includeTime; }
    QCheckBox* IncludePrefixBox() const { return m_includePrefix; }

private:
    QListWidget* m_dates = nullptr;
    QListWidget* m_times = nullptr;
    QCheckBox* m_includeTime = nullptr;
    QCheckBox* m_includePrefix = nullptr;
};

}  // namespace ywx
