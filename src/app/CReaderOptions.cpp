/*
 * Carries the reader's options and the recent-file list between the profile and memory. Load and
 * SetRecentListCount also copy the wheel setting and the shown count into two atomics, which the
 * free functions hand to code that has no options object. AddToRecentFileList changes memory only,
 * so SaveRecentFileList has to follow for the change to last.
 */
#include "app/CReaderOptions.h"

#include <algorithm>
#include <atomic>

#include "app/AppProfile.h"
#include "util/pictures/CXImgDwnldr.h"

namespace ywx {

namespace {

const QString kOptions = QStringLiteral("Options");
const QString kRecentSection = QStringLiteral("Recent File List");
const QString kZoomWheel = QStringLiteral("ZoomWheel");
const QString kRecentListCount = QStringLiteral("RecentListCount");
const QString kRestoreLastDoc = QStringLiteral("RestoreLastDoc");
const QString kUiStyle = QStringLiteral("QVUIStyle");
// Set to 0 by hand to keep charts from fetching their photos from the web.
const QString kRemotePictures = QStringLiteral("RemotePictures");
// Longer texts are no path the program wrote.
constexpr int kMaxRecentPathLength = 4096;

std::atomic<bool> g_wheelZooms{true};
std::atomic<int> g_shownRecentFiles{CReaderOptions::kDefaultRecentListCount};

// Keys count from 1 and list indexes from 0: index 0 is File1, index 9 is File10.
QString RecentEntryKey(int index)
{
    return QStringLiteral("File%1").arg(index + 1);
}

}  // namespace

void SetWheelZoomFlag(bool on)
{
    g_wheelZooms = on;
}

bool GetWheelZoomFlag()
{
    return g_wheelZooms;
}

int GetShownRecentFileCount()
{
    return g_shownRecentFiles;
}

void CReaderOptions::Load()
{
    m_wheelZooms = AppProfile::GetInt(kOptions, kZoomWheel, 1) != 0;
    SetWheelZoomFlag(m_wheelZooms);
    // The setter clamps the value and publishes it: a stored 50 becomes 9.
    SetRecentListCount(AppProfile::GetInt(kOptions, kRecentListCount, kDefaultRecentListCount));
    m_restoreLastDoc = AppProfile::GetInt(kOptions, kRestoreLastDoc, 0) == 1;
    const int style = AppProfile::GetInt(kOptions, kUiStyle, 0);
    m_uiStyle = style >= 0 && style < kUiStyleCount ? style : 0;
    SetRemotePicturesAllowed(AppProfile::GetInt(kOptions, kRemotePictures, 1) != 0);
}

void CReaderOptions::Save() const
{
    // RemotePictures is read by Load but not written here, so a value set by hand stays.
    AppProfile::WriteInt(kOptions, kZoomWheel, m_wheelZooms ? 1 : 0);
    AppProfile::WriteInt(kOptions, kRecentListCount, m_recentListCount);
    AppProfile::WriteInt(kOptions, kRestoreLastDoc, m_restoreLastDoc ? 1 : 0);
    AppProfile::WriteInt(kOptions, kUiStyle, m_uiStyle);
}

void CReaderOptions::SetRecentListCount(int count)
{
    m_recentListCount = std::clamp(count, 0, kMaxRecentListCount);
    g_shownRecentFiles = m_recentListCount;
}

void CReaderOptions::LoadRecentFileList()
{
    m_recentFiles.clear();
    for (int i = 0; i < kRecentListSize; ++i) {
        const QString path = AppProfile::GetString(kRecentSection, RecentEntryKey(i));
        if (!path.isEmpty() && path.size() <= kMaxRecentPathLength &&
            !m_recentFiles.contains(path)) {
            m_recentFiles.append(path);
        }
    }
}

void CReaderOptions::SaveRecentFileList() const
{
    // Writes all ten slots: with three paths, File4 to File10 become empty, so entries of an
    // earlier, longer list do not return.
    for (int i = 0; i < kRecentListSize; ++i) {
        AppProfile::WriteString(kRecentSection, RecentEntryKey(i),
                                i < m_recentFiles.size() ? m_recentFiles.at(i) : QString());
    }
}

void CReaderOptions::AddToRecentFileList(const QString& path)
{
    if (path.isEmpty() || path.size() > kMaxRecentPathLength) {
        return;
    }
    // Paths compare as exact text, so two spellings of one file make two entries.
    m_recentFiles.removeAll(path);
    m_recentFiles.prepend(path);
    while (m_recentFiles.size() > kRecentListSize) {
        m_recentFiles.removeLast();
    }
}

QString CReaderOptions::GetRecentFile(int index) const
{
    // The shown count hides entries without removing them: with a count of 4, index 4 gives an
    // empty string while its path stays in the list.
    if (index < 0 || index >= m_recentListCount || index >= m_recentFiles.size()) {
        return {};
    }
    return m_recentFiles.at(index);
}

}  // namespace ywx
