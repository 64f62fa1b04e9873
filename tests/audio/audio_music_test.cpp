// Music tracks and volume fades, frame by frame on a fixed step.

#include <ostream>
#include <vector>

#include "tests/audio/audio_fixture.h"

namespace {

using audio_test::AudioWorld;
using platform::audio::AudioSource;

// Throws nothing and checks nothing: the entity must be a music channel, main or side, since its
// music channel component is read directly.
AudioSource* SourceOf(AudioEntity* channel) { return channel->musicChannel()->value; }

// ---------------------------------------------------------------------------------------
// Fade curves

struct FadeCase {
    // Becomes the suffix of the test's name, so it must be unique in the list and hold only
    // characters that googletest accepts there.
    const char* name;
    double step;  // frame length
    float start;  // the channel's volume
    float target;
    float fadeTime;
    std::vector<float> volumes;  // after each frame, from the frame that converts the request
};

// Found by googletest through argument-dependent lookup, so a failing case prints its name instead
// of the raw bytes of the struct.
void PrintTo(const FadeCase& c, std::ostream* os) { *os << c.name; }

class FadeCurveTest : public AudioWorld, public ::testing::WithParamInterface<FadeCase> {
protected:
    // Each case needs its own frame length, because the volume change per frame is worked out from
    // it.
    void SetUp() override { Build(audio_test::DefaultAudioFields(), GetParam().step); }
};

// The first frame only turns the request into a fade, so the first expected volume equals the
// start; steps follow from the second frame. For 1.0 to 0.5 in 0.5 s at 0.125 s a frame, each step
// is -0.5 * 0.125 / 0.5 = -0.125, which makes four steps after the converting frame.
TEST_P(FadeCurveTest, VolumeFollowsTheCurveAndTheFadeEnds) {
    const FadeCase& c = GetParam();
    AudioEntity* main = mainChannel();
    main->ReplaceVolume(c.start);
    main->ReplaceRequestFadeVolume(c.fadeTime, c.target);
    for (std::size_t i = 0; i < c.volumes.size(); ++i) {
        Frame();
        EXPECT_FLOAT_EQ(main->volume()->value, c.volumes[i]) << "frame " << i + 1;
        // The source's own volume is compared from the second frame on, the first in which a fade
        // step runs.
        if (i > 0) {
            EXPECT_FLOAT_EQ(SourceOf(main)->volume(), c.volumes[i]) << "frame " << i + 1;
        }
        // The request must be gone from the converting frame on; if it stayed, the fade would be
        // worked out anew each frame.
        EXPECT_FALSE(main->hasRequestFadeVolume());
    }
    // The fade has to end in the same frame that reaches the target, and the extra frame after it
    // shows that the volume then stays put.
    EXPECT_FALSE(main->hasFadeVolume());
    Frame();
    EXPECT_FLOAT_EQ(main->volume()->value, c.target);
}

// The clamped case would overshoot without a limit: three steps of 0.375 give 1.125, and 1.0 is
// expected. A zero fade time covers the whole distance in one step, from 1.0 to 0.25, and equal
// volumes give a step of zero that still has to end the fade.
INSTANTIATE_TEST_SUITE_P(
    Fades, FadeCurveTest,
    ::testing::Values(FadeCase{"DuckToHalfInHalfASecond", 0.125, 1.0f, 0.5f, 0.5f, {1.0f, 0.875f, 0.75f, 0.625f, 0.5f}},
                      FadeCase{"UpToOneLastStepClamped", 0.375, 0.0f, 1.0f, 1.0f, {0.0f, 0.375f, 0.75f, 1.0f}},
                      FadeCase{"TargetEqualsVolumeEndsAtFirstStep", 0.125, 0.5f, 0.5f, 1.0f, {0.5f, 0.5f}},
                      FadeCase{"ZeroFadeTimeIsOneStep", 0.125, 1.0f, 0.25f, 0.0f, {1.0f, 0.25f}}),
    [](const ::testing::TestParamInfo<FadeCase>& info) { return std::string(info.param.name); });

TEST_F(AudioWorld, AStepIsFixedFromTheFrameThatConvertedTheRequest) {
    AudioEntity* main = mainChannel();
    main->ReplaceRequestFadeVolume(0.5f, 0.5f);
    Frame();
    ASSERT_TRUE(main->hasFadeVolume());
    // The step is signed and is a change per frame, not per second: (0.5 - 1.0) * 0.125 / 0.5 =
    // -0.125. The fade's value holds the target.
    EXPECT_FLOAT_EQ(main->fadeVolume()->step, -0.125f);
    EXPECT_FLOAT_EQ(main->fadeVolume()->value, 0.5f);
}

// ---------------------------------------------------------------------------------------
// Main theme, side tracks, ducking and restoring

TEST_F(AudioWorld, MainMenuPlaysTheThemeLoopingOnTheMainChannel) {
    appState()->transitionMainMenu(true);
    Frame();
    // The flag is taken down by hand after the pass that saw it, so the frames that follow run
    // without it. The other tests here keep the same order of transition, frame, clear.
    ClearStateFlags();
    AudioSource* source = SourceOf(mainChannel());
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(source->clip(), Clip("main_theme"));
    EXPECT_TRUE(source->loop());
    EXPECT_FLOAT_EQ(source->volume(), 1.0f);
    // The request entity is gone at the end of the frame.
    EXPECT_EQ(contexts->audio()->count(), 22);
    // Forty frames at 0.125 s are 5 s of play.
    Frames(40);  // loops on
    EXPECT_TRUE(source->isPlaying());
}

TEST_F(AudioWorld, VictoryDucksTheThemeAndItsEndRestoresItFrameByFrame) {
    appState()->transitionMainMenu(true);
    Frame();  // 1
    ClearStateFlags();
    appState()->transitionVictory(true);
    Frame();  // 2: the win track starts, a duck is requested
    ClearStateFlags();

    AudioEntity* side1 = sideChannels()[0];
    EXPECT_TRUE(SourceOf(side1)->isPlaying());
    EXPECT_EQ(SourceOf(side1)->clip(), Clip("win"));
    EXPECT_FALSE(SourceOf(side1)->loop());
    // The remaining time still equals the full clip length after the starting frame, so the
    // countdown begins in the next one.
    EXPECT_FLOAT_EQ(side1->clipLength()->value, Clip("win")->length());
    // This index counts from 1 and names the channel for the next track: the first track took
    // channel 1, which is sideChannels()[0], and left 2.
    EXPECT_EQ(listener()->sideMusicChannelIndex()->value, 2);
    // The duck is still only a request here, because it is raised too late in the pass to be
    // converted in it.
    ASSERT_TRUE(mainChannel()->hasRequestFadeVolume());
    EXPECT_FLOAT_EQ(mainChannel()->requestFadeVolume()->fadeTime, 0.5f);
    EXPECT_FLOAT_EQ(mainChannel()->requestFadeVolume()->value, 0.5f);

    // Frames 3..15 at 0.125 s: the duck converts in 3, steps 4..7; the win track (1.2 s)
    // runs out in 12, the restore converts in 13 and steps 14..15.
    const std::vector<float> expected = {1.0f, 0.875f, 0.75f, 0.625f, 0.5f,  0.5f, 0.5f,
                                         0.5f, 0.5f,   0.5f,  0.5f,   0.75f, 1.0f};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const int frame = static_cast<int>(i) + 3;
        Frame();
        EXPECT_FLOAT_EQ(mainChannel()->volume()->value, expected[i]) << "frame " << frame;
        // The length component marks a running track. After frame 11 there is 1.2 - 9 * 0.125 =
        // 0.075 s left, so the tenth step, in frame 12, uses it up and the component goes.
        EXPECT_EQ(side1->hasClipLength(), frame < 12) << "frame " << frame;
        // The end of the track raises the restore request, but the volume holds at 0.5 through
        // frames 12 and 13. It then climbs by 0.25 a frame, which corresponds to a restore time of
        // 0.25 s.
        if (frame == 12) {
            ASSERT_TRUE(mainChannel()->hasRequestFadeVolume());
            EXPECT_FLOAT_EQ(mainChannel()->requestFadeVolume()->value, 1.0f);
        }
    }
    EXPECT_FALSE(mainChannel()->hasFadeVolume());
    EXPECT_FLOAT_EQ(SourceOf(mainChannel())->volume(), 1.0f);
    EXPECT_TRUE(SourceOf(mainChannel())->isPlaying());
    EXPECT_FALSE(SourceOf(side1)->isPlaying());
}

