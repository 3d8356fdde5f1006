#include "ui/toolbars/CHolderCombo.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>

#include "ui/toolbars/CToolbarDataHolder.h"

namespace nmQVUI::ToolBar {

namespace {

// Lets the holder measure and draw the rows it draws itself.
class CHolderItemDelegate : public QStyledItemDelegate {
public:
    CHolderItemDelegate(CHolderCombo& combo) : QStyledItemDelegate(&combo), m_combo(combo) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (CToolbarDataHolder* holder = m_combo.GetHolder()) {
            holder->MeasureListItem(m_combo, m_combo, index.row(), size);
        }
        return size;
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        CToolbarDataHolder* holder = m_combo.GetHolder();
        if (holder == nullptr || !holder->DrawListItem(m_combo, m_combo, *painter, option, index)) {
            QStyledItemDelegate::paint(painter, option, index);
        }
    }

private:
    CHolderCombo& m_combo;
};

}  // namespace

CHolderCombo::CHolderCombo(std::shared_ptr<CToolbarDataHolder> holder, IToolbarSink* sink,
                           bool editable, QWidget* parent)
    : QComboBox(parent),
      m_commandId(holder ? holder->GetCommandId() : -1),
      m_find([holder] { return holder; }),
      m_sink(sink)
{
    SetUp(editable);
}

CHolderCombo::CHolderCombo(int commandId, HolderFinder finder, IToolbarSink* sink, bool editable,
                           QWidget* parent)
    : QComboBox(parent), m_commandId(commandId), m_find(std::move(finder)), m_sink(sink)
{
    SetUp(editable);
}

CToolbarDataHolder* CHolderCombo::GetHolder() const
{
    return m_find ? m_find().get() : nullptr;
}

void CHolderCombo::SetUp(bool editable)
{
    setEditable(editable);
    setInsertPolicy(QComboBox::NoInsert);
    setItemDelegate(new CHolderItemDelegate(*this));
    QObject::connect(this, &QComboBox::activated, this, [this](int row) { OnActivated(row); });
    if (QLineEdit* edit = lineEdit()) {
        edit->installEventFilter(this);
    }
    Refresh();
}

CHolderCombo::~CHolderCombo() = default;

int CHolderCombo::GetCommandId() const
{
    return m_commandId;
}

QString CHolderCombo::ShownText() const
{
    CToolbarDataHolder* holder = GetHolder();
    return holder != nullptr ? holder->GetText() : QString();
}

void CHolderCombo::Refresh()
{
    if (QLineEdit* edit = lineEdit(); edit != nullptr && !view()->isVisible()) {
        edit->setText(ShownText());
    }
    update();
}

void CHolderCombo::showPopup()
{
    // The holder stays alive while its list is open, even if the map replaced it meanwhile.
    const std::shared_ptr<CToolbarDataHolder> holder = m_find ? m_find() : nullptr;
    if (!holder) {
        return;
    }
    {
        const QSignalBlocker quiet(this);
        holder->FillList(*this);
        uint32_t styles = 0;
        if (holder->AdjustListStyles(styles) && (styles & CToolbarDataHolder::kListSort)) {
            // A sorted list: the holder's order gives way to the names'.
            const QVariant chosen = currentData();
            model()->sort(0);
            setCurrentIndex(findData(chosen));
        }
    }
    QSize size(width(), view()->sizeHintForRow(0) * std::max(1, count()));
    if (holder->GetListSize(*this, size)) {
        view()->setMinimumWidth(size.width());
        setMaxVisibleItems(std::max(1, size.height() / std::max(1, view()->sizeHintForRow(0))));
    }
    QComboBox::showPopup();
}

void CHolderCombo::paintEvent(QPaintEvent* /*event*/)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    if (!isEditable()) {
        // The closed box shows the holder's text, not the row the list last held.
        option.currentText = ShownText();
        option.currentIcon = QIcon();
    }
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

bool CHolderCombo::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OnReturn();
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

void CHolderCombo::OnActivated(int row)
{
    const std::shared_ptr<CToolbarDataHolder> holder = m_find ? m_find() : nullptr;
    if (!holder || row < 0) {
        return;
    }
    holder->ApplyListChoice(m_sink, *this);
    Refresh();
}

void CHolderCombo::OnReturn()
{
    const std::shared_ptr<CToolbarDataHolder> holder = m_find ? m_find() : nullptr;
    if (!holder) {
        return;
    }
    const QString typed = lineEdit()->text();
    if (!holder->ApplyTypedText(m_sink, typed)) {
        // A refused text gives way to the value the box had.
        lineEdit()->setText(ShownText());
    }
}

void CHolderComboSite::AddCombo(CHolderCombo* combo)
{
    if (combo != nullptr) {
        m_combos.emplace(combo->GetCommandId(), combo);
    }
}

void CHolderComboSite::RedrawCommandButtons(int commandId)
{
    for (CHolderCombo* combo : CombosOf(commandId)) {
        combo->Refresh();
    }
}

std::vector<CHolderCombo*> CHolderComboSite::CombosOf(int commandId) const
{
    std::vector<CHolderCombo*> combos;
    const auto [first, last] = m_combos.equal_range(commandId);
    for (auto it = first; it != last; ++it) {
        if (it->second) {
            combos.push_back(it->second.data());
        }
    }
    return combos;
}

}  // namespace nmQVUI::ToolBar
