// The Save As dialog's type list and its type manager: which entry a token preselects, which
// scopes and settings each entry offers, and the settings dialog's data-source box.
#include <gtest/gtest.h>

#include <QCheckBox>

#include "../FirstLightSupport.h"
#include "app/FileTypes.h"
#include "app/SaveTypeMgr.h"
#include "print/filedlg/CSaveChartSettingsDlg.h"
#include "util/ui/FileDialogRunner.h"

namespace {

using namespace ywx;

// Several tokens may share an entry: 25 and 29 both select entry 0, 26 and 30 both select entry 1.
// The token -1 also lands on entry 0 with extension qvx, so a caller without a usable token still
// gets a preselection.
TEST(SaveTypeListTest, TokensPreselectEntriesAndExtensions)
{
    const struct {
        int token;
        int entry;
        const char* extension;
    } cases[] = {
        {25, 0, "qvx"},  {29, 0, "qvx"},   {26, 1, "qvxt"}, {30, 1, "qvxt"},
        {21, 2, "qvx"},  {22, 3, "qvxt"},  {17, 4, "qvx"},  {18, 5, "qvxt"},
        {32, 6, "qvml"}, {260, 8, "jpeg"}, {28, 0, "qvx"},  {-1, 0, "qvx"},
    };
    // Entry and extension come from separate functions, so both are checked for every token; a
    // mismatch would preselect one type and append another type's extension.
    for (const auto& c : cases) {
        EXPECT_EQ(SaveTypeEntryOfToken(c.token), c.entry) << c.token;
        EXPECT_EQ(SaveDefaultExtensionOfToken(c.token), QString::fromLatin1(c.extension))
            << c.token;
    }
}

// The filter index counts from zero in list order, so the fifteen entries run from 0 to 14 and the
// last two are SVG and PDF. Inserting an entry shifts every index after it, here and in the type
// mapping.
TEST(SaveTypeListTest, TheListEndsWithTheVectorPicturesAndTheirExtensionsMapToThem)
{
    const QStringList entries = NameFiltersOfRequestFilter(SaveTypeListFilter());
    ASSERT_EQ(entries.size(), 15);
    EXPECT_EQ(entries.at(0), QStringLiteral("Drovannic Quorvin File (*.qvx)"));
    EXPECT_EQ(entries.at(7), QStringLiteral("HTML Document (*.html)"));
    EXPECT_EQ(entries.at(13), QStringLiteral("SVG Drawing (*.svg)"));
    EXPECT_EQ(entries.at(14), QStringLiteral("PDF Document (*.pdf)"));
    // SVG and PDF carry the two metafile type values, so code that switches on these types is
    // dealing with the vector pictures.
    EXPECT_EQ(FileTypeFromFilterIndex(13), kFileTypeMetafile);
    EXPECT_EQ(FileTypeFromFilterIndex(14), kFileTypeEnhancedMetafile);
    // A whole path is passed, and the upper-case extension must match as well.
    EXPECT_EQ(FileTypeFromExtension(QStringLiteral("/c/a.SVG")), kFileTypeMetafile);
    EXPECT_EQ(FileTypeFromExtension(QStringLiteral("/c/a.pdf")), kFileTypeEnhancedMetafile);
    // The metafile extensions keep their types, which then have no writer.
    EXPECT_EQ(FileTypeFromExtension(QStringLiteral("/c/a.wmf")), kFileTypeMetafile);
    EXPECT_EQ(FileTypeFromExtension(QStringLiteral("/c/a.emf")), kFileTypeEnhancedMetafile);
}

// Each entry has a mask of what can be saved under it. A mask of 0 means there is nothing to
// choose, and HasChoices follows from that.
TEST(SaveTypeManagerTest, ScopesSettingsAndTemplatesFollowTheEntry)
{
    qvtest::EnsureReaderStarted();
    // The two managers differ only in the first argument, which says whether there is a selection
    // to save.
    TSaveTypeMgr withSelection(true, false);
    TSaveTypeMgr withoutSelection(false, false);
    // Entries: 0 File 29, 1 Template 30, 2 2012 File 25, 3 2012 Template 26, 4 9 File 21,
    // 5 9 Template 22, 6 XML 4, 7 HTML, 8.. pictures.
    const struct {
        int entry;
        int mask;
        bool settings;
    } cases[] = {
        {0, 15, true}, {1, 4, false}, {2, 0, false}, {3, 0, false},  {4, 15, true},  {5, 4, false},
        {6, 14, true}, {7, 0, false}, {8, 0, false}, {11, 0, false}, {13, 0, false}, {14, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(withSelection.DefaultMask(c.entry), c.mask);
        EXPECT_EQ(withSelection.HasChoices(c.entry), c.mask != 0);
        // Without a selection the bit 8 drops out and the others stay: the XML entry's 14 becomes
        // 6, File's 15 becomes 7, and a template's 4 is unchanged.
        EXPECT_EQ(withoutSelection.DefaultMask(c.entry), c.mask & ~8);
        EXPECT_EQ(withSelection.SettingsEnabled(c.entry), c.settings);
    }
    EXPECT_EQ(withSelection.ItemCount(), 4);
    const char* texts[] = {"Project", "Chart", "Sub-chart", "Selection"};
    for (int i = 0; i < 4; ++i) {
        QString text;
        withSelection.ItemText(i, text);
        EXPECT_EQ(text, QString::fromLatin1(texts[i]));
        // The data of an item equals its position, 0 for the project up to 3 for the selection.
        EXPECT_EQ(withSelection.ItemData(i), i);
    }
    QString label;
    withSelection.LabelText(label);
    EXPECT_EQ(label, QStringLiteral("Save &what:"));
    EXPECT_TRUE(withSelection.HasSettings());
    std::vector<int> templates;
    EXPECT_TRUE(withSelection.GetTemplateFilters(templates));
    // These are positions in the entry list above, the three template entries, and not file type
    // values.
    EXPECT_EQ(templates, (std::vector<int>{1, 3, 5}));
}

// Each row gives the file type, whether a data source reference exists, and the flags the dialog
// opens with; the last two columns are the resulting state of the box. A forced removal shows as
// ticked but disabled, as for the XML type.
TEST(SaveSettingsDialogTest, TheDataSourceBoxFollowsTheTypeAndTheReference)
{
    qvtest::EnsureReaderStarted();
    const struct {
        EFileType type;
        bool hasSource;
        int flags;
        bool ticked;
        bool enabled;
    } cases[] = {
        // Without a reference there is nothing to remove.
        {kFileTypeProject, false, CSaveChartSettingsDlg::kRemoveDataSource, false, false},
        {kFileTypeProject, true, 0, false, true},
        {kFileTypeProject, true, CSaveChartSettingsDlg::kRemoveDataSource, true, true},
        // Older generations lose the reference: offered ticked, a project alone may keep it.
        {kFileTypeProject9, true, 0, true, true},
        {kFileTypeTemplate9, true, 0, true, false},
        {kFileTypeXml, true, 0, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.hasSource << " " << c.flags);
        CSaveSettingsDlg dialog(c.type, c.hasSource, c.flags);
        // The dialog is never shown here, so its boxes have to be set up explicitly before Box is
        // asked for one.
        dialog.EnsureInitialized();
        QCheckBox* box = dialog.Box(CSaveChartSettingsDlg::kIdRemoveDataSource);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->isChecked(), c.ticked);
        EXPECT_EQ(box->isEnabled(), c.enabled);
        EXPECT_EQ(dialog.GetHelpContextId(), 353);
    }
    // Opened with no flags, so what GetFlags returns can come only from the two boxes ticked
    // below.
    CSaveSettingsDlg dialog(kFileTypeProject, false, 0);
    dialog.EnsureInitialized();
    dialog.Box(CSaveChartSettingsDlg::kIdFormulasToValues)->setChecked(true);
    dialog.Box(CSaveChartSettingsDlg::kIdExcludeComments)->setChecked(true);
    // The flags are read after accept, as a caller would once the user has confirmed.
    dialog.accept();
    EXPECT_EQ(dialog.GetFlags(),
              CSaveChartSettingsDlg::kFormulasToValues | CSaveChartSettingsDlg::kExcludeComments);
}

}  // namespace
