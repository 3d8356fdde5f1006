/*
 * Supplies what a Save As dialog offers: its type list, the entry and extension to preselect, and
 * what each chosen type allows. Filter indexes are turned into file types first, and the type then
 * decides which Save what choices appear and whether settings can be opened. The flags kept by the
 * type manager pass into the settings dialog and come back on OK, so a second opening starts from
 * the last accepted options.
 */
#include "app/SaveTypeMgr.h"

#include <QCheckBox>
#include <array>

#include "util/StringTable.h"

namespace ywx {

namespace {

// The entries of the type list, in order: their filter texts; the types are
// FileTypeFromFilterIndex's.
constexpr std::array<int, 15> kTypeListStrings{
    6754, 6755, 6729, 6730, 6739, 6740, 6724, 6720, 6716, 6719, 6722, 6723, 6717, 6718, 6721,
};

struct STokenEntry {
    int token;
    int entry;
    const char* extension;
};

// Several tokens may share an entry: kFileTypeProject2012 and kFileTypeProject both pick entry 0
// with "qvx". A token without a row falls back to that same entry and extension.
constexpr STokenEntry kTokenEntries[] = {
    {kFileTypeProject2012, 0, "qvx"},   {kFileTypeProject, 0, "qvx"},
    {kFileTypeTemplate2012, 1, "qvxt"}, {kFileTypeTemplate, 1, "qvxt"},
    {kFileTypeProject9, 2, "qvx"},      {kFileTypeTemplate9, 3, "qvxt"},
    {kFileTypeProjectOld17, 4, "qvx"},  {kFileTypeTemplateOld18, 5, "qvxt"},
    {kFileTypeXmlNewest, 6, "qvml"},    {kFileTypeJpeg, 8, "jpeg"},
};
constexpr int kDefaultEntry = 0;
const QLatin1String kDefaultExtension("qvx");

// The project types whose saves take the Save As Settings.
constexpr int32_t kSettingsTypes[] = {kFileTypeXml,          kFileTypeProjectOld9,
                                      kFileTypeProjectOld13, kFileTypeProjectOld17,
                                      kFileTypeProject9,     kFileTypeProject};

const STokenEntry* FindToken(int token)
{
    for (const STokenEntry& entry : kTokenEntries) {
        if (entry.token == token) {
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace

QString SaveTypeListFilter()
{
    QString filter;
    for (const int id : kTypeListStrings) {
        filter += LoadResString(id);
    }
    return filter;
}

int SaveTypeEntryOfToken(int token)
{
    const STokenEntry* entry = FindToken(token);
    return entry != nullptr ? entry->entry : kDefaultEntry;
}

QString SaveDefaultExtensionOfToken(int token)
{
    const STokenEntry* entry = FindToken(token);
    return entry != nullptr ? QString::fromLatin1(entry->extension) : QString(kDefaultExtension);
}

// ---- The type manager ----

int TSaveTypeMgr::DefaultMask(int filterIndex)
{
    // Stays 0 for types without a case, such as kFileTypeJpeg, and HasChoices then answers false.
    int mask = 0;
    switch (FileTypeFromFilterIndex(filterIndex)) {
        case kFileTypeProject:
        case kFileTypeProject9:
        case kFileTypeProjectOld17:
            mask = kBitProject | kBitChart | kBitSubChart | kBitSelection;
            break;
        case kFileTypeTemplate:
        case kFileTypeTemplate9:
        case kFileTypeTemplateOld18:
            mask = kBitSubChart;
            break;
        case kFileTypeXml:
            mask = kBitChart | kBitSubChart | kBitSelection;
            break;
        default:
            break;
    }
    // The selection bit is taken out last, whatever the type: kFileTypeXml without a selection
    // keeps chart and sub-chart.
    if (!m_selectionAllowed) {
        mask &= ~kBitSelection;
    }
    return mask;
}

bool TSaveTypeMgr::SettingsEnabled(int filterIndex)
{
    const EFileType type = FileTypeFromFilterIndex(filterIndex);
    for (const int32_t settingsType : kSettingsTypes) {
        if (type == settingsType) {
            return true;
        }
    }
    return false;
}

void TSaveTypeMgr::ShowSettings(int filterIndex, QWidget* dialog)
{
    CSaveSettingsDlg settings(FileTypeFromFilterIndex(filterIndex), m_hasDataSource,
                              static_cast<int>(m_flags), dialog);
    // Cancel leaves both the flags and the opened mark untouched, so WereSettingsOpened tells of
    // an accepted dialog, not of one merely shown.
    if (settings.exec() != QDialog::Accepted) {
        return;
    }
    m_flags = static_cast<uint32_t>(settings.GetFlags());
    m_settingsOpened = true;
}

bool TSaveTypeMgr::GetTemplateFilters(std::vector<int>& filters)
{
    // Appended, so what the caller already has in the list stays; the numbers match the template
    // entries in kTokenEntries.
    filters.insert(filters.end(), {1, 3, 5});
    return true;
}

// ---- The settings dialog ----

CSaveSettingsDlg::CSaveSettingsDlg(EFileType type, bool hasDataSource, int flags, QWidget* parent)
    : CSaveChartSettingsDlg(type, flags, 0, parent), m_type(type), m_hasDataSource(hasDataSource)
{
}

void CSaveSettingsDlg::OnInitControls()
{
    CSaveChartSettingsDlg::OnInitControls();
    QCheckBox* dataSource = Box(kIdRemoveDataSource);
    if (dataSource == nullptr) {
        return;
    }
    // Without a data source there is nothing to remove, so the box is cleared and locked whatever
    // the type; this test has to come before those on the type.
    if (!m_hasDataSource) {
        dataSource->setChecked(false);
        dataSource->setEnabled(false);
        return;
    }
    // From kFileTypeProject upward the box keeps the state the base class left it in.
    if (m_type >= kFileTypeProject) {
        return;
    }
    // An older generation cannot keep the reference: offered ticked, and only a project may
    // keep it at all. The reader remembers no settings of earlier saves.
    dataSource->setChecked(true);
    dataSource->setEnabled(IsProjectFileType(m_type));
}

}  // namespace ywx
