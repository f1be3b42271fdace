// The daily-reward kit: the calendar's rules over a set wall clock (first day, the next day
// after 24 hours, the restart after two days, the round after the last day, a claim time in
// the future), and the component's panel, labels, pop-up, stored state and claim event.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/WallClock.h"
#include "platform/core/World.h"
#include "platform/kits/DailyReward.h"
#include "platform/kits/DailyRewardCalendar.h"
#include "platform/kits/DailyRewardItem.h"
#include "platform/prefs/Preferences.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIEvents.h"
#include "platform/ui/UIRect.h"
#include "tests/platform/Presses.h"

using namespace platform;
using namespace platform::kits;

namespace {

constexpr int64_t kT0 = 1'800'000'000;  // an arbitrary wall-clock moment
constexpr int64_t kHour = 3600;
constexpr int64_t kDay = DailyRewardCalendar::kDaySeconds;
// The claim button's colour before any claim, which it must get back when the next day falls due.
constexpr Color kClaimGreen{0.26f, 0.63f, 0.28f, 1};

// One moment of a seven-day calendar and the three answers expected for it. `due` is 0 when no day
// can be claimed, and secondsUntilNext is 0 when one can.
struct CalendarCase {
    // Becomes part of the test's name, so it has to be unique and may hold only letters, digits
    // and underscores.
    const char* name;
    // The day claimed last, then the time of that claim in seconds. An empty state is a player who
    // has claimed nothing.
    DailyRewardState state;
    int64_t now;
    int due;
    int claimedInRound;
    int64_t secondsUntilNext;
};

class DailyRewardCalendarTest : public ::testing::TestWithParam<CalendarCase> {};

}  // namespace

// The same state and time go to all three functions, so a case also shows that their answers agree
// with each other.
TEST_P(DailyRewardCalendarTest, DueDayClaimedDaysAndTimeLeft) {
    const CalendarCase& c = GetParam();
    EXPECT_EQ(DailyRewardCalendar::DueDay(c.state, 7, c.now), c.due);
    EXPECT_EQ(DailyRewardCalendar::ClaimedInRound(c.state, 7, c.now), c.claimedInRound);
    EXPECT_EQ(DailyRewardCalendar::SecondsUntilNext(c.state, 7, c.now), c.secondsUntilNext);
}

// The cases sit on both sides of each limit. After a claim of day 3, day 4 is due from 86400
// seconds up to 172799, and at 172800 the round restarts with day 1 due and none claimed. One hour
// after day 7 the round still shows 7 claimed and 82800 seconds to wait. A stored day 9 is past
// the end and leads back to day 1.
INSTANTIATE_TEST_SUITE_P(
    Rules, DailyRewardCalendarTest,
    ::testing::Values(
        CalendarCase{"FirstLaunch", {}, kT0, 1, 0, 0},
        CalendarCase{"JustClaimed", {1, kT0}, kT0, 0, 1, kDay},
        CalendarCase{"OneSecondShort", {1, kT0}, kT0 + kDay - 1, 0, 1, 1},
        CalendarCase{"NextDayAfter24Hours", {1, kT0}, kT0 + kDay, 2, 1, 0},
        CalendarCase{"StillDueJustUnderTwoDays", {3, kT0}, kT0 + 2 * kDay - 1, 4, 3, 0},
        CalendarCase{"TwoDaysRestart", {3, kT0}, kT0 + 2 * kDay, 1, 0, 0},
        CalendarCase{"LongAbsenceRestarts", {5, kT0}, kT0 + 40 * kDay, 1, 0, 0},
        CalendarCase{"AfterTheLastDayStartsAgain", {7, kT0}, kT0 + kDay, 1, 0, 0},
        CalendarCase{"LastDayClaimedWaits", {7, kT0}, kT0 + kHour, 0, 7, kDay - kHour},
        CalendarCase{"StoredDayPastTheEnd", {9, kT0}, kT0 + kDay, 1, 0, 0}),
    [](const ::testing::TestParamInfo<CalendarCase>& info) { return info.param.name; });

