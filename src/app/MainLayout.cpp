/*
 * Computes the main window's geometry and moves its layout between the settings and the window.
 * LayoutMainWindow places the panes from the bar heights and the splitter, while KeepOnScreen and
 * FirstStartRect choose the outer rectangle. MainLayout reads the check marks, splitter and
 * rectangle at start-up and writes them at shutdown, keeping the check marks in its own fields in
 * between.
 */
#include "app/MainLayout.h"

#include <algorithm>

#include "interaction/SettingsKeys.h"

namespace quelmora {

MainLayoutGeometry LayoutMainWindow(int clientWidth, int clientHeight, int toolbarHeight, int statusBarHeight,
                                    int splitterLeft) {
    const int top = std::max(toolbarHeight, 0);
    // Example: a 552 by 387 client area with a 28-high toolbar, a 20-high status bar and the
    // splitter at 192 gives top 28 and height 339, a tree 192 wide, tabs from 194 that are 358
    // wide, and a tab page of 358 by 319.
    const int height = std::max(clientHeight - std::max(statusBarHeight, 0) - top, 0);
    MainLayoutGeometry g;
    g.splitter = {splitterLeft, top, SplitterWidth, height};
    // A negative splitter position still places the splitter there, but the tree gets width 0 and
    // the tabs begin at SplitterWidth.
    g.tree = {0, top, std::max(splitterLeft, 0), height};
    const int tabsLeft = g.tree.width + SplitterWidth;
    g.tabs = {tabsLeft, top, std::max(clientWidth - tabsLeft, 0), height};
    g.tabPage = {0, 0, g.tabs.width, std::max(g.tabs.height - TabHeaderHeight, 0)};
    return g;
}

namespace {

// How much of the title bar must lie on a screen for the window to count as reachable.
constexpr int ReachableTitleHeight = 20;
constexpr int ReachableTitleWidth = 100;

// Sums are made in long long so that a rectangle near the int limit cannot overflow; rectangles
// that only touch or do not meet give 0.
long long Overlap(const LayoutRect& a, const LayoutRect& b) {
    const long long width =
        std::min<long long>(static_cast<long long>(a.left) + a.width, static_cast<long long>(b.left) + b.width) -
        std::max(a.left, b.left);
    const long long height =
        std::min<long long>(static_cast<long long>(a.top) + a.height, static_cast<long long>(b.top) + b.height) -
        std::max(a.top, b.top);
    return width > 0 && height > 0 ? width * height : 0;
}

}  // namespace

LayoutRect KeepOnScreen(const LayoutRect& frame, const std::vector<LayoutRect>& screens) {
    if (screens.empty()) return frame;
    const LayoutRect titleBar{frame.left, frame.top, std::max(frame.width, 1), ReachableTitleHeight};
    const long long reachable =
        static_cast<long long>(std::min(std::max(frame.width, 1), ReachableTitleWidth)) * ReachableTitleHeight;
    const LayoutRect* best = &screens.front();
    long long bestOverlap = 0;
    for (const LayoutRect& screen : screens) {
        // The top edge on the screen and enough of the title bar to grab it.
        if (frame.top >= screen.top && Overlap(titleBar, screen) >= reachable) return frame;
        const long long overlap = Overlap(frame, screen);
        // The comparison is strict, so on a tie the earlier screen stays, and with no overlap
        // anywhere the primary screen is used.
        if (overlap > bestOverlap) {
            bestOverlap = overlap;
            best = &screen;
        }
    }
    LayoutRect placed = frame;
    placed.width = std::clamp(frame.width, 1, std::max(best->width, 1));
    placed.height = std::clamp(frame.height, 1, std::max(best->height, 1));
    // Width and height are clamped to the screen first, so for a screen of positive size the upper
    // bound here is never below the lower one. Example: frame {3000, 100, 800, 600} on the one
    // screen {0, 0, 1920, 1040} gets left 1120, with the rest unchanged.
    placed.left = std::clamp(frame.left, best->left, best->left + best->width - placed.width);
    placed.top = std::clamp(frame.top, best->top, best->top + best->height - placed.height);
    return placed;
}

LayoutRect FirstStartRect(const std::vector<LayoutRect>& screens, int minimumWidth) {
    if (screens.empty()) return {0, 0, DesignedWindowWidth, DesignedWindowHeight};
    const LayoutRect& screen = screens.front();
    // Example: a screen {0, 0, 1920, 1040} with a minimum of 700 gives width 1280 and height 693,
    // placed at {320, 173}.
    const int width = std::min(std::max(screen.width * 2 / 3, minimumWidth), screen.width);
    const int height = screen.height * 2 / 3;
    return {screen.left + (screen.width - width) / 2, screen.top + (screen.height - height) / 2, width, height};
}

MainLayout::MainLayout(WindowLayoutView& view, SettingsAccess& settings) : view_(view), settings_(settings) {}

void MainLayout::ApplySettings() {
    toolbarChecked_ = settings::ToolbarShown.Read(settings_);
    view_.SetToolbarVisible(toolbarChecked_);
    statusBarChecked_ = settings::StatusBarShown.Read(settings_);
    view_.SetStatusBarVisible(statusBarChecked_);
    keepOnTopChecked_ = settings::KeepOnTop.Read(settings_);
    view_.SetKeepOnTop(keepOnTopChecked_);

    const std::string splitter = settings::SplitterLeft.ReadText(settings_, SettingsText(view_.SplitterLeft()));
    // The stored text defaults to the present position, and only a number above -1 is applied;
    // anything else leaves the splitter where it is.
    if (!splitter.empty() && SettingsNumber(splitter) > -1) view_.SetSplitterLeft(SettingsInteger(splitter));

    const LayoutRect present = view_.OuterRect();
    // Each side missing from the settings falls back to the window's present value.
    const LayoutRect stored{
        settings::WindowLeft.Read(settings_, present.left), settings::WindowTop.Read(settings_, present.top),
        settings::WindowWidth.Read(settings_, present.width), settings::WindowHeight.Read(settings_, present.height)};
    view_.SetOuterRect(KeepOnScreen(stored, view_.ScreenAreas()));
    if (settings::WindowState.Read(settings_) == static_cast<int>(WindowState::Maximised))
        view_.SetState(WindowState::Maximised);
}

void MainLayout::WriteSettings() {
    settings::ToolbarShown.Write(settings_, toolbarChecked_);
    settings::StatusBarShown.Write(settings_, statusBarChecked_);
    settings::KeepOnTop.Write(settings_, keepOnTopChecked_);
    settings::SplitterLeft.WriteText(settings_, SettingsText(view_.SplitterLeft()));
    const WindowState state = view_.State();
    settings::WindowState.Write(settings_, static_cast<int>(state));
    // A maximised or minimised window leaves the last normal rectangle in the settings, and
    // ApplySettings restores that rectangle before maximising.
    if (state != WindowState::Normal) return;
    const LayoutRect rect = view_.OuterRect();
    settings::WindowLeft.Write(settings_, rect.left);
    settings::WindowTop.Write(settings_, rect.top);
    settings::WindowWidth.Write(settings_, rect.width);
    settings::WindowHeight.Write(settings_, rect.height);
}

void MainLayout::ToggleToolbar() {
    toolbarChecked_ = !toolbarChecked_;
    view_.SetToolbarVisible(toolbarChecked_);
}

void MainLayout::ToggleStatusBar() {
    statusBarChecked_ = !statusBarChecked_;
    view_.SetStatusBarVisible(statusBarChecked_);
}

void MainLayout::ToggleKeepOnTop() {
    keepOnTopChecked_ = !keepOnTopChecked_;
    view_.SetKeepOnTop(keepOnTopChecked_);
}

void MainLayout::OnSplitterDragged(int left) {
    view_.SetSplitterLeft(left);
}

}  // namespace quelmora
