/*
 * Turns numeric ids into the program's user-visible texts, translated into the current language.
 * The rows are compile-time data holding the English source texts. The first lookup builds a hash
 * from id to source text, and later lookups share it. LoadResString finds the source text there
 * and asks Qt for its translation on each call, so the hash holds nothing that depends on the
 * language. An id without a row gives an empty text and no error.
 */
#include "util/StringTable.h"

#include <QCoreApplication>
#include <QHash>
#include <iterator>

namespace ywx {

namespace {

// The translation context of every text of the table.
constexpr char kContext[] = "StringTable";

// A row ties the number callers use to the English text, which is also the key of its translation.
// Several ids may carry the same text: 12513, 12514, 13110 and 13229 are all "Print Preview".
// Since translations are found by context and source text, these four share one translation, and
// giving one of them its own wording means changing its source text. Such rows can't be merged
// without changing the callers, because each id is looked up by itself.
struct CResString {
    // The key of the lookup. The ids run from 101 to 61714, which is more than a signed 16-bit
    // number holds: 61714 squeezed into one would become -3822 and match no row. Keep ids in an
    // int on their way to LoadResString. The numbers need not be consecutive or sorted, so a new
    // row can stand beside the texts it belongs with.
    int id;
    // Points to a string literal, which lives as long as the program, so neither the row nor the
    // hash owns or frees it. QT_TRANSLATE_NOOP leaves the literal unchanged and only marks it for
    // Qt's translation tools, which is why its context has to be spelled out in each row and has
    // to equal kContext. Where a long text is written as several literals, they are joined with
    // nothing between them, so the space at a join must be inside one of the pieces, as in "please
    // check the " followed by "desired sub-charts to print."
    const char* text;
};

// One row per text; ids are those that stored settings and callers use. Keep them unique.
constexpr CResString kStrings[] = {
    // The default content of a new chart.
    {7001, QT_TRANSLATE_NOOP("StringTable", "<<Enter Your Chart Title Here>>")},
    {7002, QT_TRANSLATE_NOOP("StringTable", "Name")},
    {7003, QT_TRANSLATE_NOOP("StringTable", "Title")},
    // Names of the level groups of a chart.
    {7004, QT_TRANSLATE_NOOP("StringTable", "Groups")},
    {7005, QT_TRANSLATE_NOOP("StringTable", "Assistant Boxes")},
    {7006, QT_TRANSLATE_NOOP("StringTable", "Level")},
    {7007, QT_TRANSLATE_NOOP("StringTable", "Boxes")},
    // Field types, long names.
    {7008, QT_TRANSLATE_NOOP("StringTable", "General")},
    {7009, QT_TRANSLATE_NOOP("StringTable", "Zip Code")},
    {7010, QT_TRANSLATE_NOOP("StringTable", "Zip Code +4")},
    {7011, QT_TRANSLATE_NOOP("StringTable", "Phone Number")},
    {7012, QT_TRANSLATE_NOOP("StringTable", "Social Security Number")},
    {7013, QT_TRANSLATE_NOOP("StringTable", "Title")},
    {7014, QT_TRANSLATE_NOOP("StringTable", "Person's Name")},
    {7015, QT_TRANSLATE_NOOP("StringTable", "Date")},
    {7016, QT_TRANSLATE_NOOP("StringTable", "Number")},
    {7017, QT_TRANSLATE_NOOP("StringTable", "Money")},
    {7018, QT_TRANSLATE_NOOP("StringTable", "Percentage")},
    {7019, QT_TRANSLATE_NOOP("StringTable", "Picture")},
    {7044, QT_TRANSLATE_NOOP("StringTable", "E-mail")},
    // Names of a new chart and of its first sub-chart.
    {7034, QT_TRANSLATE_NOOP("StringTable", "Chart1")},
    {7041, QT_TRANSLATE_NOOP("StringTable", "Sub-chart1")},
    // Names of a summary or an index, and of a profile, made while a file is read.
    {7037, QT_TRANSLATE_NOOP("StringTable", "Directory1")},
    {7038, QT_TRANSLATE_NOOP("StringTable", "Profile1")},
    // The name of a new report, and the names a report's reader makes up.
    {7039, QT_TRANSLATE_NOOP("StringTable", "Report1")},
    {3305, QT_TRANSLATE_NOOP("StringTable", "Report%d")},
    // Formula functions.
    {3050, QT_TRANSLATE_NOOP("StringTable", "Allocation")},
    {3290, QT_TRANSLATE_NOOP("StringTable", "Average")},
    {3295, QT_TRANSLATE_NOOP("StringTable", "Non-zero Count")},
    {3291, QT_TRANSLATE_NOOP("StringTable", "Count")},
    {3051, QT_TRANSLATE_NOOP("StringTable", "Day")},
    {3035, QT_TRANSLATE_NOOP("StringTable", "Equals")},
    {3292, QT_TRANSLATE_NOOP("StringTable", "Fraction of Total")},
    {3044, QT_TRANSLATE_NOOP("StringTable", "Len")},
    {3042, QT_TRANSLATE_NOOP("StringTable", "Lower")},
    {3058, QT_TRANSLATE_NOOP("StringTable", "Map Field for")},
    // The status line while auxiliary lines are routed.
    {3039, QT_TRANSLATE_NOOP("StringTable", "Auxline building...")},
    // The caption of a chart view's overview window when the document has no title.
    {3001, QT_TRANSLATE_NOOP("StringTable", "Thumbnail Window")},
    // The heading of a box's list of the other managers it reports to.
    {3059, QT_TRANSLATE_NOOP("StringTable", "Also reports to:")},
    {3293, QT_TRANSLATE_NOOP("StringTable", "Maximum")},
    {3294, QT_TRANSLATE_NOOP("StringTable", "Minimum")},
    {3045, QT_TRANSLATE_NOOP("StringTable", "Month")},
    {3049, QT_TRANSLATE_NOOP("StringTable", "Occurrences")},
    {3296, QT_TRANSLATE_NOOP("StringTable", "Product")},
    {3300, QT_TRANSLATE_NOOP("StringTable", "ReportsTo")},
    {3053, QT_TRANSLATE_NOOP("StringTable", "Left")},
    {3048, QT_TRANSLATE_NOOP("StringTable", "Sub-levels")},
    {3055, QT_TRANSLATE_NOOP("StringTable", "Mid")},
    {3054, QT_TRANSLATE_NOOP("StringTable", "Right")},
    {3297, QT_TRANSLATE_NOOP("StringTable", "Standard Deviation")},
    {3298, QT_TRANSLATE_NOOP("StringTable", "Total")},
    {3043, QT_TRANSLATE_NOOP("StringTable", "Trim")},
    {3047, QT_TRANSLATE_NOOP("StringTable", "Level")},
    {3041, QT_TRANSLATE_NOOP("StringTable", "Upper")},
    {3299, QT_TRANSLATE_NOOP("StringTable", "Variance")},
    {3046, QT_TRANSLATE_NOOP("StringTable", "Year")},
    // Names and heading suffix of the book pages of a printed chart.
    {3002, QT_TRANSLATE_NOOP("StringTable", "Continued")},
    {3010, QT_TRANSLATE_NOOP("StringTable", "Index")},
    {3011, QT_TRANSLATE_NOOP("StringTable", "Cover")},
    {3012, QT_TRANSLATE_NOOP("StringTable", "Content")},
    // Labels of the date field codes of headers and footers (trailing spaces included).
    {3003, QT_TRANSLATE_NOOP("StringTable", "Last Printed ")},
    {3004, QT_TRANSLATE_NOOP("StringTable", "Creation Date ")},
    {3005, QT_TRANSLATE_NOOP("StringTable", "Last Modified  ")},
    {3006, QT_TRANSLATE_NOOP("StringTable", "Current Date ")},
    {3038, QT_TRANSLATE_NOOP("StringTable", "Refreshed ")},
    // Formula scopes.
    {3287, QT_TRANSLATE_NOOP("StringTable", "Entire Chart")},
    {3279, QT_TRANSLATE_NOOP("StringTable", "All Mgrs Exclusive")},
    {3280, QT_TRANSLATE_NOOP("StringTable", "All Mgrs Inclusive")},
    {3282, QT_TRANSLATE_NOOP("StringTable", "Branch Excl. Mgr")},
    {3281, QT_TRANSLATE_NOOP("StringTable", "Branch and Mgr")},
    {3288, QT_TRANSLATE_NOOP("StringTable", "Level")},
    {3284, QT_TRANSLATE_NOOP("StringTable", "Current Mgr")},
    {3283, QT_TRANSLATE_NOOP("StringTable", "Co-workers")},
    {3036, QT_TRANSLATE_NOOP("StringTable", "Self")},
    {3286, QT_TRANSLATE_NOOP("StringTable", "Dir Subordinates")},
    {3285, QT_TRANSLATE_NOOP("StringTable", "Dir Sub and Mgr")},
    {3289, QT_TRANSLATE_NOOP("StringTable", "Top of Chart")},
    // The name of the project's built-in criteria.
    {7035, QT_TRANSLATE_NOOP("StringTable", "All Boxes")},
    // The name of the project's built-in date constant.
    {7042, QT_TRANSLATE_NOOP("StringTable", "TODAY")},
    // Field types, short names.
    {7020, QT_TRANSLATE_NOOP("StringTable", "Text")},
    {7021, QT_TRANSLATE_NOOP("StringTable", "ZIP")},
    {7022, QT_TRANSLATE_NOOP("StringTable", "ZIP4")},
    {7023, QT_TRANSLATE_NOOP("StringTable", "PHN")},
    {7024, QT_TRANSLATE_NOOP("StringTable", "SSN")},
    {7025, QT_TRANSLATE_NOOP("StringTable", "Title")},
    {7026, QT_TRANSLATE_NOOP("StringTable", "Name")},
    {7027, QT_TRANSLATE_NOOP("StringTable", "Date")},
    {7028, QT_TRANSLATE_NOOP("StringTable", "Amount")},
    {7029, QT_TRANSLATE_NOOP("StringTable", "Money")},
    {7030, QT_TRANSLATE_NOOP("StringTable", "Percentage")},
    {7031, QT_TRANSLATE_NOOP("StringTable", "Picture")},
    // Errors of the expression parser.
    {12114, QT_TRANSLATE_NOOP("StringTable", "Expected field name")},
    {12115, QT_TRANSLATE_NOOP("StringTable", "Expected expression")},
    {12116, QT_TRANSLATE_NOOP("StringTable", "Could not find a field with the given name")},
    {12117, QT_TRANSLATE_NOOP("StringTable", "Expected a closing bracket")},
    {12118, QT_TRANSLATE_NOOP("StringTable", "Unexpected symbol")},
    {12148, QT_TRANSLATE_NOOP("StringTable",
                              "The AnyField operator can be used only in sub-expressions like "
                              "\"AnyField LIKE \"120 %\" and can not be used with mathematical "
                              "operators.")},
    {12149, QT_TRANSLATE_NOOP("StringTable", "Type mismatch")},
    {12215, QT_TRANSLATE_NOOP("StringTable", "Can not use this formula field for groups")},
    {12226, QT_TRANSLATE_NOOP("StringTable", "Wrong date format")},
    {13061, QT_TRANSLATE_NOOP("StringTable",
                              "Criteria content value is missing. Please add criteria content "
                              "value in quotes.")},
    {13062, QT_TRANSLATE_NOOP("StringTable", "Criteria comparison value is missing.")},
    {13063, QT_TRANSLATE_NOOP("StringTable", "Criteria field name value is missing or incorrect.")},
    // Picture status texts and the picture download status line.
    {8003, QT_TRANSLATE_NOOP("StringTable", "Okay")},
    {8004, QT_TRANSLATE_NOOP("StringTable", "Generic Error")},
    {8005, QT_TRANSLATE_NOOP("StringTable", "Invalid Parameter")},
    {8006, QT_TRANSLATE_NOOP("StringTable", "Out Of Memory")},
    {8007, QT_TRANSLATE_NOOP("StringTable", "Object Busy")},
    {8008, QT_TRANSLATE_NOOP("StringTable", "Insufficient Buffer")},
    {8009, QT_TRANSLATE_NOOP("StringTable", "Not implemented")},
    {8010, QT_TRANSLATE_NOOP("StringTable", "Win32 Error")},
    {8011, QT_TRANSLATE_NOOP("StringTable", "Wrong State")},
    {8012, QT_TRANSLATE_NOOP("StringTable", "Aborted")},
    {8013, QT_TRANSLATE_NOOP("StringTable", "File Not Found")},
    {8014, QT_TRANSLATE_NOOP("StringTable", "Value Overflow")},
    {8015, QT_TRANSLATE_NOOP("StringTable", "Access Denied")},
    {8016, QT_TRANSLATE_NOOP("StringTable", "Unknown Image Format")},
    {8017, QT_TRANSLATE_NOOP("StringTable", "Font Family Not Found")},
    {8018, QT_TRANSLATE_NOOP("StringTable", "Downloading %d images...")},
    {8019, QT_TRANSLATE_NOOP("StringTable", "Not True Type Font")},
    {8020, QT_TRANSLATE_NOOP("StringTable", "Unsupported GdiPlus Version")},
    {8021, QT_TRANSLATE_NOOP("StringTable", "Not GdiPlus Initialized")},
    {8022, QT_TRANSLATE_NOOP("StringTable", "Property Not Found")},
    {8023, QT_TRANSLATE_NOOP("StringTable", "Property Not Supported")},
    {8024, QT_TRANSLATE_NOOP("StringTable", " (%d failed)")},
    // Messages of number entry.
    {12057, QT_TRANSLATE_NOOP("StringTable", "This is not a valid measurement.")},
    {12058, QT_TRANSLATE_NOOP("StringTable", "The number must be between %d and %d.")},
    // Messages of the command line.
    {6742, QT_TRANSLATE_NOOP("StringTable",
                             "When specifying position and reports to field, both "
                             "hpos and hrepto parameters must be used.")},
    // Names of the user's chart folders.
    {12216, QT_TRANSLATE_NOOP("StringTable", "My Charts")},
    {12217, QT_TRANSLATE_NOOP("StringTable", "Templates")},
    {12466, QT_TRANSLATE_NOOP("StringTable", "Symbols")},
    {61259, QT_TRANSLATE_NOOP("StringTable", "Reports")},
    // Display names of the named colours, in the order of the colour table.
    {12345, QT_TRANSLATE_NOOP("StringTable", "black")},
    {12346, QT_TRANSLATE_NOOP("StringTable", "brown")},
    {12347, QT_TRANSLATE_NOOP("StringTable", "dark olive green")},
    {12348, QT_TRANSLATE_NOOP("StringTable", "dark green")},
    {12349, QT_TRANSLATE_NOOP("StringTable", "dark teal")},
    {12350, QT_TRANSLATE_NOOP("StringTable", "dark blue")},
    {12351, QT_TRANSLATE_NOOP("StringTable", "indigo")},
    {12352, QT_TRANSLATE_NOOP("StringTable", "dark grey")},
    {12353, QT_TRANSLATE_NOOP("StringTable", "dark red")},
    {12354, QT_TRANSLATE_NOOP("StringTable", "orange")},
    {12355, QT_TRANSLATE_NOOP("StringTable", "dark yellow")},
    {12356, QT_TRANSLATE_NOOP("StringTable", "green")},
    {12357, QT_TRANSLATE_NOOP("StringTable", "teal")},
    {12358, QT_TRANSLATE_NOOP("StringTable", "blue")},
    {12359, QT_TRANSLATE_NOOP("StringTable", "blue-grey")},
    {12360, QT_TRANSLATE_NOOP("StringTable", "grey-40")},
    {12361, QT_TRANSLATE_NOOP("StringTable", "red")},
    {12362, QT_TRANSLATE_NOOP("StringTable", "light orange")},
    {12363, QT_TRANSLATE_NOOP("StringTable", "lime")},
    {12364, QT_TRANSLATE_NOOP("StringTable", "sea green")},
    {12365, QT_TRANSLATE_NOOP("StringTable", "aqua")},
    {12366, QT_TRANSLATE_NOOP("StringTable", "light blue")},
    {12367, QT_TRANSLATE_NOOP("StringTable", "violet")},
    {12368, QT_TRANSLATE_NOOP("StringTable", "grey-50")},
    {12369, QT_TRANSLATE_NOOP("StringTable", "pink")},
    {12370, QT_TRANSLATE_NOOP("StringTable", "gold")},
    {12371, QT_TRANSLATE_NOOP("StringTable", "yellow")},
    {12372, QT_TRANSLATE_NOOP("StringTable", "bright green")},
    {12373, QT_TRANSLATE_NOOP("StringTable", "turquoise")},
    {12374, QT_TRANSLATE_NOOP("StringTable", "skyblue")},
    {12375, QT_TRANSLATE_NOOP("StringTable", "plum")},
    {12376, QT_TRANSLATE_NOOP("StringTable", "light grey")},
    {12377, QT_TRANSLATE_NOOP("StringTable", "rose")},
    {12378, QT_TRANSLATE_NOOP("StringTable", "tan")},
    {12379, QT_TRANSLATE_NOOP("StringTable", "light yellow")},
    {12380, QT_TRANSLATE_NOOP("StringTable", "pale green")},
    {12381, QT_TRANSLATE_NOOP("StringTable", "pale turquoise")},
    {12382, QT_TRANSLATE_NOOP("StringTable", "pale blue")},
    {12383, QT_TRANSLATE_NOOP("StringTable", "lavender")},
    {12384, QT_TRANSLATE_NOOP("StringTable", "white")},
    // Data export: table text, sort keys, templates and the field choice.
    {3037, QT_TRANSLATE_NOOP("StringTable", "EMBEDDED")},
    {12109, QT_TRANSLATE_NOOP("StringTable", "Export Data Sort")},
    {12124, QT_TRANSLATE_NOOP("StringTable", "<Level by Level>")},
    {12125, QT_TRANSLATE_NOOP("StringTable", "<Hierarchy Order>")},
    {12166, QT_TRANSLATE_NOOP("StringTable", "<none>")},
    {12167, QT_TRANSLATE_NOOP("StringTable", "<Manager>")},
    {12168, QT_TRANSLATE_NOOP("StringTable", "ReportsTo")},
    {12169, QT_TRANSLATE_NOOP("StringTable", "Table Files (*.qvt)|*.qvt|All Files (*.*)|*.*||")},
    {12108, QT_TRANSLATE_NOOP("StringTable", "Refresh Sort")},
    {12218, QT_TRANSLATE_NOOP("StringTable", "Send to Excel")},
    {12219, QT_TRANSLATE_NOOP("StringTable", "Send to Word")},
    {12266, QT_TRANSLATE_NOOP("StringTable", "Push Data Select Fields")},
    {12313, QT_TRANSLATE_NOOP("StringTable", "Export Data")},
    {12598, QT_TRANSLATE_NOOP("StringTable", "File creating error:\r\n%s")},
    {12613, QT_TRANSLATE_NOOP("StringTable", "Nothing to copy")},
    {12663, QT_TRANSLATE_NOOP("StringTable", "File")},
    {12816, QT_TRANSLATE_NOOP("StringTable", "Clipboard")},
    {13108, QT_TRANSLATE_NOOP("StringTable", "Push Data Sort")},
    {61440, QT_TRANSLATE_NOOP("StringTable", "Open")},
    {61441, QT_TRANSLATE_NOOP("StringTable", "Save As")},
    // Spreadsheet export.
    {61241, QT_TRANSLATE_NOOP("StringTable", "Can't open Excel application")},
    // The open and save dialogs.
    {12047, QT_TRANSLATE_NOOP("StringTable", "&Open")},
    {12048, QT_TRANSLATE_NOOP("StringTable", "&Save")},
    {12227, QT_TRANSLATE_NOOP("StringTable", "Image not found.")},
    // The Apply Design Template dialog.
    {12470, QT_TRANSLATE_NOOP("StringTable", "Template Files (*.qvxt)|*.qvxt||")},
    {12471, QT_TRANSLATE_NOOP("StringTable", "Apply Design Template")},
    {13075, QT_TRANSLATE_NOOP("StringTable", "S&ettings...")},
    // The save choices.
    {12233, QT_TRANSLATE_NOOP("StringTable", "Project")},
    {12234, QT_TRANSLATE_NOOP("StringTable", "Chart")},
    {12235, QT_TRANSLATE_NOOP("StringTable", "Sub-chart")},
    {12236, QT_TRANSLATE_NOOP("StringTable", "Selection")},
    {12177, QT_TRANSLATE_NOOP("StringTable", "Save &what:")},
    {12186, QT_TRANSLATE_NOOP("StringTable", "&Encoding:")},
    // The Summary and Comments panels.
    {12225,
     QT_TRANSLATE_NOOP("StringTable", "That command cannot be used on multiple selections.")},
    {12393, QT_TRANSLATE_NOOP("StringTable", "No summary defined")},
    {12447, QT_TRANSLATE_NOOP("StringTable", "Comments")},
    {12456, QT_TRANSLATE_NOOP("StringTable", "Summary")},
    {12457, QT_TRANSLATE_NOOP("StringTable", "Click here to define Summary")},
    {13109, QT_TRANSLATE_NOOP("StringTable", "Print")},
    {13110, QT_TRANSLATE_NOOP("StringTable", "Print Preview")},
    {13111, QT_TRANSLATE_NOOP("StringTable", "Copy")},
    {13112, QT_TRANSLATE_NOOP("StringTable", "Send To Excel")},
    {13115, QT_TRANSLATE_NOOP("StringTable", "Previous Comment")},
    {13116, QT_TRANSLATE_NOOP("StringTable", "Next Comment")},
    {13118, QT_TRANSLATE_NOOP("StringTable", "Page Setup")},
    {13228, QT_TRANSLATE_NOOP("StringTable", "Print Summary")},
    {13229, QT_TRANSLATE_NOOP("StringTable", "Print Preview")},
    {13230, QT_TRANSLATE_NOOP("StringTable", "Copy Summary")},
    {13231, QT_TRANSLATE_NOOP("StringTable", "Send Summary to Excel")},
    {13232, QT_TRANSLATE_NOOP("StringTable", "Edit Summary")},
    {61226, QT_TRANSLATE_NOOP("StringTable", "Sub-chart")},
    {61227, QT_TRANSLATE_NOOP("StringTable", "Name")},
    {61228, QT_TRANSLATE_NOOP("StringTable", "Author")},
    {61229, QT_TRANSLATE_NOOP("StringTable", "Comment")},
    // Staging-area panel.
    {12185, QT_TRANSLATE_NOOP("StringTable", "Release a box here to move to staging.")},
    {13259, QT_TRANSLATE_NOOP("StringTable", "Staging Area")},
    // Tree panel.
    {12448, QT_TRANSLATE_NOOP("StringTable", "Tree")},
    {12076, QT_TRANSLATE_NOOP("StringTable", "Level %d")},
    // The Directory panel and its grid.
    {12195, QT_TRANSLATE_NOOP("StringTable", "Directory")},
    {12201, QT_TRANSLATE_NOOP("StringTable", "Dynamic")},
    {12202, QT_TRANSLATE_NOOP("StringTable", "Selection only")},
    {12203, QT_TRANSLATE_NOOP("StringTable", "All Orphans")},
    {12204, QT_TRANSLATE_NOOP("StringTable", "Entire chart")},
    {12205, QT_TRANSLATE_NOOP("StringTable", "All Records")},
    {12206, QT_TRANSLATE_NOOP("StringTable", "Dynamic (Limit to sub-chart)")},
    {12224, QT_TRANSLATE_NOOP("StringTable", "Click here to create a Directory")},
    {12340, QT_TRANSLATE_NOOP("StringTable", "Unable to open link")},
    {12395, QT_TRANSLATE_NOOP("StringTable", "No directories defined")},
    // The Profile panel.
    {12196, QT_TRANSLATE_NOOP("StringTable", "Profile")},
    {12396, QT_TRANSLATE_NOOP("StringTable", "No profiles defined")},
    {12153, QT_TRANSLATE_NOOP("StringTable", "Print Profile")},
    {12514, QT_TRANSLATE_NOOP("StringTable", "Print Preview")},
    {12154, QT_TRANSLATE_NOOP("StringTable", "Copy Profile")},
    {12155, QT_TRANSLATE_NOOP("StringTable", "Send Profile to Excel")},
    {13024, QT_TRANSLATE_NOOP("StringTable", "Previous")},
    {13026, QT_TRANSLATE_NOOP("StringTable", "Next")},
    // The Reports panel.
    {12197, QT_TRANSLATE_NOOP("StringTable", "Reports")},
    {12228, QT_TRANSLATE_NOOP("StringTable", "Click here to create a Report")},
    {12394, QT_TRANSLATE_NOOP("StringTable", "No reports defined")},
    {12252, QT_TRANSLATE_NOOP("StringTable", "Select report")},
    {12182, QT_TRANSLATE_NOOP("StringTable", "Can't open Excel application")},
    {12179, QT_TRANSLATE_NOOP("StringTable", "Print Report")},
    {12180, QT_TRANSLATE_NOOP("StringTable", "Copy Report")},
    {12181, QT_TRANSLATE_NOOP("StringTable", "Send Report to Excel")},
    {12830, QT_TRANSLATE_NOOP("StringTable", "Page Setup")},
    {12462, QT_TRANSLATE_NOOP("StringTable", "%s (Column %d)")},
    {12172, QT_TRANSLATE_NOOP("StringTable", "Print Directory")},
    {12173, QT_TRANSLATE_NOOP("StringTable", "Copy Directory")},
    {12174, QT_TRANSLATE_NOOP("StringTable", "Send Directory to Excel")},
    {12504, QT_TRANSLATE_NOOP("StringTable", "Navigate To Person")},
    {12509, QT_TRANSLATE_NOOP("StringTable", "Sort...")},
    {12513, QT_TRANSLATE_NOOP("StringTable", "Print Preview")},
    {12809, QT_TRANSLATE_NOOP("StringTable", "Select All")},
    // The Find by Photo panel.
    {12964, QT_TRANSLATE_NOOP("StringTable", "Find by Photo")},
    {12999, QT_TRANSLATE_NOOP("StringTable", "Current sub-chart")},
    {12998, QT_TRANSLATE_NOOP("StringTable", "Current hierarchy")},
    {12997, QT_TRANSLATE_NOOP("StringTable", "All chart")},
    // Printing and print preview of charts.
    {61507, QT_TRANSLATE_NOOP("StringTable", "Page %u")},
    {61508, QT_TRANSLATE_NOOP("StringTable", "Page %u\nPages %u-%u\n")},
    {61509, QT_TRANSLATE_NOOP("StringTable", "prn")},
    {61510, QT_TRANSLATE_NOOP("StringTable", "Output.prn")},
    {61511, QT_TRANSLATE_NOOP("StringTable", "Printer Files (*.prn)|*.prn|All Files (*.*)|*.*||")},
    {61512, QT_TRANSLATE_NOOP("StringTable", "Print to File")},
    {61702, QT_TRANSLATE_NOOP("StringTable", "Could not start print job.")},
    {61705, QT_TRANSLATE_NOOP("StringTable", "Command failed.")},
    {12819, QT_TRANSLATE_NOOP("StringTable", " - Preview")},
    // The print dialog, text printing, the preview's page text and linked documents.
    {12194, QT_TRANSLATE_NOOP("StringTable", "The print range is not valid.")},
    {12231, QT_TRANSLATE_NOOP("StringTable", "Close")},
    {12627, QT_TRANSLATE_NOOP("StringTable", "Default printer is absent")},
    {12637, QT_TRANSLATE_NOOP("StringTable", "Page %u of %u\nPages %u-%u of %u")},
    {12660, QT_TRANSLATE_NOOP("StringTable", "Printed %d of %d")},
    {12818, QT_TRANSLATE_NOOP("StringTable", "Quorvin Sub-chart Tree")},
    {12993, QT_TRANSLATE_NOOP("StringTable", "Find")},
    // Search panel.
    {12056, QT_TRANSLATE_NOOP("StringTable", "Entire Chart")},
    {12398, QT_TRANSLATE_NOOP("StringTable", "Active sub-chart")},
    {12147, QT_TRANSLATE_NOOP("StringTable", "Orphans w/ Mgr")},
    {12162, QT_TRANSLATE_NOOP("StringTable", "Orphans w/o Mgr")},
    {12261, QT_TRANSLATE_NOOP("StringTable", "There are no results to display")},
    {12385, QT_TRANSLATE_NOOP("StringTable", "Click here to search in advanced mode")},
    {12386, QT_TRANSLATE_NOOP("StringTable", "Click here to search in standard mode")},
    {12391, QT_TRANSLATE_NOOP("StringTable", "Search")},
    {12397, QT_TRANSLATE_NOOP("StringTable", "Click here to define Search results")},
    {12406, QT_TRANSLATE_NOOP("StringTable", "Sub-charts panel")},
    {12407, QT_TRANSLATE_NOOP("StringTable",
                              "Click here to show Sub-charts panel below the Search panel")},
    {12420, QT_TRANSLATE_NOOP("StringTable", "Click here to hide Sub-charts panel")},
    {12222, QT_TRANSLATE_NOOP("StringTable", "Click here to view drag && drop information")},
    {12223, QT_TRANSLATE_NOOP("StringTable", "Drag && Drop")},
    {12455, QT_TRANSLATE_NOOP("StringTable", "No search defined")},
    {12547, QT_TRANSLATE_NOOP("StringTable", "Basic")},
    {12556, QT_TRANSLATE_NOOP("StringTable", "Advanced")},
    {13058, QT_TRANSLATE_NOOP("StringTable", "Search What:")},
    {13029, QT_TRANSLATE_NOOP("StringTable", "&Print Search Results...")},
    {13031, QT_TRANSLATE_NOOP("StringTable", "Print Pre&view")},
    {13032, QT_TRANSLATE_NOOP("StringTable", "Copy &Search Results")},
    {13033, QT_TRANSLATE_NOOP("StringTable", "Send Search Results to E&xcel")},
    {13038, QT_TRANSLATE_NOOP("StringTable", "&Modify Search Settings...")},
    // The Sub-charts panel and its export.
    {12097, QT_TRANSLATE_NOOP("StringTable",
                              "No sub-charts were selected, please check the "
                              "desired sub-charts to print.")},
    {12098, QT_TRANSLATE_NOOP("StringTable",
                              "No sub-charts were selected, please check the "
                              "desired sub-charts to copy.")},
    {12099, QT_TRANSLATE_NOOP("StringTable",
                              "No sub-charts were selected, please check the "
                              "desired sub-charts to Send to Excel.")},
    {12187, QT_TRANSLATE_NOOP("StringTable", "Check All")},
    {12538, QT_TRANSLATE_NOOP("StringTable", "Uncheck All")},
    {12188, QT_TRANSLATE_NOOP("StringTable", "Print Sub-charts")},
    {12815, QT_TRANSLATE_NOOP("StringTable", "Export Data")},
    {12190, QT_TRANSLATE_NOOP("StringTable", "Send Sub-charts to Excel")},
    {12191, QT_TRANSLATE_NOOP("StringTable",
                              "Microsoft Excel 2007 Workbook (*.xlsx)|*.xlsx|"
                              "Microsoft Excel Workbook (*.xls)|*.xls|")},
    {12193, QT_TRANSLATE_NOOP("StringTable",
                              "Comma Separated (*.csv)|*.csv|Tab Separated (*.txt)|*.txt||")},
    {12199, QT_TRANSLATE_NOOP("StringTable", "Tab Separated (*.txt)|*.txt||")},
    {12211, QT_TRANSLATE_NOOP("StringTable", "Sub-charts")},
    {12230, QT_TRANSLATE_NOOP("StringTable", "Chart Palette")},
    {12623, QT_TRANSLATE_NOOP("StringTable", "Tree Info")},
    {12624, QT_TRANSLATE_NOOP("StringTable", "Print sub-chart tree")},
    {12625, QT_TRANSLATE_NOOP("StringTable", "Copy sub-chart tree to clipboard")},
    {12626, QT_TRANSLATE_NOOP("StringTable", "Export sub-chart tree")},
    {12831, QT_TRANSLATE_NOOP("StringTable", "Sub-chart")},
    // Spreadsheet export, field identification, the callout and the org unit dialog.
    {2000, QT_TRANSLATE_NOOP("StringTable",
                             "Excel Error:\nCode = %08lx\nCode meaning = %s\n"
                             "Source = %s\nDescription = %s\n")},
    {2002, QT_TRANSLATE_NOOP("StringTable",
                             "The .xls workbook format cannot be written; "
                             "save as .xlsx")},
    {12473, QT_TRANSLATE_NOOP("StringTable",
                              "Name;Job Title;Employee ID;Hire Date;"
                              "Worker Category;Email Address;Work Phone;"
                              "Work Location;Department;Business Unit;"
                              "Date of Birth;Ethnicity;IsHispanic;Gender;Photo;"
                              "Cost Center;FLSA Status;Employee Status;Salary;"
                              "Salary Grade;Scheduled Hours;"
                              "Last Performance Review Date;Performance Rating;"
                              "Potential Rating;Key Employee;Job Function;"
                              "Retirement Band;")},
    {12474, QT_TRANSLATE_NOOP("StringTable", "Quorvin Field")},
    {12475, QT_TRANSLATE_NOOP("StringTable", "User Field")},
    {12476, QT_TRANSLATE_NOOP("StringTable", "{Unmapped}")},
    {12666, QT_TRANSLATE_NOOP("StringTable", "Also reports to:")},
    // The find window.
    {13004, QT_TRANSLATE_NOOP("StringTable", "M&ore >>")},
    {13007, QT_TRANSLATE_NOOP("StringTable", "L&ess <<")},
    {13008, QT_TRANSLATE_NOOP("StringTable", "&Find All")},
    {13009, QT_TRANSLATE_NOOP("StringTable", "&Find Next")},
    {13010, QT_TRANSLATE_NOOP("StringTable", "Match Case")},
    {13011, QT_TRANSLATE_NOOP("StringTable", "Whole word only")},
    {13012, QT_TRANSLATE_NOOP("StringTable", "Option(s) Selected:   ")},
    {12073, QT_TRANSLATE_NOOP("StringTable", "and")},
    {12074, QT_TRANSLATE_NOOP("StringTable", "or")},
    // Captions of the classic toolbars.
    {101, QT_TRANSLATE_NOOP("StringTable", "Standard")},
    {102, QT_TRANSLATE_NOOP("StringTable", "Zoom")},
    {103, QT_TRANSLATE_NOOP("StringTable", "Extras")},
    {104, QT_TRANSLATE_NOOP("StringTable", "Groups")},
    // The Define Constants dialog and the warning before a constant used by expressions goes.
    {12429, QT_TRANSLATE_NOOP("StringTable", "Constant name is empty.")},
    {12430, QT_TRANSLATE_NOOP("StringTable", "UnnamedConstant")},
    {12431, QT_TRANSLATE_NOOP("StringTable", "Name")},
    {12432, QT_TRANSLATE_NOOP("StringTable", "Type")},
    {12433, QT_TRANSLATE_NOOP("StringTable", "Value")},
    {12434, QT_TRANSLATE_NOOP("StringTable", "Invalid numeric format.")},
    {12435, QT_TRANSLATE_NOOP("StringTable", "Invalid date format.")},
    {12436, QT_TRANSLATE_NOOP("StringTable", "Do you want to permanently delete this constant?")},
    {12438, QT_TRANSLATE_NOOP("StringTable", "Please enter a unique constant name.")},
    {12440, QT_TRANSLATE_NOOP("StringTable", "Please enter correct constant name.")},
    {12113, QT_TRANSLATE_NOOP("StringTable", "Item name")},
    {12128, QT_TRANSLATE_NOOP("StringTable", "Group \"%s\"")},
    {12133, QT_TRANSLATE_NOOP("StringTable", "Report \"%s\"")},
    {12127, QT_TRANSLATE_NOOP("StringTable", "Conditional formatting group \"%s\"")},
    {12264, QT_TRANSLATE_NOOP("StringTable", "Chart rule \"%s\"")},
    {12265, QT_TRANSLATE_NOOP("StringTable", "Conditional sub-charting")},
    {13105, QT_TRANSLATE_NOOP("StringTable", "formula field \"%s\"")},
    {12135, QT_TRANSLATE_NOOP("StringTable", "%s will be deleted from %s")},
    // The expression editor: comparisons, level line, messages.
    {12845, QT_TRANSLATE_NOOP("StringTable", "equal to")},
    {12846, QT_TRANSLATE_NOOP("StringTable", "not equal to")},
    {12847, QT_TRANSLATE_NOOP("StringTable", "greater than")},
    {12849, QT_TRANSLATE_NOOP("StringTable", "greater than or equal to")},
    {12850, QT_TRANSLATE_NOOP("StringTable", "less than or equal to")},
    {12851, QT_TRANSLATE_NOOP("StringTable", "less than")},
    {13106, QT_TRANSLATE_NOOP("StringTable", "like")},
    {13107, QT_TRANSLATE_NOOP("StringTable", "not like")},
    {12059, QT_TRANSLATE_NOOP("StringTable", "contains")},
    {12213, QT_TRANSLATE_NOOP("StringTable", "is hidden")},
    {12214, QT_TRANSLATE_NOOP("StringTable", "is not hidden")},
    {12238, QT_TRANSLATE_NOOP("StringTable", "is empty")},
    {12239, QT_TRANSLATE_NOOP("StringTable", "is not empty")},
    {12075, QT_TRANSLATE_NOOP("StringTable", "Any Field")},
    {12170, QT_TRANSLATE_NOOP("StringTable", "chart")},
    {12126, QT_TRANSLATE_NOOP("StringTable", "sub-chart")},
    {12171, QT_TRANSLATE_NOOP("StringTable", "Please enter valid level(s)")},
    {12150, QT_TRANSLATE_NOOP("StringTable", "Wrong expression")},
    {12120, QT_TRANSLATE_NOOP("StringTable",
                              "Your expression is not standard and needs to be translated. "
                              "Would you like to proceed with the translation?")},
    {12253, QT_TRANSLATE_NOOP("StringTable", "Internal error. Please select another field.")},
    {12254, QT_TRANSLATE_NOOP("StringTable", "Please select one of the existing fields.")},
    {12151,
     QT_TRANSLATE_NOOP("StringTable", "Please select a field with text value for this operation")},
    {12152, QT_TRANSLATE_NOOP("StringTable", "Please enter a number")},
    {12159, QT_TRANSLATE_NOOP("StringTable", "Please enter a valid date")},
    // The Open command's dialog.
    {109,
     QT_TRANSLATE_NOOP("StringTable", "File %s is read only.\nDo you really want to open it?")},
    {110, QT_TRANSLATE_NOOP("StringTable", "Open")},
    {111, QT_TRANSLATE_NOOP("StringTable",
                            "Quorvin Charts (*.qvx;*.qvxt;*.zdx;*.qvml;*.qv5;*.qvs)|"
                            "*.qvx;*.qvxt;*.zdx;*.qvml;*.qv5;*.qvs|All Files (*.*)|*.*||")},
    // Saving charts: the Save As dialog's type list, its messages and the track-changes backups.
    {61444, QT_TRANSLATE_NOOP("StringTable", "Save Copy As")},
    {6754, QT_TRANSLATE_NOOP("StringTable", "Drovannic Quorvin File (*.qvx)|*.qvx|")},
    {6755, QT_TRANSLATE_NOOP("StringTable", "Drovannic Quorvin Template (*.qvxt)|*.qvxt|")},
    {6729, QT_TRANSLATE_NOOP("StringTable", "Drovannic Quorvin 2012 File (*.qvx)|*.qvx|")},
    {6730,
     QT_TRANSLATE_NOOP("StringTable", "Drovannic Quorvin 2012 Template File (*.qvxt)|*.qvxt|")},
    {6739, QT_TRANSLATE_NOOP("StringTable", "Quorvin 9 File (*.qvx)|*.qvx|")},
    {6740, QT_TRANSLATE_NOOP("StringTable", "Quorvin 9 Template File (*.qvxt)|*.qvxt|")},
    {6724, QT_TRANSLATE_NOOP("StringTable", "Quorvin XML (*.qvml)|*.qvml|")},
    {6720, QT_TRANSLATE_NOOP("StringTable", "HTML Document (*.html)|*.html|")},
    {6716, QT_TRANSLATE_NOOP("StringTable", "JPEG File (*.jpg)|*.jpg|")},
    {6719, QT_TRANSLATE_NOOP("StringTable", "TIFF File (*.tiff)|*.tiff|")},
    {6722, QT_TRANSLATE_NOOP("StringTable", "GIF File (*.gif)|*.gif|")},
    {6723, QT_TRANSLATE_NOOP("StringTable", "PNG File (*.png)|*.png|")},
    {6717, QT_TRANSLATE_NOOP("StringTable", "Windows Bitmap (*.bmp)|*.bmp|")},
    {6718, QT_TRANSLATE_NOOP("StringTable", "SVG Drawing (*.svg)|*.svg|")},
    {6721, QT_TRANSLATE_NOOP("StringTable", "PDF Document (*.pdf)|*.pdf|")},
    {126, QT_TRANSLATE_NOOP("StringTable", "Error - unable to save file(s)")},
    {6702, QT_TRANSLATE_NOOP("StringTable", "Error - unable to save file(s)")},
    {127, QT_TRANSLATE_NOOP("StringTable",
                            "%s may contain features that cannot be saved in QVML format.\r\n* To "
                            "save click Yes.\r\n* To preserve formatting, click No and save as an "
                            "Quorvin (*.qvx) file. ")},
    {6709, QT_TRANSLATE_NOOP("StringTable",
                             "Found features that are not compatible with earlier versions of "
                             "Quorvin files - they will be lost")},
    {6726, QT_TRANSLATE_NOOP("StringTable",
                             "Quorvin can not give a project the same name as an opened "
                             "project.\nType a different name for the project you want to save.")},
    {116, QT_TRANSLATE_NOOP("StringTable",
                            "This action will clear the change list in the 'Track Changes' "
                            "panel.\n\nPressing OK will accept all changes and turn off Track "
                            "Changes.")},
    {12390, QT_TRANSLATE_NOOP("StringTable", "Backups")},
    {12464, QT_TRANSLATE_NOOP("StringTable", "Drovannic Quorvin File (*.qvx)|*.qvx|")},
    {13249, QT_TRANSLATE_NOOP("StringTable", "Warning")},
    {13251, QT_TRANSLATE_NOOP("StringTable", "Create backup")},
    {61714, QT_TRANSLATE_NOOP("StringTable", "Failed to save document.")},
};

// Gives the one hash shared by all lookups, built on the first call. Without it each lookup would
// have to scan the table, as the rows are grouped by use and not sorted by id: 7044 stands before
// 7034, and 3305 before 3050. The table itself is a compile-time constant, so the hash can be
// built at any moment, even while other static objects are still being set up.
const QHash<int, const char*>& StringIndex()
{
    // The language runs this initialiser once, and threads that arrive during the first call wait
    // until it is finished. The lambda is called on the spot so that the hash can be filled by
    // inserts and still be const afterwards. From then on it is only read, which is what lets
    // several threads look up texts without a lock; adding entries later would end that.
    static const QHash<int, const char*> index = [] {
        // The values are the bare source pointers and not ready-made QStrings. Storing translated
        // texts here would freeze them in the language that was active at the first lookup.
        QHash<int, const char*> h;
        // Makes room for all rows at once, so the hash need not grow and redistribute its entries
        // while it is filled. The number comes from the array itself, so adding or removing a row
        // needs no change here. The cast is there because std::size gives an unsigned number and
        // reserve takes Qt's signed size type.
        h.reserve(static_cast<qsizetype>(std::size(kStrings)));
        // Goes through the rows in the order they are written. That order matters only if an id
        // appears twice; otherwise the finished hash answers the same however the rows are
        // arranged.
        for (const CResString& s : kStrings) {
            // Inserting an id that is already present replaces its text without any notice. If a
            // new row reused 12058, the row further down the table would win, and ParseIntInRange
            // could end up showing an unrelated message with no "%d" for its limits. Search the
            // table for a number before giving it to a new row.
            h.insert(s.id, s.text);
        }
        // Handing the hash out is cheap: it is built in place or moved, and even a copy of a QHash
        // would share its data and not duplicate the entries.
        return h;
    }();
    // The reference stays good until static objects are destroyed at program exit, so callers can
    // use it without taking a copy.
    return index;
}

}  // namespace

// Looks the id up in the hash and translates the source text found there. For 12058 that text is
// "The number must be between %d and %d.", and the answer is its translation, or this English text
// when no installed translator has one. Placeholders such as "%d" and "%s" come back unfilled, and
// the caller puts the values in, as ParseIntInRange does with its limits. Nothing is trimmed or
// split either: " (%d failed)" keeps its leading space, and file filters keep their bars.
QString LoadResString(int id)
{
    // Bound as a reference, so no second hash object is made for a lookup. The first call of the
    // run pays for building the index here.
    const auto& index = StringIndex();
    // One search answers both whether the id exists and what its text is. Unlike operator[] on a
    // hash that can be changed, constFind adds no entry for an unknown id, so asking for a wrong
    // number leaves the index as it was.
    const auto it = index.constFind(id);
    // This has to come before it.value(), since the end iterator refers to no entry and must not
    // be read. The case is an ordinary one, because the numbering has gaps: 12847 and 12849 are
    // rows of the comparison texts, but 12848 has none.
    if (it == index.constEnd()) {
        // The result is a null QString, for which isEmpty() is also true. A caller that has to
        // tell a missing row from a text must test for that, because nothing is logged or raised
        // here. A mistyped id therefore shows up as a blank caption or message.
        return QString();
    }
    // Qt finds the translation by the context and the exact source text, so a row whose English
    // wording is edited no longer matches its old translation and appears in English until the
    // translation files are updated. The search is made anew on each call: after another
    // translator is installed, later calls answer in the new language, while a QString that a
    // caller has kept stays in the old one. A text wanted in the user's language must therefore be
    // loaded after the translators are installed.
    return QCoreApplication::translate(kContext, it.value());
}

}  // namespace ywx
