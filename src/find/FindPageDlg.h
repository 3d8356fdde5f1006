#pragma once

#include <QPointer>
#include <QSize>
#include <QString>
#include <initializer_list>
#include <vector>

#include "ui/dialogs/CHelpDlg.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QKeyEvent;
class QLineEdit;

namespace nsFind {

class IFindProcessor;
class IFindSettingsContainer;

// The object name a control of the find window carries: "id" and its control id, so that
// every control is found by the id the dialogs use for it.
QString FindControlName(int id);

// The base of the find window's pages, its Advanced Find rows and the Replace options panel: a
// child dialog whose controls are named by their ids, with an explicit exchange between its
// members and its controls. Enter and Escape are left to the find window, which hands them to
// the page of the current mode.
class CFindPageDlg : public ywx::CHelpDlg {
public:
    // sizeUnits is the page's size in dialog units.
    CFindPageDlg(IFindProcessor* processor, QWidget* parent, const QSize& sizeUnits);

    // Loads the members from the controls (save) or the controls from the members.
    bool UpdateData(bool save);
    // The control of the id; null when the page has none.
    QWidget* GetDlgItem(int id) const;
    IFindProcessor* GetProcessor() const { return m_processor; }
    // The settings container of the processor; null without one.
    IFindSettingsContainer* GetContainer() const;

    // The commands of the default button and of Cancel; by default nothing.
    virtual void OnOK() {}
    virtual void OnCancel() {}

protected:
    // The controls first show their members, then the page sets itself up.
    void OnInitDialog() override;
    virtual void DoDataExchange(bool save);
    // Tells OnControlFocused whenever one of the controls receives the focus.
    void WatchFocus(std::initializer_list<QWidget*> controls);
    virtual void OnControlFocused(QWidget* /*control*/) {}

    // Names the control, and for a label gives it its buddy.
    template <class W>
    W* Named(W* control, int id)
    {
        control->setObjectName(FindControlName(id));
        return control;
    }

    // The exchanges of one control kind.
    static void ExchangeText(bool save, QLineEdit* edit, QString& value);
    static void ExchangeCheck(bool save, QAbstractButton* box, int& value);
    // The index of the checked button of the group, -1 for none.
    static void ExchangeRadio(bool save, QButtonGroup* group, int& value);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    IFindProcessor* m_processor;
    bool m_exchanging = false;
};

}  // namespace nsFind