TEST(DailyRewardCalendar, AClaimTimeInTheFutureCountsAsAClaimMadeNow) {
    DailyRewardState state{2, kT0 + 30 * kDay};  // the device clock went back a month
    // Normalize returns whether it changed the state, which tells the caller that there is
    // something to store. Here it moves the claim time to now and keeps the day.
    EXPECT_TRUE(DailyRewardCalendar::Normalize(state, kT0));
    EXPECT_EQ(state.lastClaim, kT0);
    EXPECT_EQ(state.claimedDay, 2);
    // The wait runs from the corrected time: nothing at 86399 seconds after kT0, day 3 at 86400.
    EXPECT_EQ(DailyRewardCalendar::DueDay(state, 7, kT0 + kDay - 1), 0);
    EXPECT_EQ(DailyRewardCalendar::DueDay(state, 7, kT0 + kDay), 3);
    // The claim now lies in the past, so there is nothing to correct, and an empty state has no
    // claim to correct either.
    EXPECT_FALSE(DailyRewardCalendar::Normalize(state, kT0 + kDay));
    DailyRewardState none;
    EXPECT_FALSE(DailyRewardCalendar::Normalize(none, kT0));
}

// Time is written as hours, minutes and seconds with two digits each, so 65 seconds give 00:01:05.
// A full day stays 24 hours and does not wrap to zero, and a negative rest reads as zero. An
// amount of 0 is left out of the pop-up text.
TEST(DailyRewardCalendar, FormatsTimeAndPopupTexts) {
    EXPECT_EQ(DailyReward::FormatRemaining(kDay), "24:00:00");
    EXPECT_EQ(DailyReward::FormatRemaining(kDay - 1), "23:59:59");
    EXPECT_EQ(DailyReward::FormatRemaining(65), "00:01:05");
    EXPECT_EQ(DailyReward::FormatRemaining(-4), "00:00:00");
    EXPECT_EQ(DailyReward::PopupMessage({200, "COINS", nullptr}), "You got 200 COINS!");
    EXPECT_EQ(DailyReward::PopupMessage({0, "A GOLDEN HOE", nullptr}), "You got A GOLDEN HOE!");
}

