#pragma once

#include <QString>
#include <QStringList>

namespace ywx {

// The reader's options kept in the profile's section "Options", and the recent-file list of
// section "Recent File List". Values read back are clamped to what the program can use.
class CReaderOptions {
public:
    static constexpr int kDefaultRecentListCount = 4;
    // The most entries the menus show; the list itself keeps one more.
    static constexpr int kMaxRecentListCount = 9;
    static constexpr int kRecentListSize = 10;
    // UI styles 0 to 5; any other stored value is style 0.
    static constexpr int kUiStyleCount = 6;

    CReaderOptions() = default;
    virtual ~CReaderOptions() = default;

    // Reads the four options with their defaults; sets the process-wide values they feed.
    void Load();
    // Writes the four options.
    void Save() const;

    // Stores the count (clamped to 0..9) and the process-wide value the menus read.
    virtual void SetRecentListCount(int count);
    // Reads the recent-file list.
    virtual void LoadRecentFileList();
    void SaveRecentFileList() const;
    // Puts the path first, dropping its older entry and the oldest beyond the list's size.
    void AddToRecentFileList(const QString& path);
    // The entry; empty out of range or past the shown count.
    QString GetRecentFile(int index) const;
    const QStringList& GetRecentFiles() const { return m_recentFiles; }

    bool m_wheelZooms = true;
    int m_recentListCount = kDefaultRecentListCount;
    bool m_restoreLastDoc = false;
    int m_uiStyle = 0;

private:
    QStringList m_recentFiles;
};

// The process-wide values the chart view and the menus read.
void SetWheelZoomFlag(bool on);
bool GetWheelZoomFlag();
int GetShownRecentFileCount();

}  // namespace ywx
