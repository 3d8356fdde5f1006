#pragma once

#include <QString>
#include <QStringList>

class QPrinter;
class QWidget;

namespace ywx {

// Prints plain text, such as a tree of names indented by tabs: one line of text per printed line,
// tabs as four blanks, empty lines left out, pages cut by the printer's printable height.
// Lines are 18 screen pixels apart at the printer's resolution, in Liberation Sans (metric
// twin of Arial). No progress dialog and no abort: the texts are short.
class CSimpleTextPrinter {
public:
    // The height of one line, in pixels of the reference resolution (the screen's).
    static constexpr int kLineHeight = 18;
    // The document name when none is given: string 12818.
    static constexpr int kStrDocumentName = 12818;

    CSimpleTextPrinter();
    virtual ~CSimpleTextPrinter();
    CSimpleTextPrinter(const CSimpleTextPrinter&) = delete;
    CSimpleTextPrinter& operator=(const CSimpleTextPrinter&) = delete;

    // The inheriting class supplies its text and prints it with PrintTextWithDialog.
    virtual bool PrintText(const QString& documentName) = 0;
    // Whether there is a default printer; without one shows "Default printer is absent" and
    // answers false.
    virtual bool PreparePrinter(QWidget* parent);
    // The same test without a message.
    virtual bool HasPrinter();

    // Asks for the printer and the copies (the print dialog without page range: every page
    // prints), then prints. False when the text has no line to print, when a line fits on no
    // page or the job fails; true when it printed, when the user cancelled (also the file name
    // of a print to file) and when there is no printer (after the message).
    bool PrintTextWithDialog(const QString& text, const QString& documentName, QWidget* parent);
    // Prints on the printer as it is set up (a PDF file in tests); false when there is nothing
    // to print, a line fits on no page or the job fails.
    bool PrintTextOn(const QString& text, QPrinter& printer, const QString& documentName);

    // The printed lines of a text: CR LF ends a line like LF, a tab becomes four blanks and
    // empty lines are dropped.
    static QStringList SplitLines(const QString& text);
    // How many lines fit into a printable height in printer dots at a scale (printer dots per
    // reference pixel): a line that ends exactly at the bottom still fits.
    static int LinesPerPage(int printableHeight, double scale);

    // The resolution the line height is measured in; the screen's unless set.
    void SetReferenceDpi(double dpi) { m_referenceDpi = dpi; }
    double GetReferenceDpi() const { return m_referenceDpi; }
    void SetLandscape(bool landscape) { m_landscape = landscape; }
    bool IsLandscape() const { return m_landscape; }

private:
    double m_referenceDpi;
    bool m_landscape = false;
};

}  // namespace ywx
