#include "ui/StatusPanels.h"

#include <QHBoxLayout>

#include "ui/Icons.h"
#include "ui/QtText.h"

namespace quelmora {

StatusPanels::StatusPanels(QStatusBar* bar) {
    for (int i = 0; i < StatusPanelCount; ++i) {
        PanelParts& panel = panels_[static_cast<std::size_t>(i)];
        panel.frame = new QWidget(bar);
        panel.frame->setObjectName(QStringLiteral("panel%1").arg(i));
        auto* layout = new QHBoxLayout(panel.frame);
        layout->setContentsMargins(2, 0, 2, 0);
        layout->setSpacing(2);
        panel.icon = new QLabel(panel.frame);
        panel.icon->setFixedSize(16, 16);
        panel.text = new QLabel(panel.frame);
        layout->addWidget(panel.icon);
        layout->addWidget(panel.text, 1);
        bar->addWidget(panel.frame);
        SetPanelWidth(i, StatusPanelWidth({}));
    }
}

void StatusPanels::SetPanel(int panel, int icon, const std::string& text) {
    if (panel < 0 || panel >= StatusPanelCount) return;
    PanelParts& p = panels_[static_cast<std::size_t>(panel)];
    p.gbk = text;
    p.text->setText(ToQString(text));
    const QIcon picture = ImageListIcon(icon);
    p.icon->setPixmap(picture.isNull() ? QPixmap() : picture.pixmap(16, 16));
    p.icon->setVisible(!picture.isNull());
}

std::string StatusPanels::PanelText(int panel) const {
    if (panel < 0 || panel >= StatusPanelCount) return {};
    return panels_[static_cast<std::size_t>(panel)].gbk;
}

void StatusPanels::SetPanelWidth(int panel, int width) {
    if (panel < 0 || panel >= StatusPanelCount) return;
    panels_[static_cast<std::size_t>(panel)].frame->setFixedWidth(width);
}

}  // namespace quelmora
