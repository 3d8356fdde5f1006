#pragma once

#include <functional>

class QWidget;

namespace ywx {

class CQVPalette;
class IPaletteManager;
class XChartApp;

// Makes a side panel under its holder bar; null when it cannot.
using PaletteCreator =
    std::function<CQVPalette*(IPaletteManager* owner, QWidget* parent, XChartApp* app)>;

// The panels the main frame can make, filled at start-up by the panels' own registration.
void RegisterPaletteCreator(int paletteId, PaletteCreator creator);
void ClearPaletteCreators();
const PaletteCreator* FindPaletteCreator(int paletteId);
// Registers the side panels' creators; once, at start-up.
void RegisterSidePanelCreators();

}  // namespace ywx