namespace {

// A calendar of three prizes with its panel, items, labels and pop-up, built in code.
class DailyRewardPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests count on starting with no stored claim: the first one expects day 1 to be due
        // and reads the stored keys afterwards.
        InstallPreferences(nullptr);
        UIEvents::Reset();
        // The wall clock stands at kT0 until a test advances it, so remaining times can be
        // compared to the second.
        WallClock::Set(kT0);
        World::BuildScope scope(world);
        SceneObject* root = world.CreateObject("DailyReward");
        root->AddComponent<Canvas>();
        reward = root->AddComponent<DailyReward>();
        reward->Prizes = {{100, "COINS", nullptr}, {200, "COINS", nullptr}, {0, "A HAT", nullptr}};
        SceneObject* panel = world.CreateObject("Panel", root);
        panel->SetActive(false);
        reward->Panel = panel;
        // Days count from 1 while Prizes, Items and `items` are indexed from 0, so day 1 is
        // items[0]. The x positions come out as -300, 0 and 300.
        for (int day = 1; day <= 3; ++day) {
            SceneObject* o = world.CreateObject("Day" + std::to_string(day), panel);
            // Side by side, so that a press at each one's centre reaches it.
            o->AddComponent<UIRect>()->anchoredPosition = {300.0f * static_cast<float>(day - 2), 0};
            auto* item = o->AddComponent<DailyRewardItem>();
            item->Background = o->AddComponent<Image>();
            // A colour to tell apart from ClaimColor: a claimed card changes its background, and
            // one not yet due must keep this grey.
            item->Background->color = Color{0.2f, 0.2f, 0.2f, 1};
            auto* button = o->AddComponent<Button>();
            // The day is captured by value, since the loop variable is gone by the time a press
            // calls this. `this` stays valid because the world, and the button in it, is a member
            // of the fixture.
            button->OnClick().AddListener([this, day] { reward->Claim(day); });
            item->ClaimButton = button;
            item->DayText = world.CreateObject("DayText", o)->AddComponent<Text>();
            item->Picture = world.CreateObject("Picture", o)->AddComponent<Image>();
            item->AmountText = world.CreateObject("Amount", o)->AddComponent<Text>();
            item->Outline = world.CreateObject("Outline", o);
            item->ClaimedMarker = world.CreateObject("Claimed", o);
            // The component and the fixture both keep plain pointers to the item, which belongs to
            // its object in the world.
            reward->Items.push_back(item);
            items.push_back(item);
        }
        reward->NextRewardText = world.CreateObject("Next", panel)->AddComponent<Text>();
        SceneObject* claim = world.CreateObject("Claim", panel);
        // Lies below the row of cards at height 0, so that a press at its centre does not land on
        // a card.
        claim->AddComponent<UIRect>()->anchoredPosition = {0, -300};
        claim->AddComponent<Image>()->color = kClaimGreen;
        reward->ClaimButton = claim->AddComponent<Button>();
        reward->ClaimButton->OnClick().AddListener([this] { reward->ClaimDue(); });
        reward->TimeText = world.CreateObject("Time", claim)->AddComponent<Text>();
        // Hangs under the root and not under the panel, so hiding the panel does not hide it
        // through the hierarchy. HidePanel has to switch it off itself.
        SceneObject* popup = world.CreateObject("Popup", root);
        popup->SetActive(false);
        reward->RewardPopup = popup;
        reward->RewardPopupText = world.CreateObject("Message", popup)->AddComponent<Text>();
        reward->RewardPopupPicture = world.CreateObject("Picture", popup)->AddComponent<Image>();
        reward->OnClaim([this](int day) { claims.push_back(day); });
    }
    // The clock and the preferences are shared by the whole process, so both are put back for the
    // tests that follow.
    void TearDown() override {
        WallClock::UseSystemClock();
        InstallPreferences(nullptr);
    }
    // Advances game time by a sixtieth of a second. The wall clock does not move with it, so tests
    // step the pop-up's timer and the calendar independently.
    void Frame() { world.Step(1.0 / 60.0); }
    std::vector<DailyRewardItemState> States() const {
        std::vector<DailyRewardItemState> out;
        for (const DailyRewardItem* item : items) out.push_back(item->State());
        return out;
    }
    // Joins the two labels, because they change together and a mismatch then shows both.
    std::string Labels() const {
        return reward->NextRewardText->GetText() + " | " + reward->TimeText->GetText();
    }

    // Owns every object the pointers here refer to.
    World world;
    DailyReward* reward = nullptr;
    std::vector<DailyRewardItem*> items;
    std::vector<int> claims;
};

using S = DailyRewardItemState;

}  // namespace

