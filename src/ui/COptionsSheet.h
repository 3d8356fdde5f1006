#pragma once

#include <QDialog>
#include <QString>
#include <QWidget>

class QCheckBox;
class QComboBox;

namespace ywx {

class CReaderOptions;

// "Preferences": reopening the last project at start, the colour scheme and how many recent
// files the menus list. It edits the options it is given only when OK is pressed.
class COptionsPropPage : public QWidget {
public:
    explicit COptionsPropPage(CReaderOptions* options, QWidget* parent = nullptr);

    // A typed count as the page takes it: a number from 1 to 9; below 1 or no number is 1.
    static int ValidateCount(const QString& text);
    // Takes the count typed so far, clamped, and shows it as taken.
    int ValidateCountBox();
    // Hands the page's values to the options.
    void OnOK();

    QCheckBox* RestoreBox() const { return m_restore; }
    QComboBox* StyleBox() const { return m_styles; }
    QComboBox* CountBox() const { return m_counts; }

protected:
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
class COptionsSheet : public QDialog {
public:
    explicit COptionsSheet(CReaderOptions* options, QWidget* parent = nullptr);

    COptionsPropPage* Page() const { return m_page; }

    void accept() override;

private:
    COptionsPropPage* m_page;
};

}  // namespace ywx
