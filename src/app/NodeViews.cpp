/*
 * Fits the status bar's panels to their texts: the default fitted width estimates pixels from byte
 * counts, and fitting applies it to every panel.
 */
#include "app/NodeViews.h"

namespace quelmora {

int StatusPanelWidth(const std::string& text) {
    // A 10-byte text gets 6 * 10 + 30 = 90 pixels.
    return 6 * static_cast<int>(text.size()) + 30;
}

int StatusBar::FittedPanelWidth(int panel) const {
    return StatusPanelWidth(PanelText(panel));
}

void FitStatusPanels(StatusBar& statusBar) {
    for (int panel = 0; panel < StatusPanelCount; ++panel) {
        statusBar.SetPanelWidth(panel, statusBar.FittedPanelWidth(panel));
    }
}

}  // namespace quelmora
