#pragma once

#include <QIcon>
#include <QSize>
#include <QString>
#include <cstdint>

class QWidget;

namespace ywx {

class CQVPalette;

// The panel host as a panel sees it: told when the panel's window goes away.
class IPaletteManager {
public:
    // Forgets the panel; answers the holder bar that held it, or null.
    virtual QWidget* OnPaletteReleased(CQVPalette* palette) = 0;

protected:
    ~IPaletteManager() = default;
};

// Enable and check state of a command, filled in by whoever handles the command.
struct SCommandState {
    bool enabled = true;
    bool checked = false;
};

// The interface of every docking side panel. The host knows a panel only through it.
class CQVPalette {
public:
    // Panel ids: the keys of the main frame's factory and of the holder bars.
    enum EPaletteId : int {
        kProfile = 100,
        kSubCharts = 101,
        kReports = 102,
        kDirectory = 104,
        kFindByPhoto = 106,
        kWelcome = 107,
        kSearch = 108,
        kTree = 110,
        kComments = 111,
        kSummary = 112,
        kStagingArea = 114,
    };
    // Last visibility passed on to the panel.
    enum EShownState : int32_t { kShownUnknown = -1, kShown = 0, kHidden = 1 };

    static constexpr QSize kDefaultSize{400, 280};
    static constexpr QSize kMinSize{375, 200};

    explicit CQVPalette(IPaletteManager* owner) : m_owner(owner) {}
    CQVPalette(const CQVPalette&) = delete;
    CQVPalette& operator=(const CQVPalette&) = delete;
    virtual ~CQVPalette() = default;

    // Called by the panel when its window is destroyed: tells the host once and answers the
    // host's answer; without a host it answers the panel's own window.
    virtual QWidget* Release();

    virtual int GetPaletteId() const = 0;
    virtual QIcon GetIcon() const = 0;
    virtual void GetCaption(QString& out) const = 0;
    // The caption of the panel's tab in a tabbed group.
    virtual void GetCaptionString(QString& out) const { GetCaption(out); }
    virtual QWidget* GetWnd() = 0;
    // Whether the panel window deletes its own object when it is destroyed.
    virtual bool IsSelfDeleting() const = 0;
    virtual QSize GetDefaultSize() const { return kDefaultSize; }
    virtual QSize GetMinSize() const { return kMinSize; }

    // The holder bar became visible (true) or hidden (false).
    virtual void OnShowChanged(bool /*shown*/) {}
    virtual void HideExportCommand() {}
    virtual void HidePrintCommands() {}
    virtual void OnSysColorChange() {}
    virtual void OnFrameActivate(bool /*active*/) {}
    virtual void OnThemeChanged() {}

    // Commands the main frame offers the panel that holds the focus, before its own handling.
    // Default: not handled.
    virtual bool OnPaletteCommand(int /*commandId*/) { return false; }
    virtual bool OnUpdatePaletteCommand(int /*commandId*/, SCommandState& /*state*/)
    {
        return false;
    }

    // The host records the visibility of the holder bar: recorded without a call when the bar
    // is made, passed on as OnShowChanged only when it changes.
    void RecordShownState(bool shown) { m_shownState = shown ? kShown : kHidden; }
    void PassShownState(bool shown);
    int32_t GetShownState() const { return m_shownState; }

    IPaletteManager* GetOwner() const { return m_owner; }
    bool IsPrintingRemoved() const { return m_printingRemoved; }
    bool IsExportRemoved() const { return m_exportRemoved; }

protected:
    void SetPrintingRemoved() { m_printingRemoved = true; }
    void SetExportRemoved() { m_exportRemoved = true; }

private:
    IPaletteManager* m_owner;
    int32_t m_shownState = kShownUnknown;
    bool m_printingRemoved = false;
    bool m_exportRemoved = false;
};

}  // namespace ywx
