/*
 * Runs a modal choice of zoom in which the percentage field holds the working value and the radio
 * buttons only feed it or reflect it. The constructor builds the controls and takes the range, the
 * current zoom and the two fit percentages from the provider; OnInitDialog then shows the value
 * and checks the matching button. Preset clicks, typing and the arrows all store into the field's
 * current value. On OK, accept makes the field commit its text and turns the number into the
 * result, which GetZoom hands out.
 */
#include "ui/dialogs/CScaleDialog.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/toolbars/HolderMessages.h"
#include "view/ViewInterfaces.h"

namespace ywx {

namespace {

using nmQVUI::ToolBar::CScaleHolderEx;

constexpr int kFixedPercentages[] = {400, 200, 150, 100, 75, 50, 25, 10};
constexpr int kFixedCount = 8;
// The presets a current zoom is matched against on opening: not Actual Size.
constexpr int kMatchedPresets = 10;

QString ControlName(int id)
{
    return QString::number(id);
}

}  // namespace

// ---- The field ----

CScaleEdit::CScaleEdit(QWidget* parent) : QLineEdit(parent), CScaleHolderEx(nullptr, -1) {}

void CScaleEdit::ShowPercent(int percent)
{
    // No known zoom leaves the field empty rather than showing a negative percentage.
    setText(percent == kNoZoom ? QString() : FormatPercent(percent));
}

// Both bounds are inclusive. The current value is stored unchecked, so the caller passes kNoZoom
// for a zoom outside them.
void CScaleEdit::SetRange(int minimum, int maximum, int current)
{
    m_min = minimum;
    m_max = maximum;
    m_current = current;
}

bool CScaleEdit::CommitText()
{
    const QString typed = text();
    // An empty text is refused silently and the last good value comes back, so a second Enter can
    // accept it.
    if (typed.trimmed().isEmpty()) {
        ShowPercent(m_current);
        return false;
    }
    int value = 0;
    EParse parsed = ParsePercentage(typed, value);
    if (parsed == EParse::kInvalid) {
        nmQVUI::ToolBar::ShowHolderMessage(this, nmQVUI::ToolBar::NotValidMeasurementText());
        ShowPercent(m_current);
        return false;
    }
    // The refused number stays in the field for correction, unlike unreadable text, which is
    // replaced by the last good value. With a range of 10 to 400, 500 stays visible beside the
    // message.
    if (parsed == EParse::kOutOfRange || value < m_min || value > m_max) {
        nmQVUI::ToolBar::ShowHolderMessage(this, nmQVUI::ToolBar::NumberRangeText(m_min, m_max));
        return false;
    }
    // Showing the stored value again rewrites the typed text in the standard percentage format.
    m_current = value;
    ShowPercent(m_current);
    return true;
}

void CScaleEdit::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !CommitText()) {
        // A refused text keeps the dialog open: the default button does not see the key.
        event->accept();
        return;
    }
    // An accepted Enter travels on through the line edit to the dialog, where the default button
    // leads to accept, which commits the text once more.
    QLineEdit::keyPressEvent(event);
}

// ---- The dialog ----

CScaleDialog::CScaleDialog(IScaleProvider& provider, QWidget* parent)
    : CQVDialog(parent, QString()), m_provider(provider)
{
    setWindowTitle(QStringLiteral("Zoom"));
    setObjectName(ControlName(kDialogId));
    // Every control gets the dialog as its parent, directly or through a layout, so Qt deletes
    // them with it and the member pointers own nothing.
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("Zoom"), this);
    heading->setObjectName(ControlName(12167));
    layout->addWidget(heading);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);

    // The presets and Custom share one exclusive group, so checking Custom from code is enough to
    // clear a preset.
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    // The index is the slot in m_presets, which the loops and the value assignments below rely on;
    // the id serves as both object name and group id.
    const auto makeRadio = [this, layout](int index, int id, const QString& text) {
        auto* radio = new CScaleRadio(text, this);
        radio->setObjectName(ControlName(id));
        m_presets[size_t(index)] = radio;
        m_group->addButton(radio, id);
        layout->addWidget(radio);
        // The clicked signal comes from the user, not from setChecked, so checking a button from
        // code does not write to the field.
        QObject::connect(radio, &QRadioButton::clicked, this,
                         [this, radio] { OnPresetClicked(radio); });
    };
    for (int i = 0; i < kFixedCount; ++i) {
        makeRadio(i, kFirstPreset + i, CScaleHolderEx::FormatPercent(kFixedPercentages[i]));
    }
    makeRadio(8, kFitToWidth, QStringLiteral("&Fit to Width"));
    makeRadio(9, kFitToWindow, QStringLiteral("Fit to &Window"));
    makeRadio(10, kActualSize, QStringLiteral("&Actual Size"));

    auto* customRow = new QGridLayout;
    m_customRadio = new QRadioButton(QStringLiteral("&Custom"), this);
    m_customRadio->setObjectName(ControlName(kCustom));
    m_group->addButton(m_customRadio, kCustom);
    QObject::connect(m_customRadio, &QRadioButton::clicked, this, [this] { OnCustomClicked(); });
    m_edit = new CScaleEdit(this);
    m_edit->setObjectName(ControlName(kEdit));
    m_spinUp = new QToolButton(this);
    m_spinUp->setArrowType(Qt::UpArrow);
    m_spinUp->setObjectName(ControlName(kSpin) + QStringLiteral(".up"));
    m_spinDown = new QToolButton(this);
    m_spinDown->setArrowType(Qt::DownArrow);
    m_spinDown->setObjectName(ControlName(kSpin) + QStringLiteral(".down"));
    // The radio button and the field span two grid rows so that the two arrows can stack beside
    // them.
    customRow->addWidget(m_customRadio, 0, 0, 2, 1);
    customRow->addWidget(m_edit, 0, 1, 2, 1);
    customRow->addWidget(m_spinUp, 0, 2);
    customRow->addWidget(m_spinDown, 1, 2);
    layout->addLayout(customRow);
    // Any change of text emits textChanged, including setText, while textEdited is emitted only
    // for the user's edits. OnEditChanged therefore needs the m_updating guard and OnTyped does
    // not.
    QObject::connect(m_edit, &QLineEdit::textChanged, this, [this] { OnEditChanged(); });
    QObject::connect(m_edit, &QLineEdit::textEdited, this, [this] { OnTyped(); });
    QObject::connect(m_spinUp, &QToolButton::clicked, this, [this] { OnSpin(-1); });
    QObject::connect(m_spinDown, &QToolButton::clicked, this, [this] { OnSpin(1); });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
    QObject::connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
    layout->addWidget(buttons);

    // Everything is compared in whole percent, so the provider's scales are converted once here. A
    // current zoom outside the range becomes kNoZoom, and the field opens empty.
    const int minimum = CScaleHolderEx::ScaleToPercent(m_provider.GetMinScale());
    const int maximum = CScaleHolderEx::ScaleToPercent(m_provider.GetMaxScale());
    const int current = CScaleHolderEx::ScaleToPercent(m_provider.GetScale());
    m_edit->SetRange(minimum, maximum,
                     current >= minimum && current <= maximum ? current : CScaleHolderEx::kNoZoom);
    // Until accept succeeds, GetZoom returns the opening value.
    m_result = m_edit->GetCurrent();
    for (int i = 0; i < kFixedCount; ++i) {
        m_presets[size_t(i)]->m_value = kFixedPercentages[i];
    }
    m_presets[8]->m_value = CScaleHolderEx::ScaleToPercent(m_provider.GetFitWidthScale());
    m_presets[9]->m_value = CScaleHolderEx::ScaleToPercent(m_provider.GetFitScale());
    m_presets[10]->m_value = 100;
}

