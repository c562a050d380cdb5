#pragma once
// The main window's layout: where the tree, the splitter and the tabs go, which bars are shown, keep-on-top,
// and how all of it is read from and written to the "布局" section of the settings.
#include <vector>

#include "interaction/SettingsAccess.h"

namespace quelmora {

struct LayoutRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const LayoutRect&) const = default;
};

struct MainLayoutGeometry {
    LayoutRect splitter;
    LayoutRect tree;
    LayoutRect tabs;
    LayoutRect tabPage;  // the text pane, the page pane and the clip area, each inside its tab
    bool operator==(const MainLayoutGeometry&) const = default;
};

inline constexpr int DesignedWindowWidth = 552;
inline constexpr int DesignedWindowHeight = 387;
inline constexpr int DesignedSplitterLeft = 192;
inline constexpr int SplitterWidth = 2;
inline constexpr int TabHeaderHeight = 20;

// toolbarHeight and statusBarHeight are 0 for a hidden bar. No width or height comes out negative, however
// small the window or far right the splitter.
MainLayoutGeometry LayoutMainWindow(int clientWidth, int clientHeight, int toolbarHeight, int statusBarHeight,
                                    int splitterLeft);

// The outer rectangle a window is restored to: unchanged while its title bar can be reached on one of the
// screens' available areas (the first is the primary screen); otherwise moved, and shrunk to fit, onto the screen
// it overlaps most, or the primary one.
LayoutRect KeepOnScreen(const LayoutRect& frame, const std::vector<LayoutRect>& screens);

// The outer rectangle of the first start, when no rectangle is stored: two thirds of the primary screen's available
// area (the first one), centred on it, and at least minimumWidth wide (the whole toolbar) where the screen allows;
// the designed size at the designed place when no screen is known.
LayoutRect FirstStartRect(const std::vector<LayoutRect>& screens, int minimumWidth);

// Window states as the settings store them.
enum class WindowState { Normal = 0, Minimised = 2, Maximised = 3 };

// What the layout needs of the window.
class WindowLayoutView {
public:
    virtual ~WindowLayoutView() = default;
    virtual void SetToolbarVisible(bool visible) = 0;
    virtual void SetStatusBarVisible(bool visible) = 0;
    // Keeps the window above others and shows the toolbar's keep-on-top button pressed.
    virtual void SetKeepOnTop(bool onTop) = 0;
    virtual int SplitterLeft() const = 0;
    virtual void SetSplitterLeft(int left) = 0;  // also lays the window out again
    virtual WindowState State() const = 0;
    virtual void SetState(WindowState state) = 0;
    // The window's outer rectangle on the screen, its frame included.
    virtual LayoutRect OuterRect() const = 0;
    virtual void SetOuterRect(const LayoutRect& rect) = 0;
    // The available areas of the screens, the primary first; none when unknown.
    virtual std::vector<LayoutRect> ScreenAreas() const { return {}; }
};

class MainLayout {
public:
    MainLayout(WindowLayoutView& view, SettingsAccess& settings);

    // Start-up: bars, keep-on-top, splitter, then the window's rectangle (kept on a screen) and its state; a
    // window opened maximised gets the stored rectangle first, so that it goes back to it when restored.
    void ApplySettings();
    // Shutdown: the check marks, the splitter, the state and, for a normal window only, its rectangle.
    void WriteSettings();

    void ToggleToolbar();
    void ToggleStatusBar();
    void ToggleKeepOnTop();
    void OnSplitterDragged(int left);

    // The check marks of the menu items "&G.工具栏", "&Z.状态栏" and "&D.保持前端".
    bool ToolbarChecked() const { return toolbarChecked_; }
    bool StatusBarChecked() const { return statusBarChecked_; }
    bool KeepOnTopChecked() const { return keepOnTopChecked_; }

private:
    WindowLayoutView& view_;
    SettingsAccess& settings_;
    bool toolbarChecked_ = true;
    bool statusBarChecked_ = true;
    bool keepOnTopChecked_ = false;
};

}  // namespace quelmora
