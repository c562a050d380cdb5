#pragma once
// The views the current node fills: the text pane, the status bar and the tree control, and the status bar's
// panel widths.
#include <string>

namespace quelmora {

// The edit box on the tab "文本显示". Texts are GBK with CR LF line ends.
class TextPane {
public:
    virtual ~TextPane() = default;
    // Replaces the content; afterwards the pane counts as not edited.
    virtual void SetText(const std::string& text) = 0;
    virtual std::string Text() const = 0;
    // True once the user changed the content after the last SetText.
    virtual bool IsEdited() const = 0;
    virtual void SetReadOnly(bool readOnly) = 0;
};

inline constexpr int StatusPanelCount = 3;
inline constexpr int NoIcon = -1;

// The status bar "状态条": panel 0 icon and name, 1 remark, 2 messages.
class StatusBar {
public:
    virtual ~StatusBar() = default;
    virtual void SetPanel(int panel, int icon, const std::string& text) = 0;  // icon: image index or NoIcon
    virtual std::string PanelText(int panel) const = 0;
    virtual void SetPanelWidth(int panel, int width) = 0;
    // The width that shows the panel's whole text; a bar that knows its font measures the text with it.
    virtual int FittedPanelWidth(int panel) const;
};

// The few things the current node asks of the tree control itself.
class TreeControl {
public:
    virtual ~TreeControl() = default;
    virtual void SetLabelEditingAllowed(bool allowed) = 0;
    virtual void FocusTree() = 0;
};

// Width of a status panel for its text: 6 pixels a byte and 30 more (a bar that cannot measure its font).
int StatusPanelWidth(const std::string& text);
void FitStatusPanels(StatusBar& statusBar);

}  // namespace quelmora