TEST_F(AudioWorld, SideTracksRotateOverVictoriesAndDefeats) {
    struct Step {
        bool victory;
        int channel;  // 0-based side channel that plays
        int indexAfter;
    };
    // Victories and defeats share one rotation. The index starts at 1, goes to 2 and 3, and wraps
    // back to 1 after the third channel, so the fourth track takes the first channel while its win
    // track is still running.
    const Step steps[] = {{true, 0, 2}, {true, 1, 3}, {false, 2, 1}, {false, 0, 2}};
    for (const Step& s : steps) {
        if (s.victory) {
            appState()->transitionVictory(true);
        } else {
            appState()->transitionDefeat(true);
        }
        Frame();
        ClearStateFlags();
        AudioSource* source = SourceOf(sideChannels()[static_cast<std::size_t>(s.channel)]);
        EXPECT_TRUE(source->isPlaying());
        EXPECT_EQ(source->clip(), s.victory ? Clip("win") : Clip("fail"));
        EXPECT_EQ(listener()->sideMusicChannelIndex()->value, s.indexAfter);
    }
}

TEST_F(AudioWorld, VictoryAndDefeatInOnePassPlayOnConsecutiveChannelsWithOneDuck) {
    appState()->transitionVictory(true);
    appState()->transitionDefeat(true);
    Frame();
    ClearStateFlags();
    // The win track is started before the fail track, whatever the order of the flags, and each
    // start moves the index on by one, from 1 to 3.
    EXPECT_EQ(SourceOf(sideChannels()[0])->clip(), Clip("win"));
    EXPECT_EQ(SourceOf(sideChannels()[1])->clip(), Clip("fail"));
    EXPECT_TRUE(SourceOf(sideChannels()[0])->isPlaying());
    EXPECT_TRUE(SourceOf(sideChannels()[1])->isPlaying());
    EXPECT_EQ(listener()->sideMusicChannelIndex()->value, 3);
    // The main channel can carry only one fade request component, so two track starts in a pass
    // leave a single duck.
    ASSERT_TRUE(mainChannel()->hasRequestFadeVolume());
    EXPECT_FLOAT_EQ(mainChannel()->requestFadeVolume()->value, config->fadeInVolume);
}