TEST_F(DailyRewardPanelTest, FirstDayIsDueAndClaimingItStoresTheClaim) {
    // The due day can be asked while the panel is still hidden.
    EXPECT_EQ(reward->DueDay(), 1);
    reward->ShowPanel();
    Frame();
    EXPECT_TRUE(reward->PanelShowing());
    EXPECT_EQ(States(), (std::vector<S>{S::Due, S::NotYetDue, S::NotYetDue}));
    EXPECT_EQ(items[0]->DayText->GetText(), "Day 1");
    EXPECT_EQ(items[2]->DayText->GetText(), "Day 3");
    // Each card tells its prize from the calendar, the unit alone for an amount below 1.
    EXPECT_EQ(items[1]->AmountText->GetText(), "200 COINS");
    EXPECT_EQ(items[2]->AmountText->GetText(), "A HAT");
    EXPECT_TRUE(items[0]->ClaimButton->Interactable());
    EXPECT_FALSE(items[1]->ClaimButton->Interactable());
    EXPECT_TRUE(items[0]->Outline->ActiveSelf());
    EXPECT_FALSE(items[1]->Outline->ActiveSelf());
    EXPECT_EQ(Labels(), "YOU CAN CLAIM YOUR REWARD! | CLAIM PRIZE");

    // A day not due does nothing, even when its button is reached.
    reward->Claim(2);
    // The result is ignored: whether the press is taken does not matter, just that no claim comes
    // of it.
    presses::Click(items[1]->GameObject());
    EXPECT_TRUE(claims.empty());

    ASSERT_TRUE(presses::Click(items[0]->GameObject()));
    EXPECT_EQ(claims, (std::vector<int>{1}));
    EXPECT_EQ(Preferences().GetInt("DailyRewardDay", 0), 1);
    // The time is stored as decimal text and the day as an integer, both under keys that a later
    // run has to find again.
    EXPECT_EQ(Preferences().GetString("DailyRewardTime", ""), std::to_string(kT0));
    // No frame has run since the press, so the claim itself has refreshed cards, button and
    // labels.
    EXPECT_EQ(States(), (std::vector<S>{S::Claimed, S::NotYetDue, S::NotYetDue}));
    EXPECT_TRUE(items[0]->ClaimedMarker->ActiveSelf());
    EXPECT_FALSE(items[0]->ClaimButton->Interactable());
    EXPECT_EQ(items[0]->Background->color, items[0]->ClaimColor);
    EXPECT_EQ(items[1]->Background->color, (Color{0.2f, 0.2f, 0.2f, 1}));
    EXPECT_EQ(Labels(), "NEXT REWARD TIME : 24:00:00 | 24:00:00");
    EXPECT_EQ(reward->DueDay(), 0);

    // The pop-up tells the prize and goes after two seconds of game time.
    EXPECT_TRUE(reward->RewardPopup->ActiveSelf());
    EXPECT_EQ(reward->RewardPopupText->GetText(), "You got 100 COINS!");
    // 110 frames are about 1.83 seconds, still inside the two seconds. The 15 more make about
    // 2.08, past the end with some room for rounding.
    for (int i = 0; i < 110; ++i) Frame();
    EXPECT_TRUE(reward->RewardPopup->ActiveSelf());
    for (int i = 0; i < 15; ++i) Frame();
    EXPECT_FALSE(reward->RewardPopup->ActiveSelf());
}

TEST_F(DailyRewardPanelTest, LabelsFollowTheClockUntilTheNextDayIsDue) {
    reward->ShowPanel();
    reward->Claim(1);
    // 3601 seconds gone of 86400 leave 82799, which is 22:59:59. The second advance adds just
    // those 82799, so the claim is then exactly one day old.
    WallClock::Advance(kHour + 1);
    Frame();
    EXPECT_EQ(Labels(), "NEXT REWARD TIME : 22:59:59 | 22:59:59");
    WallClock::Advance(kDay - kHour - 1);
    Frame();
    EXPECT_EQ(Labels(), "YOU CAN CLAIM YOUR REWARD! | CLAIM PRIZE");
    EXPECT_EQ(States(), (std::vector<S>{S::Claimed, S::Due, S::NotYetDue}));

    // Day 2, day 3, then the round starts again at day 1.
    reward->Claim(2);
    // No frame runs between this and the next claim, so Claim has to read the clock itself and not
    // rely on what the last frame showed.
    WallClock::Advance(kDay);
    reward->Claim(3);
    EXPECT_EQ(reward->RewardPopupText->GetText(), "You got A HAT!");
    // On the last day the whole round stays marked as claimed. The cards are cleared a day later,
    // when day 1 is due again.
    EXPECT_EQ(States(), (std::vector<S>{S::Claimed, S::Claimed, S::Claimed}));
    WallClock::Advance(kDay);
    Frame();
    EXPECT_EQ(States(), (std::vector<S>{S::Due, S::NotYetDue, S::NotYetDue}));
    EXPECT_EQ(claims, (std::vector<int>{1, 2, 3}));
}

