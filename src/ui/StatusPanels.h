#pragma once
// The status bar "状态条" with its three panels, each an icon and a text. A panel takes the width it is given
// while the bar has room; in a narrow window the panels shrink and their texts are cut off, never overlapping.
#include <QLabel>
#include <QStatusBar>
#include <array>

#include "app/NodeViews.h"

namespace quelmora {

class StatusPanelFrame;

class StatusPanels : public StatusBar {
public:
    explicit StatusPanels(QStatusBar* bar);

    void SetPanel(int panel, int icon, const std::string& text) override;
    std::string PanelText(int panel) const override;
    void SetPanelWidth(int panel, int width) override;
    // The text as wide as the panel's font draws it, with the icon and the margins; an empty panel is 30 wide.
    int FittedPanelWidth(int panel) const override;
    // The width given by SetPanelWidth; the panel is narrower when the bar has no room for it.
    int PanelWidth(int panel) const;

    QWidget* Panel(int panel) const;
    QLabel* PanelLabel(int panel) const { return panels_[static_cast<std::size_t>(panel)].text; }
    QLabel* PanelIcon(int panel) const { return panels_[static_cast<std::size_t>(panel)].icon; }

private:
    struct PanelParts {
        StatusPanelFrame* frame = nullptr;
        QLabel* icon = nullptr;
        QLabel* text = nullptr;
        std::string gbk;
    };
    QStatusBar* bar_;
    std::array<PanelParts, StatusPanelCount> panels_;
};

}  // namespace quelmora