TEST_F(AudioWorld, ATrackStartingAsAnotherEndsKeepsTheThemeDucked) {
    appState()->transitionVictory(true);
    Frame();  // 1: win starts, 1.2 s
    ClearStateFlags();
    Frames(9);  // 2..10: 1.2 - 9 * 0.125 = 0.075 left
    ASSERT_TRUE(sideChannels()[0]->hasClipLength());
    appState()->transitionDefeat(true);
    Frame();  // 11: the win track's end asks to restore, the fail track's start to duck
    ClearStateFlags();
    EXPECT_FALSE(sideChannels()[0]->hasClipLength());
    ASSERT_TRUE(mainChannel()->hasRequestFadeVolume());
    // Both events want the same request component, and the duck's values must be the ones left
    // after the pass. If the restore won, the theme would rise to full volume over the fail track.
    EXPECT_FLOAT_EQ(mainChannel()->requestFadeVolume()->value, config->fadeInVolume);
    EXPECT_FLOAT_EQ(mainChannel()->requestFadeVolume()->fadeTime, config->fadeInTime);
}

TEST_F(AudioWorld, ReturningToTheMainMenuLeavesTheDuckedThemeAlone) {
    appState()->transitionMainMenu(true);
    Frame();
    ClearStateFlags();
    appState()->transitionVictory(true);
    Frame();
    ClearStateFlags();
    // One frame converts the duck and four steps of 0.125 bring 1.0 down to 0.5.
    Frames(5);  // ducked to 0.5
    ASSERT_FLOAT_EQ(mainChannel()->volume()->value, 0.5f);
    // Drops the calls made while starting and ducking, so the loop below sees only what the second
    // menu transition causes.
    recorder_->ClearCalls();
    appState()->transitionMainMenu(true);
    Frame();
    ClearStateFlags();
    // Any call on the main music source counts as a failure here, since even setting the same clip
    // or volume again would disturb the ducked theme.
    for (const auto& call : recorder_->calls())
        EXPECT_NE(call.object, "-music") << platform::audio::ToString(call.call);
    EXPECT_FLOAT_EQ(SourceOf(mainChannel())->volume(), 0.5f);
    EXPECT_TRUE(SourceOf(mainChannel())->isPlaying());
}

