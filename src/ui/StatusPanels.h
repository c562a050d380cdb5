#pragma once
// The status bar "状态条" with its three panels, each an icon and a text.
#include <QLabel>
#include <QStatusBar>
#include <array>

#include "app/NodeViews.h"

namespace quelmora {

class StatusPanels : public StatusBar {
public:
    explicit StatusPanels(QStatusBar* bar);

    void SetPanel(int panel, int icon, const std::string& text) override;
    std::string PanelText(int panel) const override;
    void SetPanelWidth(int panel, int width) override;

    QWidget* Panel(int panel) const { return panels_[static_cast<std::size_t>(panel)].frame; }
    QLabel* PanelLabel(int panel) const { return panels_[static_cast<std::size_t>(panel)].text; }
    QLabel* PanelIcon(int panel) const { return panels_[static_cast<std::size_t>(panel)].icon; }

private:
    struct PanelParts {
        QWidget* frame = nullptr;
        QLabel* icon = nullptr;
        QLabel* text = nullptr;
        std::string gbk;
    };
    std::array<PanelParts, StatusPanelCount> panels_;
};

}  // namespace quelmora