// The text change signal arrives while ShowPercent is still running, so the flag is set when
// OnEditChanged sees it. Without it, showing a preset's percentage would move the choice to
// Custom.
void CScaleDialog::WriteEdit(int percent)
{
    m_updating = true;
    m_edit->ShowPercent(percent);
    m_updating = false;
}

void CScaleDialog::OnInitDialog()
{
    CQVDialog::OnInitDialog();
    WriteEdit(m_edit->GetCurrent());
    // The first match wins and the fixed percentages come first: if Fit to Width equals 100, a
    // current zoom of 100 checks the 100% button. A zoom of 130 that matches no preset falls
    // through to Custom.
    for (int i = 0; i < kMatchedPresets; ++i) {
        if (m_presets[size_t(i)]->m_value == m_edit->GetCurrent()) {
            m_presets[size_t(i)]->setChecked(true);
            return;
        }
    }
    m_customRadio->setChecked(true);
}

// The preset's value is stored without a range check; CommitText applies the limits when the
// dialog is accepted.
void CScaleDialog::OnPresetClicked(CScaleRadio* radio)
{
    m_edit->SetCurrent(radio->m_value);
    WriteEdit(radio->m_value);
}

void CScaleDialog::OnCustomClicked()
{
    // Selecting the whole text lets the first typed character replace the old percentage.
    m_edit->selectAll();
    m_edit->setFocus();
}

void CScaleDialog::OnEditChanged()
{
    if (m_updating) {
        return;
    }
    m_customRadio->setChecked(true);
}

// Keeps the current value in step with typing, so the arrows continue from the typed number.
// Unfinished input is passed over: with a minimum of 10, typing 120 ignores "1" and then stores 12
// and 120.
void CScaleDialog::OnTyped()
{
    int value = 0;
    if (CScaleHolderEx::ParsePercentage(m_edit->text(), value) == CScaleHolderEx::EParse::kValid &&
        value >= m_edit->GetMin() && value <= m_edit->GetMax()) {
        m_edit->SetCurrent(value);
    }
}

void CScaleDialog::OnSpin(int delta)
{
    // The step starts from the stored value, not the text, and is widened so that it can't
    // overflow before the range check. At a maximum of 400, up gives 401 and nothing changes.
    const long long value = (long long)m_edit->GetCurrent() + (delta <= 0 ? 1 : -1);
    if (value < m_edit->GetMin() || value > m_edit->GetMax()) {
        return;
    }
    m_edit->SetCurrent(int(value));
    // Called without m_updating on purpose of effect: the text change makes OnEditChanged select
    // Custom, since a stepped value such as 101 is no longer the preset's.
    m_edit->ShowPercent(int(value));
}

void CScaleDialog::accept()
{
    if (!m_edit->CommitText()) {
        return;
    }
    m_result = m_edit->GetCurrent();
    // The fits are recognised by value, not by the checked button: typing 83 while the window fit
    // is 83 also yields kFitToWindow. The window fit is tested first and wins when both fits are
    // equal.
    if (m_result == CScaleHolderEx::ScaleToPercent(m_provider.GetFitScale())) {
        m_result = CScaleHolderEx::kFitToWindow;
    } else if (m_result == CScaleHolderEx::ScaleToPercent(m_provider.GetFitWidthScale())) {
        m_result = CScaleHolderEx::kFitToWidth;
    }
    CQVDialog::accept();
}

}  // namespace ywx
