// The blinking status message, stepped by a fake timer: the call returns at once and the timer does the rest.
#include <gtest/gtest.h>

#include "interaction/StatusFlash.h"
#include "library/NodeTreeFixture.h"

using namespace quelmora;
using namespace quelmora::testing;

namespace {

class StatusFlashTest : public ::testing::Test {
protected:
    FakeMessagePanel panel;
    FakeBlinkTimer timer;
    StatusFlash flash{panel, timer};

    void FireTimes(int times) {
        for (int i = 0; i < times; ++i) timer.Fire();
    }
};

TEST_F(StatusFlashTest, ShowsBlinksFourTimesAt500MsAndStays) {
    flash.FlashStatusMessage("saved");
    // Shown and fitted before the call returns; the blinking is left to the timer.
    EXPECT_EQ(panel.text, "saved");
    EXPECT_EQ(panel.fits, 1);
    EXPECT_TRUE(timer.running);
    EXPECT_EQ(timer.interval, 500);
    EXPECT_TRUE(flash.IsBlinking());

    FireTimes(4);
    EXPECT_EQ(panel.shown, (std::vector<std::string>{"saved", "", "saved", "", "saved"}));
    EXPECT_FALSE(timer.running);
    EXPECT_FALSE(flash.IsBlinking());
    EXPECT_EQ(panel.fits, 1);  // not refitted while blinking
}

TEST_F(StatusFlashTest, AnEmptyMessageClearsThePanelAndStopsABlink) {
    flash.FlashStatusMessage("first");
    timer.Fire();
    flash.FlashStatusMessage("");
    EXPECT_EQ(panel.text, "");
    EXPECT_EQ(panel.fits, 2);
    EXPECT_FALSE(timer.running);
    EXPECT_FALSE(flash.IsBlinking());
}

TEST_F(StatusFlashTest, ANewMessageReplacesOneStillBlinking) {
    flash.FlashStatusMessage("first");
    FireTimes(1);  // "first" is hidden just now
    flash.FlashStatusMessage("second");
    EXPECT_EQ(panel.text, "second");
    FireTimes(4);
    EXPECT_EQ(panel.text, "second");
    EXPECT_FALSE(timer.running);
    EXPECT_EQ(panel.shown, (std::vector<std::string>{"first", "", "second", "", "second", "", "second"}));
}

// A message to stay ends a blink under way, even one caught in its empty half, and is not blinked away later.
TEST_F(StatusFlashTest, AMessageThatStaysEndsABlink) {
    flash.FlashStatusMessage("blinking");
    timer.Fire();
    flash.ShowStatusMessage("steady");
    EXPECT_EQ(panel.text, "steady");
    EXPECT_EQ(panel.fits, 2);
    EXPECT_FALSE(timer.running);
    EXPECT_FALSE(flash.IsBlinking());
}

TEST_F(StatusFlashTest, StoppingOrDestroyingMidBlinkStopsTheTimer) {
    flash.FlashStatusMessage("bye");
    timer.Fire();
    flash.Stop();
    EXPECT_FALSE(timer.running);
    EXPECT_FALSE(flash.IsBlinking());

    FakeBlinkTimer otherTimer;
    {
        StatusFlash shortLived(panel, otherTimer);
        shortLived.FlashStatusMessage("going");
        EXPECT_TRUE(otherTimer.running);
    }
    EXPECT_FALSE(otherTimer.running);
}

}  // namespace
