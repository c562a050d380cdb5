#include "ui/StatusPanels.h"

#include <QHBoxLayout>
#include <QLayout>
#include <algorithm>

#include "ui/Icons.h"
#include "ui/QtText.h"
#include "ui/ShownTextLog.h"

namespace quelmora {

// A panel asks for the width it was given and takes less when the bar has no room for it: its text is then cut
// off at its right edge instead of running into the next panel.
class StatusPanelFrame : public QWidget {
public:
    explicit StatusPanelFrame(QWidget* parent) : QWidget(parent) {
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    }
    void SetWidth(int width) {
        width_ = std::max(width, 0);
        updateGeometry();
    }
    int Width() const { return width_; }
    QSize sizeHint() const override { return {width_, QWidget::sizeHint().height()}; }
    QSize minimumSizeHint() const override { return {0, QWidget::minimumSizeHint().height()}; }

private:
    int width_ = 0;
};

StatusPanels::StatusPanels(QStatusBar* bar) : bar_(bar) {
    for (int i = 0; i < StatusPanelCount; ++i) {
        PanelParts& panel = panels_[static_cast<std::size_t>(i)];
        panel.frame = new StatusPanelFrame(bar);
        panel.frame->setObjectName(QStringLiteral("panel%1").arg(i));
        auto* layout = new QHBoxLayout(panel.frame);
        layout->setContentsMargins(2, 0, 2, 0);
        layout->setSpacing(2);
        panel.icon = new QLabel(panel.frame);
        panel.icon->setFixedSize(16, 16);
        panel.text = new QLabel(panel.frame);
        // The text never widens its panel: what does not fit is cut off.
        panel.text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        panel.text->setTextFormat(Qt::PlainText);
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
    // A panel is one line high: the line breaks of a remark show as spaces.
    QString shown = ToQString(text);
    shown.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\r'), QLatin1Char(' '));
    shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
    p.text->setText(shown);
    LogShownText(QString::number(panel), shown);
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
    panels_[static_cast<std::size_t>(panel)].frame->SetWidth(width);
    // The bar places its panels now, not at the next turn of the event loop.
    if (bar_->layout() != nullptr) bar_->layout()->activate();
}

int StatusPanels::FittedPanelWidth(int panel) const {
    if (panel < 0 || panel >= StatusPanelCount) return 0;
    const PanelParts& p = panels_[static_cast<std::size_t>(panel)];
    const QString shown = p.text->text();
    if (shown.isEmpty() && p.icon->isHidden()) return StatusPanelWidth({});
    const QMargins margins = p.frame->layout()->contentsMargins();
    const int spacing = p.frame->layout()->spacing();
    int width = margins.left() + margins.right() + p.text->fontMetrics().horizontalAdvance(shown);
    // The label's own frame and margins, and a pixel of slack for a glyph that reaches past its advance.
    width += p.text->contentsMargins().left() + p.text->contentsMargins().right() + 2 * p.text->margin() + 2;
    if (!p.icon->isHidden()) width += p.icon->width() + spacing;
    return std::max(width, StatusPanelWidth({}));
}

QWidget* StatusPanels::Panel(int panel) const {
    return panels_[static_cast<std::size_t>(panel)].frame;
}

int StatusPanels::PanelWidth(int panel) const {
    if (panel < 0 || panel >= StatusPanelCount) return 0;
    return panels_[static_cast<std::size_t>(panel)].frame->Width();
}

}  // namespace quelmora