TEST_F(DailyRewardPanelTest, TheClaimButtonClaimsTheDayDueAndNothingElse) {
    // The panel is not opened in this test: claiming works without it. The second call comes at
    // the same wall time and must add nothing to the list.
    reward->ClaimDue();
    reward->ClaimDue();  // nothing is due a moment later
    WallClock::Advance(kDay);
    reward->ClaimDue();
    EXPECT_EQ(claims, (std::vector<int>{1, 2}));
}

// Spent, the claim button looks it and takes no press; closing the panel takes the pop-up.
TEST_F(DailyRewardPanelTest, TheSpentClaimButtonGreysOutAndClosingHidesThePopup) {
    reward->ShowPanel();
    Frame();
    SceneObject& claim = reward->ClaimButton->GameObject();
    // Reads the colour anew at each call, so the same check serves before the claim, after it and
    // on the next day.
    const auto look = [&] { return claim.GetComponent<Image>()->color; };
    EXPECT_EQ(look(), kClaimGreen);
    ASSERT_TRUE(presses::Click(claim));
    EXPECT_EQ(claims, (std::vector<int>{1}));
    EXPECT_FALSE(reward->ClaimButton->Interactable());
    EXPECT_EQ(look(), reward->SpentColor);

    reward->HidePanel();
    EXPECT_FALSE(reward->RewardPopup->ActiveSelf());
    // 150 frames are 2.5 seconds, beyond the two seconds after which the pop-up would have closed
    // by itself.
    for (int i = 0; i < 150; ++i) Frame();  // the pop-up's timer, killed, changes nothing more
    EXPECT_FALSE(reward->RewardPopup->ActiveSelf());

    WallClock::Advance(kDay);
    reward->ShowPanel();
    // ShowPanel refreshes the button at once, with no frame in between, and brings back the colour
    // it had before it was greyed.
    EXPECT_TRUE(reward->ClaimButton->Interactable());
    EXPECT_EQ(look(), kClaimGreen);
}

TEST_F(DailyRewardPanelTest, TwoDaysAwayRestartAtDayOne) {
    reward->Claim(1);
    WallClock::Advance(kDay);
    reward->Claim(2);
    // Counted from the claim of day 2, so this is the first second at which the round is lost and
    // day 3 is no longer offered.
    WallClock::Advance(2 * kDay);
    EXPECT_EQ(reward->DueDay(), 1);
    reward->ShowPanel();
    EXPECT_EQ(States(), (std::vector<S>{S::Due, S::NotYetDue, S::NotYetDue}));
}

TEST_F(DailyRewardPanelTest, AStoredClaimInTheFutureRestartsTheWaitFromNow) {
    Preferences().SetInt("DailyRewardDay", 1);
    Preferences().SetString("DailyRewardTime", std::to_string(kT0 + 90 * kDay));
    // Asking for the due day also repairs the stored state: the next line finds the claim time
    // already rewritten to now. The wait is then one full day, not the 91 days the stored time
    // would give.
    EXPECT_EQ(reward->DueDay(), 0);
    EXPECT_EQ(Preferences().GetString("DailyRewardTime", ""), std::to_string(kT0));
    EXPECT_EQ(reward->SecondsUntilNext(), kDay);
    WallClock::Advance(kDay);
    EXPECT_EQ(reward->DueDay(), 2);

    // An unreadable stored time reads as no claim at all, and so does one before 1970.
    for (const char* stored : {"soon", "-9223372036854775808", "-1"}) {
        SCOPED_TRACE(stored);
        Preferences().SetString("DailyRewardTime", stored);
        EXPECT_EQ(reward->DueDay(), 1);
        EXPECT_EQ(reward->SecondsUntilNext(), 0);
    }
}