TEST_F(AudioWorld, EmptyWinTrackOnlyStopsTheChannelInTurn) {
    auto fields = audio_test::DefaultAudioFields();
    fields["winMusic"] = nullptr;
    // The fixture has already built a world with the default clips, so its systems are dropped
    // before a second world is built with the changed fields.
    systems.reset();
    Build(fields);
    for (int i = 0; i < 3; ++i) {  // fail on all three side channels, index back at 1
        appState()->transitionDefeat(true);
        Frame();
        ClearStateFlags();
    }
    ASSERT_TRUE(SourceOf(sideChannels()[0])->isPlaying());
    appState()->transitionVictory(true);
    Frame();
    ClearStateFlags();
    // A missing clip stops the channel but leaves the old clip on its source. The index does not
    // advance, so the next track would use this same channel.
    EXPECT_FALSE(SourceOf(sideChannels()[0])->isPlaying());
    EXPECT_EQ(SourceOf(sideChannels()[0])->clip(), Clip("fail"));
    EXPECT_TRUE(SourceOf(sideChannels()[1])->isPlaying());
    EXPECT_EQ(listener()->sideMusicChannelIndex()->value, 1);
    EXPECT_FALSE(mainChannel()->hasRequestFadeVolume());  // the defeats' duck was converted, no new one
}

// A theme field without a clip must pass through the menu transition without an error and leave
// the main source idle.
TEST_F(AudioWorld, EmptyMainThemeStartsNothingAudible) {
    auto fields = audio_test::DefaultAudioFields();
    fields["mainThemeMusic"] = nullptr;
    systems.reset();
    Build(fields);
    appState()->transitionMainMenu(true);
    Frame();
    ClearStateFlags();
    EXPECT_EQ(SourceOf(mainChannel())->clip(), nullptr);
    EXPECT_FALSE(SourceOf(mainChannel())->isPlaying());
}

TEST_F(AudioWorld, SeveralMainMenuFlagsInOnePassMakeOneRequest) {
    // A second state entity raises the same flag, so the pass sees two entities; without merging,
    // the theme would be started twice.
    StateEntity* other = contexts->state()->CreateEntity();
    appState()->transitionMainMenu(true);
    other->transitionMainMenu(true);
    recorder_->ClearCalls();
    Frame();
    int plays = 0;
    for (const auto& call : recorder_->calls())
        if (call.object == "-music" && call.call == platform::audio::SourceCall::Play) ++plays;
    EXPECT_EQ(plays, 1);
}

}  // namespace
