/*
 * Answers the base list's painting hooks from a decoration object that holds styles by row and
 * column, and picks header fonts from the text of the column titles. The list may own its
 * decoration or merely borrow it. The header keeps a map from column number to code-page set, and
 * the list's column methods update that map just before they pass the same change to the base
 * list. Columns therefore have to be changed through these methods, or the recorded sets no longer
 * match the columns.
 */
#include "ui/controls/CCustomDecoratedListCtrl.h"

#include <QPainter>

#include "util/TextEncodings.h"

namespace nmQVUI {

CCustomDecoratedListCtrlHeader::CCustomDecoratedListCtrlHeader(QWidget* parent)
    : CCustomDrawHeaderCtrl(parent)
{
}

const QFont* CCustomDecoratedListCtrlHeader::ItemFont(int item, uint32_t /*param*/)
{
    if (item < 0 || item >= GetItemCount()) {
        return nullptr;
    }
    const auto it = m_columnCodePages.find(item);
    // The cast hands FontOfKey the same 32 bits that OnColumnTitle stored as unsigned.
    return it == m_columnCodePages.end() ? nullptr : FontOfKey(m_fonts, int32_t(it->second));
}

// The wider return type keeps -1 apart from real sets: a set of 0x80000000 comes back as the
// positive 2147483648.
int64_t CCustomDecoratedListCtrlHeader::GetColumnCodePages(int column) const
{
    const auto it = m_columnCodePages.find(column);
    return it == m_columnCodePages.end() ? -1 : int64_t(it->second);
}

// With sets recorded for columns 0, 1 and 2, an insert at 1 leaves 0 in place and moves the other
// two to 2 and 3. OnColumnTitle then decides whether place 1 gets a record.
void CCustomDecoratedListCtrlHeader::OnColumnInserted(int column, const QString& title)
{
    // The columns at and after the new one move one place on, with their fonts.
    std::map<int, uint32_t> moved;
    for (const auto& [index, set] : m_columnCodePages) {
        moved[index >= column ? index + 1 : index] = set;
    }
    m_columnCodePages = std::move(moved);
    OnColumnTitle(column, title);
}

void CCustomDecoratedListCtrlHeader::OnColumnTitle(int column, const QString& title)
{
    const int32_t key = CodePageKeyOfText(title, m_fonts, m_catalogue);
    if (key == kNoCodePageKey) {
        // A column may have had a special title before, so its old record has to go or the new
        // title would keep that font.
        m_columnCodePages.erase(column);
    } else {
        m_columnCodePages[column] = uint32_t(key);
    }
}

void CCustomDecoratedListCtrlHeader::OnColumnDeleted(int column)
{
    // With sets for columns 0, 1 and 2, deleting 1 keeps 0, drops 1 and moves 2 to 1.
    std::map<int, uint32_t> moved;
    for (const auto& [index, set] : m_columnCodePages) {
        if (index < column) {
            moved[index] = set;
        } else if (index > column) {
            moved[index - 1] = set;
        }
    }
    m_columnCodePages = std::move(moved);
}

CCustomDecoratedListCtrl::CCustomDecoratedListCtrl(ListDecoration* decoration, bool owns,
                                                   QWidget* parent)
    : CCustomDrawListCtrl(parent),
      m_decoration(decoration),
      m_ownsDecoration(owns),
      m_header(new CCustomDecoratedListCtrlHeader(this))
{
    setHeader(m_header);
}

CCustomDecoratedListCtrl::~CCustomDecoratedListCtrl()
{
    FreeDecoration();
}

void CCustomDecoratedListCtrl::FreeDecoration()
{
    // A borrowed decoration is just let go. Clearing both fields afterwards makes a second call
    // harmless, so the destructor can follow an earlier explicit call.
    if (m_ownsDecoration) {
        delete m_decoration;
    }
    m_decoration = nullptr;
    m_ownsDecoration = false;
}

void CCustomDecoratedListCtrl::SetDecoration(ListDecoration* decoration, bool owns)
{
    // Setting the current decoration again changes nothing but its ownership. Going on to
    // FreeDecoration could delete the very object that is about to be stored.
    if (decoration == m_decoration) {
        m_ownsDecoration = owns;
        return;
    }
    FreeDecoration();
    m_decoration = decoration;
    m_ownsDecoration = owns;
    viewport()->update();
}

int CCustomDecoratedListCtrl::InsertColumn(int index, const QString& title)
{
    // Header and list must get the same clamped number. With three columns, 9 becomes 3 and -1
    // becomes 0.
    const int column = std::clamp(index, 0, GetColumnCount());
    m_header->OnColumnInserted(column, title);
    return CCustomDrawListCtrl::InsertColumn(column, title);
}

bool CCustomDecoratedListCtrl::SetColumnTitle(int index, const QString& title)
{
    // The range is checked before the header is told, so a refused call leaves the header's
    // records as they were.
    if (index < 0 || index >= GetColumnCount()) {
        return false;
    }
    m_header->OnColumnTitle(index, title);
    return CCustomDrawListCtrl::SetColumnTitle(index, title);
}

bool CCustomDecoratedListCtrl::DeleteColumn(int index)
{
    if (index < 0 || index >= GetColumnCount()) {
        return false;
    }
    m_header->OnColumnDeleted(index);
    return CCustomDrawListCtrl::DeleteColumn(index);
}

bool CCustomDecoratedListCtrl::WantsPaint()
{
    return m_decoration && m_decoration->m_fillBackground;
}

bool CCustomDecoratedListCtrl::OnCustomPaint(QPainter& dc, const QRect& rect)
{
    if (m_decoration) {
        dc.fillRect(rect, ColorOfRef(m_decoration->m_background));
    }
    return false;
}

const CellStyle* CCustomDecoratedListCtrl::StyleOfCell(int row, int column) const
{
    return m_decoration ? m_decoration->StyleOfCell(row, column) : nullptr;
}

uint32_t CCustomDecoratedListCtrl::SubItemTextColor(int item, int sub, uint32_t /*state*/,
                                                    uint32_t /*param*/)
{
    const CellStyle* style = StyleOfCell(item, sub);
    // An unstyled cell reports the palette's colour instead of kDefaultColor, so it too passes
    // through the blue adjustment in CellLook.
    return style ? style->text : RefOfColor(palette().color(QPalette::Text));
}

uint32_t CCustomDecoratedListCtrl::SubItemBkColor(int item, int sub, uint32_t /*state*/,
                                                  uint32_t /*param*/)
{
    const CellStyle* style = StyleOfCell(item, sub);
    return style ? style->background : RefOfColor(palette().color(QPalette::Base));
}

const QFont* CCustomDecoratedListCtrl::SubItemFont(int item, int sub, uint32_t /*state*/,
                                                   uint32_t /*param*/)
{
    const CellStyle* style = StyleOfCell(item, sub);
    // On null, CellLook falls back to the row's font.
    return style ? style->font : nullptr;
}

}  // namespace nmQVUI
