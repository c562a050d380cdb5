/*
 * Tests the main window's layout in two parts. The first part covers the plain geometry helpers:
 * one places the bars, tree, splitter and tabs, one sizes a first-start window, and one pulls a
 * frame back onto the screens. The second part covers MainLayout, which reads and writes its keys
 * in a settings file inside a temporary folder and applies them through a WindowLayoutView.
 * FakeWindow records each setter, so a test can check both the window's final state and the order
 * in which the calls came. Restart tests build a second FakeWindow and MainLayout over the same
 * SettingsFile, so WriteSettings on the first must run before ApplySettings on the second.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/MainLayout.h"
#include "app/SettingsFile.h"
#include "support/TestFiles.h"
#include "text/GbkCodec.h"

using namespace quelmora;

namespace {

// A window that records what the layout does to it.
class FakeWindow : public WindowLayoutView {
public:
    // These start as a freshly made window at 100,80 with the designed size;
    // NoSettingsFileKeepsTheDesignedWindow compares against a copy of exactly this state.
    bool toolbar = true, statusBar = true, onTop = false;
    int splitter = DesignedSplitterLeft;
    WindowState state = WindowState::Normal;
    LayoutRect rect{100, 80, DesignedWindowWidth, DesignedWindowHeight};
    std::vector<LayoutRect> screens;

    void SetToolbarVisible(bool v) override { toolbar = v; }
    void SetStatusBarVisible(bool v) override { statusBar = v; }
    void SetKeepOnTop(bool v) override { onTop = v; }
    int SplitterLeft() const override { return splitter; }
    void SetSplitterLeft(int left) override { splitter = left; }
    WindowState State() const override { return state; }
    void SetState(WindowState s) override { state = s; }
    LayoutRect OuterRect() const override { return rect; }
    // Noting the state at the moment the rectangle is set lets a test prove that ApplySettings
    // gives the normal rectangle before it maximises the window.
    void SetOuterRect(const LayoutRect& r) override {
        rect = r;
        rectWhileNotNormal = state != WindowState::Normal;
    }
    bool rectWhileNotNormal = false;
    std::vector<LayoutRect> ScreenAreas() const override { return screens; }
};

class MainLayoutTest : public ::testing::Test {
protected:
    quelmora::testing::TempDir dir;
    SettingsFile settings{dir.File("Quelmora.ini")};
    FakeWindow window;
    MainLayout layout{window, settings};

    // Keys of section "布局", spelled here as the settings file has them.
    void Put(const char* keyUtf8, const std::string& value) {
        ASSERT_TRUE(settings.Write(Utf8ToGbk("布局"), Utf8ToGbk(keyUtf8), value));
    }
    // The "<absent>" default lets a test tell a key that was never written from one written empty.
    std::string Get(const char* keyUtf8) { return settings.Read(Utf8ToGbk("布局"), Utf8ToGbk(keyUtf8), "<absent>"); }
};

}  // namespace

TEST(LayoutMainWindowTest, PlacesTreeSplitterAndTabsBetweenTheBars) {
    struct Case {
        int width, height, toolbar, status, splitter;
        MainLayoutGeometry expected;
    };
    // The fourth rectangle is the tabs' own area, 20 shorter than the pane. With both bars shown,
    // 353 - 26 - 22 = 305 high, 285 for the tab area; the tabs start at 192 + 2 = 194 and are 544
    // - 194 = 350 wide.
    const std::vector<Case> cases = {
        // both bars shown
        {544, 353, 26, 22, 192, {{192, 26, 2, 305}, {0, 26, 192, 305}, {194, 26, 350, 305}, {0, 0, 350, 285}}},
        // toolbar hidden: everything moves up to the top edge
        {544, 353, 0, 22, 192, {{192, 0, 2, 331}, {0, 0, 192, 331}, {194, 0, 350, 331}, {0, 0, 350, 311}}},
        // status bar hidden: everything reaches the bottom edge
        {544, 353, 26, 0, 192, {{192, 26, 2, 327}, {0, 26, 192, 327}, {194, 26, 350, 327}, {0, 0, 350, 307}}},
        // splitter dragged to 300: the tabs start at 302
        {544, 353, 0, 0, 300, {{300, 0, 2, 353}, {0, 0, 300, 353}, {302, 0, 242, 353}, {0, 0, 242, 333}}},
        // splitter beyond the window, window smaller than its bars: nothing negative
        {100, 30, 26, 22, 500, {{500, 26, 2, 0}, {0, 26, 500, 0}, {502, 26, 0, 0}, {0, 0, 0, 0}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LayoutMainWindow(c.width, c.height, c.toolbar, c.status, c.splitter), c.expected)
            << c.width << "x" << c.height << " t" << c.toolbar << " s" << c.status << " @" << c.splitter;
    }
}

TEST_F(MainLayoutTest, NoSettingsFileKeepsTheDesignedWindow) {
    const FakeWindow designed = window;
    layout.ApplySettings();
    EXPECT_TRUE(window.toolbar);
    EXPECT_TRUE(window.statusBar);
    EXPECT_FALSE(window.onTop);
    EXPECT_EQ(window.splitter, designed.splitter);
    EXPECT_EQ(window.state, WindowState::Normal);
    EXPECT_EQ(window.rect, designed.rect);
    EXPECT_TRUE(layout.ToolbarChecked());
    EXPECT_TRUE(layout.StatusBarChecked());
    EXPECT_FALSE(layout.KeepOnTopChecked());
}

TEST_F(MainLayoutTest, OnlyTheExactFalseTextHidesABar) {
    struct Case {
        std::string value;
        bool shown;
    };
    // The cases run in order on one window and one layout, so each one must set the bars again;
    // only the last case hides them.
    const std::vector<Case> cases = {
        {"0", true},
        {"", true},
        {SettingsText(true), true},
        {SettingsText(false) + " x", true},
        {SettingsText(false), false},
    };
    for (const Case& c : cases) {
        Put("工具栏", c.value);
        Put("状态栏", c.value);
        layout.ApplySettings();
        EXPECT_EQ(window.toolbar, c.shown) << c.value;
        EXPECT_EQ(window.statusBar, c.shown) << c.value;
        EXPECT_EQ(layout.ToolbarChecked(), c.shown) << c.value;
    }
}

TEST_F(MainLayoutTest, SplitterValueIsAppliedOnlyWhenNotEmptyAndAboveMinusOne) {
    struct Case {
        std::string value;
        int expected;
    };
    // The splitter is reset to 150 before each case. "-1" and "" leave it alone, but "abc" reads
    // as 0, which is above -1, so it is applied. A leading number is taken and the rest ignored:
    // "250.9" gives 250 and "  77px" gives 77.
    const std::vector<Case> cases = {
        {"-1", 150}, {"", 150}, {"-0.5", 0}, {"abc", 0}, {"300", 300}, {"250.9", 250}, {"  77px", 77},
    };
    for (const Case& c : cases) {
        window.splitter = 150;
        Put("分隔条左边", c.value);
        layout.ApplySettings();
        EXPECT_EQ(window.splitter, c.expected) << "'" << c.value << "'";
    }
}

TEST_F(MainLayoutTest, MaximisedAtExitReopensMaximisedAndKeepsTheNormalRectangle) {
    window.rect = {10, 20, 600, 400};
    layout.WriteSettings();  // a normal close first stores the rectangle
    window.state = WindowState::Maximised;
    window.rect = {0, 0, 1280, 800};
    layout.WriteSettings();
    // State 3 is stored, yet the width is still 600: a write while maximised keeps the rectangle
    // stored by the earlier normal close.
    EXPECT_EQ(Get("位置"), "3");
    EXPECT_EQ(Get("宽度"), "600");

    // Opened maximised, over the stored rectangle: restoring it brings back 600 × 400, not the first-start size.
    FakeWindow next;
    MainLayout nextLayout(next, settings);
    nextLayout.ApplySettings();
    EXPECT_EQ(next.state, WindowState::Maximised);
    EXPECT_EQ(next.rect, (LayoutRect{10, 20, 600, 400}));
    EXPECT_FALSE(next.rectWhileNotNormal) << "the normal rectangle is given before the window is maximised";
}

TEST_F(MainLayoutTest, MinimisedAtExitReopensNormalAtTheEarlierRectangle) {
    window.rect = {10, 20, 600, 400};
    layout.WriteSettings();
    window.state = WindowState::Minimised;
    window.rect = {-32000, -32000, 160, 28};
    layout.WriteSettings();
    // State 2 is stored, but a minimised window reopens as Normal, at the rectangle from the write
    // before it rather than at -32000.
    EXPECT_EQ(Get("位置"), "2");

    FakeWindow next;
    MainLayout nextLayout(next, settings);
    nextLayout.ApplySettings();
    EXPECT_EQ(next.state, WindowState::Normal);
    EXPECT_EQ(next.rect, (LayoutRect{10, 20, 600, 400}));
}

TEST_F(MainLayoutTest, MissingRectangleKeysKeepThePresentValues) {
    Put("左边", "33");
    Put("高度", "abc");
    layout.ApplySettings();
    // Left is read as 33, and the unreadable height gives 0. Top and width have no key, so they
    // keep 80 and the designed width.
    EXPECT_EQ(window.rect, (LayoutRect{33, 80, DesignedWindowWidth, 0}));
}

TEST(FirstStartRectTest, TwoThirdsOfThePrimaryScreenCentredAndWideEnoughForTheToolbar) {
    struct Case {
        const char* what;
        std::vector<LayoutRect> screens;
        int toolbar;
        LayoutRect expected;
    };
    // Traced for 1280 x 800, two thirds gives 853 x 533, and centring gives (1280 - 853) / 2 = 213
    // and 133, halves dropped. Only the first listed screen counts: 1220 wide gives 813, placed at
    // 60 + 203. When two thirds of the screen (682) is narrower than the toolbar's 760, the
    // toolbar sets the width, but never beyond the screen.
    const std::vector<Case> cases = {
        {"1280 x 800", {{0, 0, 1280, 800}}, 700, {213, 133, 853, 533}},
        {"a panel on the left, a second screen",
         {{60, 0, 1220, 800}, {1280, 0, 1920, 1080}},
         700,
         {60 + 203, 133, 813, 533}},
        {"narrow: the toolbar sets the width", {{0, 0, 1024, 600}}, 760, {132, 100, 760, 400}},
        {"narrower than the toolbar: the screen's width", {{0, 0, 640, 480}}, 760, {0, 80, 640, 320}},
        {"no screen known", {}, 760, {0, 0, DesignedWindowWidth, DesignedWindowHeight}},
    };
    for (const Case& c : cases) EXPECT_EQ(FirstStartRect(c.screens, c.toolbar), c.expected) << c.what;
}

TEST_F(MainLayoutTest, TogglesSurviveARestart) {
    layout.ToggleToolbar();
    layout.ToggleKeepOnTop();
    layout.OnSplitterDragged(300);
    EXPECT_FALSE(window.toolbar);
    EXPECT_TRUE(window.onTop);
    EXPECT_EQ(window.splitter, 300);
    layout.WriteSettings();
    EXPECT_EQ(Get("工具栏"), SettingsText(false));
    EXPECT_EQ(Get("状态栏"), SettingsText(true));
    EXPECT_EQ(Get("保持前端"), SettingsText(true));
    EXPECT_EQ(Get("分隔条左边"), "300");

    FakeWindow next;
    MainLayout nextLayout(next, settings);
    nextLayout.ApplySettings();
    EXPECT_FALSE(next.toolbar);
    EXPECT_TRUE(next.statusBar);
    EXPECT_TRUE(next.onTop);
    EXPECT_TRUE(nextLayout.KeepOnTopChecked());
    EXPECT_EQ(next.splitter, 300);

    // Toggling on the second layout starts from the restored values, so the status bar goes from
    // shown to hidden and the toolbar from hidden to shown.
    nextLayout.ToggleStatusBar();
    nextLayout.ToggleToolbar();
    EXPECT_FALSE(next.statusBar);
    EXPECT_TRUE(next.toolbar);
}

TEST(KeepOnScreenTest, AReachableTitleBarStaysAndALostWindowComesBack) {
    const LayoutRect primary{0, 0, 1024, 740};     // a panel takes the bottom of the 1024 x 768 screen
    const LayoutRect second{1024, 0, 1280, 1024};  // to the right of it
    struct Case {
        const char* name;
        LayoutRect frame;
        std::vector<LayoutRect> screens;
        LayoutRect expected;
    };
    // Traced against a primary screen 740 high: "below the bottom" lands at 740 - 400 = 340. "only
    // a sliver" leaves 20 pixels of a 600-wide frame visible and is moved to x 0. "a screen that
    // is gone" ends flush with the primary's right edge at 1024 - 600 = 424. With no screens
    // known, the frame is returned unchanged.
    const std::vector<Case> cases = {
        {"inside the screen", {100, 10, 600, 400}, {primary}, {100, 10, 600, 400}},
        {"hanging over the right and bottom edges", {900, 600, 600, 400}, {primary}, {900, 600, 600, 400}},
        {"on the second screen", {1500, 200, 600, 400}, {primary, second}, {1500, 200, 600, 400}},
        {"title bar above the screen", {100, -30, 600, 400}, {primary}, {100, 0, 600, 400}},
        {"far off to the left", {-5000, 100, 600, 400}, {primary}, {0, 100, 600, 400}},
        {"only a sliver of the title bar", {-580, 100, 600, 400}, {primary}, {0, 100, 600, 400}},
        {"below the bottom", {100, 2000, 600, 400}, {primary}, {100, 340, 600, 400}},
        {"larger than the screen", {-100, -100, 3000, 2000}, {primary}, {0, 0, 1024, 740}},
        {"a screen that is gone", {3000, 200, 600, 400}, {primary, second}, {424, 200, 600, 400}},
        {"no screens known", {-5000, -5000, 600, 400}, {}, {-5000, -5000, 600, 400}},
    };
    for (const Case& c : cases) EXPECT_EQ(KeepOnScreen(c.frame, c.screens), c.expected) << c.name;
}

TEST_F(MainLayoutTest, AStoredRectangleOffTheScreensIsBroughtBack) {
    window.screens = {{0, 0, 1024, 740}};
    Put("左边", "200");
    Put("顶边", "-300");
    Put("宽度", "600");
    Put("高度", "400");
    layout.ApplySettings();
    // The stored top of -300 is brought down to 0 using the window's own screen list, while left,
    // width and height are kept as stored.
    EXPECT_EQ(window.rect, (LayoutRect{200, 0, 600, 400}));
}
