/*
 * Translates the string ids of ribbon and file menu parts into command numbers, image numbers,
 * styles and sizes held in fixed tables. A lookup finds its row through a hash built on first use,
 * copies the numbers into the caller's record and returns true; for an unknown id it returns false
 * and leaves the record alone. Groups have no command in their table and draw an id from one
 * program-wide counter.
 */
#include "ui/ribbon/CRBRibbonFiller.h"

#include <QHash>
#include <atomic>

namespace nmQVUI::Ribbons {

namespace {

constexpr int kFirstRibbonCommandId = 62000;

struct SGroupRow {
    const char16_t* id;
    int image;
};
// The number is an image; a group's command id is made up in LookupGroup.
constexpr SGroupRow kGroups[] = {
    {u"group1", 60101},        {u"group3", 60102},          {u"group17", 60056},
    {u"group19", 60111},       {u"group32", 60087},         {u"groupDataExport", 60077},
    {u"groupViewPanels", 997}, {u"groupViewWindows", 1073},
};

struct SButtonRow {
    const char16_t* id;
    int command;
    int image;
    int style;
};
// Ids are unique within this table, but a command can also occur in another one: 57634 is copy1
// here and copy among the menu items, so a changed number has to be changed in both.
constexpr SButtonRow kButtons[] = {
    {u"copy1", 57634, 60101, 5},         {u"select1", 937, 60031, 6},
    {u"sellevel", 32888, 60103, 6},      {u"find1", 32787, 1060, 5},
    {u"pub.xls", 32801, 60116, 5},       {u"drexp", 32869, 60077, 5},
    {u"chdspthmb", 32781, 60056, 6},     {u"showBranch", 32786, 60094, 6},
    {u"chdspftrs", 353, -1, 4},          {u"zoom100", 32862, 60110, 5},
    {u"zoomin", 32778, 60111, 6},        {u"zoomout", 32779, 60112, 6},
    {u"zoomsel", 32783, 60113, 6},       {u"zoomfit", 32780, 60114, 6},
    {u"zoomwhl", 32908, 60115, 6},       {u"panelWelcome", 32777, 993, 6},
    {u"panelTemplates", 32776, 1002, 6}, {u"panelDirectory", 32773, 996, 6},
    {u"panelProfile", 32775, 997, 6},    {u"panelReport", 32774, 999, 6},
    {u"panelSearch", 33900, 1000, 6},    {u"panelSubCharts", 32772, 994, 6},
    {u"panelSummary", 32917, 1001, 6},   {u"panelQuickChart", 33901, 998, 6},
    {u"panelComments", 33906, 995, 6},   {u"panelTree", 33907, 1004, 6},
    {u"WindowsNew", 57648, 1073, 5},     {u"WindowsSwitch", 32995, 1078, 21},
    {u"WindowsCascade", 57650, 1072, 6}, {u"WindowsStack", 33902, 1071, 6},
};

struct SMenuItemRow {
    const char16_t* id;
    int command;
    int image;
};
constexpr SMenuItemRow kMenuItems[] = {
    {u"select3", 32874, -1},    {u"select4", 32875, -1},    {u"select5", 32876, -1},
    {u"select6", 32877, -1},    {u"select7", 32878, -1},    {u"select8", 32879, -1},
    {u"select9", 32880, -1},    {u"select10", 32881, -1},   {u"select11", 32882, -1},
    {u"select12", 32896, -1},   {u"select13", 32897, -1},   {u"select14", 32883, -1},
    {u"select15", 32884, -1},   {u"select15_2", 32931, -1}, {u"select16", 32885, -1},
    {u"select17", 32886, -1},   {u"select18", 32909, -1},   {u"select19", 32914, -1},
    {u"shwbox", 32855, -1},     {u"shwlns", 32856, -1},     {u"shwsmb", 32857, -1},
    {u"shwfld", 32858, -1},     {u"shwcmm", 32911, -1},     {u"showstts", 59393, -1},
    {u"copy", 57634, 60022},    {u"copycont", 32871, -1},   {u"find.next", 32889, -1},
    {u"find.photo", 32891, -1}, {u"blank", 32996, -1},
};

struct SComboRow {
    const char16_t* id;
    int command;
    int editable;
    int textFieldWidth;
    int dropDownWidth;
    uint32_t extraFlags;
};
constexpr SComboRow kCombos[] = {
    {u"displvl", 32785, 0, 60, 143, 0},
    {u"zoomlvl", 32782, 0, 60, 143, 0},
    {u"groups", 32800, 0, 75, 143, 0},
};

constexpr uint32_t kEntry = 0x10000000;
// Holds the bit of kEntry plus 0x08000000, so a test for the kEntry bit alone matches sub-entries
// too.
constexpr uint32_t kSubEntry = 0x18000000;
struct SFileRow {
    const char16_t* id;
    int command;
    int image;
    uint32_t flags;
};
// An entry and one of its sub-entries can share a command: saveas and saveas.all both send 57604,
// print and print.now both 57607. The string id, not the command, tells such rows apart.
constexpr SFileRow kFileItems[] = {
    {u"open", 57601, 60301, kEntry},
    {u"saveas", 57604, 60302, kEntry},
    {u"saveas.11", 933, 60307, kSubEntry},
    {u"saveas.11templ", 931, 60308, kSubEntry},
    {u"saveas.10", 934, 60303, kSubEntry},
    {u"saveas.jpeg", 935, 1055, kSubEntry},
    {u"saveas.xml", 928, 60309, kSubEntry},
    {u"saveas.all", 57604, 60302, kSubEntry},
    {u"print", 57607, 60310, kEntry},
    {u"print.now", 57607, 60310, kSubEntry},
    {u"print.preview", 57609, 60311, kSubEntry},
    {u"print.setup", 57606, 60312, kSubEntry},
    {u"set.opt", 32913, 964, kEntry},
    {u"close", 57602, 60313, kEntry},
};

// A table's rows by id, built once; ids compare exactly.
template <class Row, size_t N>
const Row* FindRow(const Row (&rows)[N], const QString& id)
{
    // The static belongs to one instantiation, that is to one pair of row type and row count, and
    // it captures the first table passed. A second table with the same row type and length would
    // be answered from the first one's rows, so each table has its own row type.
    static const QHash<QString, const Row*> index = [&rows] {
        QHash<QString, const Row*> map;
        for (const Row& row : rows) {
            // The hash points into the constant tables, which live as long as the program. Of two
            // rows with the same id the later one would win.
            map.insert(QString::fromUtf16(row.id), &row);
        }
        return map;
    }();
    return index.value(id, nullptr);
}

}  // namespace

int NextRibbonCommandId()
{
    static std::atomic<int> counter{kFirstRibbonCommandId};
    // The counter is raised before it is returned, so the first id is 62001. Being atomic, it
    // gives no id twice even when several threads ask.
    return ++counter;
}

bool CRBRibbonFiller::LookupGroup(const QString& id, SRibbonGroupRecord& out)
{
    const SGroupRow* row = FindRow(kGroups, id);
    if (row == nullptr) {
        return false;
    }
    // Each successful lookup uses up a number, so looking up the same group again gives it a
    // different id.
    out = {row->image, NextRibbonCommandId()};
    return true;
}

bool CRBRibbonFiller::LookupButton(const QString& id, RibbonButtonRecord& out)
{
    const SButtonRow* row = FindRow(kButtons, id);
    if (row == nullptr) {
        return false;
    }
    // A command of -1 asks for a generated id; no row in kButtons uses that at present, so each
    // button now keeps its table number.
    out = {row->command == -1 ? NextRibbonCommandId() : row->command, row->image, row->style};
    return true;
}

bool CRBRibbonFiller::LookupMenuItem(const QString& id, SRibbonMenuItemRecord& out)
{
    const SMenuItemRow* row = FindRow(kMenuItems, id);
    if (row == nullptr) {
        return false;
    }
    out = {row->command, row->image};
    return true;
}

bool CRBRibbonFiller::LookupCombo(const QString& id, RibbonComboRecord& out)
{
    const SComboRow* row = FindRow(kCombos, id);
    if (row == nullptr) {
        return false;
    }
    out = {row->command, row->editable, row->textFieldWidth, row->dropDownWidth, row->extraFlags};
    return true;
}

bool CFileMenuBtnItem::LookupFileMenuItem(const QString& id, FileMenuItemRecord& out)
{
    const SFileRow* row = FindRow(kFileItems, id);
    if (row == nullptr) {
        return false;
    }
    out = {row->command, row->image, row->flags};
    return true;
}

}  // namespace nmQVUI::Ribbons
