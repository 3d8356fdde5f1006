#pragma once

#include <QSize>
#include <QVariantList>
#include <cstdint>

class QComboBox;
class QModelIndex;
class QPainter;
class QStyleOptionViewItem;
class QWidget;

namespace nmQVUI::ToolBar {

class IComboRedrawSite;
class IToolbarSink;

// The data behind one combo command of the bars: the box keeps nothing of its own and asks its
// holder for the text, the list, the list's size and owner-drawn items, and hands it what the
// user typed or chose. A choice goes to the sink, never to the chart directly.
class CToolbarDataHolder {
public:
    // The list style bit that sorts the list.
    static constexpr uint32_t kListSort = 2;
    // The item data role of the list rows.
    static constexpr int kItemDataRole = 0x0100;  // Qt::UserRole

    CToolbarDataHolder(IComboRedrawSite* site, int commandId) : m_site(site), m_commandId(commandId)
    {
    }
    virtual ~CToolbarDataHolder() = default;
    CToolbarDataHolder(const CToolbarDataHolder&) = delete;
    CToolbarDataHolder& operator=(const CToolbarDataHolder&) = delete;

    virtual void FillList(QComboBox& listBox) = 0;
    virtual QString GetText() const = 0;
    // The user typed and confirmed a text; true when it was taken.
    virtual bool ApplyTypedText(IToolbarSink* sink, const QString& text);
    // Follows the active chart; the values depend on the kind.
    virtual void Update(const QVariantList& values) = 0;
    // The drop-down size for the box; size holds the box's own on entry. False leaves it.
    virtual bool GetListSize(const QWidget& button, QSize& size);
    // The user chose the list's current row; true when handled.
    virtual bool ApplyListChoice(IToolbarSink* sink, const QComboBox& listBox);
    virtual bool MeasureListItem(const QWidget& button, const QComboBox& listBox, int index,
                                 QSize& size);
    virtual bool DrawListItem(const QWidget& button, const QComboBox& listBox, QPainter& painter,
                              const QStyleOptionViewItem& option, const QModelIndex& index);
    virtual bool AdjustListStyles(uint32_t& styles);

    int GetCommandId() const { return m_commandId; }
    IComboRedrawSite* GetSite() const { return m_site; }

protected:
    // Every box of the command repaints; nothing without a site.
    void Redraw() const;
    // Selects the first row that starts with the text, ignoring case; none when none does.
    static void SelectByPrefix(QComboBox& listBox, const QString& text);
    static void Send(IToolbarSink* sink, int value, int commandId);

    IComboRedrawSite* m_site;
    int m_commandId;
};

}  // namespace nmQVUI::ToolBar
