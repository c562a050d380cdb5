#include "app/MainLayout.h"

#include <algorithm>

#include "app/AppTexts.h"

namespace quelmora {

MainLayoutGeometry LayoutMainWindow(int clientWidth, int clientHeight, int toolbarHeight, int statusBarHeight,
                                    int splitterLeft) {
    const int top = std::max(toolbarHeight, 0);
    const int height = std::max(clientHeight - std::max(statusBarHeight, 0) - top, 0);
    MainLayoutGeometry g;
    g.splitter = {splitterLeft, top, SplitterWidth, height};
    g.tree = {0, top, std::max(splitterLeft, 0), height};
    const int tabsLeft = g.tree.width + SplitterWidth;
    g.tabs = {tabsLeft, top, std::max(clientWidth - tabsLeft, 0), height};
    g.tabPage = {0, 0, g.tabs.width, std::max(g.tabs.height - TabHeaderHeight, 0)};
    return g;
}

MainLayout::MainLayout(WindowLayoutView& view, SettingsAccess& settings) : view_(view), settings_(settings) {}

void MainLayout::ApplySettings() {
    const std::string& section = texts::LayoutSection();
    const std::string hidden = SettingsText(false);

    toolbarChecked_ = settings_.Read(section, texts::ToolbarKey(), SettingsText(true)) != hidden;
    view_.SetToolbarVisible(toolbarChecked_);
    statusBarChecked_ = settings_.Read(section, texts::StatusBarKey(), SettingsText(true)) != hidden;
    view_.SetStatusBarVisible(statusBarChecked_);
    keepOnTopChecked_ = SettingsBoolean(settings_.Read(section, texts::KeepOnTopKey()));
    view_.SetKeepOnTop(keepOnTopChecked_);

    const std::string splitter = settings_.Read(section, texts::SplitterLeftKey(), SettingsText(view_.SplitterLeft()));
    if (!splitter.empty() && SettingsNumber(splitter) > -1) view_.SetSplitterLeft(SettingsInteger(splitter));

    if (SettingsInteger(settings_.Read(section, texts::WindowStateKey())) == static_cast<int>(WindowState::Maximised)) {
        view_.SetState(WindowState::Maximised);
        return;
    }
    const LayoutRect present = view_.OuterRect();
    auto read = [&](const std::string& key, int fallback) {
        return SettingsInteger(settings_.Read(section, key, SettingsText(fallback)));
    };
    view_.SetOuterRect({read(texts::WindowLeftKey(), present.left), read(texts::WindowTopKey(), present.top),
                        read(texts::WindowWidthKey(), present.width), read(texts::WindowHeightKey(), present.height)});
}

void MainLayout::WriteSettings() {
    const std::string& section = texts::LayoutSection();
    settings_.Write(section, texts::ToolbarKey(), SettingsText(toolbarChecked_));
    settings_.Write(section, texts::StatusBarKey(), SettingsText(statusBarChecked_));
    settings_.Write(section, texts::KeepOnTopKey(), SettingsText(keepOnTopChecked_));
    settings_.Write(section, texts::SplitterLeftKey(), SettingsText(view_.SplitterLeft()));
    const WindowState state = view_.State();
    settings_.Write(section, texts::WindowStateKey(), SettingsText(static_cast<int>(state)));
    if (state != WindowState::Normal) return;
    const LayoutRect rect = view_.OuterRect();
    settings_.Write(section, texts::WindowLeftKey(), SettingsText(rect.left));
    settings_.Write(section, texts::WindowTopKey(), SettingsText(rect.top));
    settings_.Write(section, texts::WindowWidthKey(), SettingsText(rect.width));
    settings_.Write(section, texts::WindowHeightKey(), SettingsText(rect.height));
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
