/*
 * Drives AudioRecorder through voices and calls, and checks the playing state it works out from
 * game time and the calls it keeps. No sound is needed: a test applies a call with a settings
 * snapshot, advances the clock by whole frames and asks IsPlaying. The recorder reads the static
 * platform time, so each test starts from a reset clock. The last test covers the text form of a
 * call by itself.
 */
#include "platform/audio/audio_recorder.h"

#include <gtest/gtest.h>

#include "platform/audio/audio_clip.h"
#include "platform/time/time.h"

namespace platform::audio {
namespace {

// Game time from the platform clock, advanced by a fixed step per frame.
class RecorderTest : public ::testing::Test {
protected:
    // The clock is static and would otherwise carry the time and frame count of the previous test
    // into this one.
    void SetUp() override { time::Time::Reset(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) clock.Tick();
    }
    // Builds the full settings that go with a call; volume and pitch keep their defaults. The clip
    // is held as a plain pointer, so it has to outlive its use.
    SourceSettings With(const AudioClip* c, bool loop = false) {
        SourceSettings s;
        s.clip = c;
        s.loop = loop;
        return s;
    }
    // A quarter second is exact in binary, so sums of steps hit clip ends such as 1.0 exactly and
    // the end checks do not hang on rounding.
    time::FixedStepClock clock{0.25};
    AudioRecorder rec;
    std::unique_ptr<AudioClip> oneSecond = AudioClip::Create("one", 1.0);
};

TEST_F(RecorderTest, NonLoopingClipPlaysForItsLengthOfGameTime) {
    Frames(1);  // t = 0.25
    const VoiceId v = rec.CreateVoice("src");
    rec.Apply(v, SourceCall::Play, With(oneSecond.get()));
    // Play falls at t = 0.25 and the clip lasts 1.0, so it ends at 1.25. The voice already counts
    // as stopped in that very frame: the end is exclusive.
    const bool expected[] = {true, true, true, false, false};  // t = 0.5, 0.75, 1.0, 1.25, 1.5
    for (bool playing : expected) {
        Frames(1);
        EXPECT_EQ(rec.IsPlaying(v), playing) << "t=" << time::Time::timeAsDouble();
    }
}

TEST_F(RecorderTest, KeepsItsLatestCallsUpToItsCapacityAndNoneWhenOff) {
    const VoiceId v = rec.CreateVoice("src");
    rec.SetCapacity(16);
    for (int i = 0; i < 1000; ++i) {
        SourceSettings s = With(oneSecond.get());
        s.volume = static_cast<float>(i);
        rec.Apply(v, SourceCall::SetVolume, s);
    }
    // Only an upper bound is checked, so the recorder may hold fewer than its capacity. The newest
    // call must be the last one kept, and kept plus dropped calls must add up to all 1000, which
    // also shows that CreateVoice is not counted as a call.
    ASSERT_LE(rec.calls().size(), 16u);
    EXPECT_EQ(rec.calls().back().volume, 999.0f);
    EXPECT_EQ(rec.calls().size() + rec.droppedCalls(), 1000u);

    AudioRecorder quiet;
    quiet.SetRecordCalls(false);
    const VoiceId q = quiet.CreateVoice("src");
    quiet.Apply(q, SourceCall::Play, With(oneSecond.get()));
    EXPECT_TRUE(quiet.calls().empty());
    EXPECT_TRUE(quiet.IsPlaying(q)) << "the playing state is kept without the record";
}

TEST_F(RecorderTest, LoopingClipPlaysUntilStopped) {
    const VoiceId v = rec.CreateVoice("src");
    rec.Apply(v, SourceCall::Play, With(oneSecond.get(), true));
    // Ten seconds, or ten passes of the clip, so a loop that ran out after some passes would show.
    Frames(40);
    EXPECT_TRUE(rec.IsPlaying(v));
    rec.Apply(v, SourceCall::Stop, With(oneSecond.get(), true));
    EXPECT_FALSE(rec.IsPlaying(v));
}

// Clearing the loop flag does not cut the sound at once, although more than one clip length has
// gone by. The pass running from 2.0 to 3.0 is played to its end.
TEST_F(RecorderTest, LoopSwitchedOffEndsAtTheEndOfThePass) {
    const VoiceId v = rec.CreateVoice("src");
    rec.Apply(v, SourceCall::Play, With(oneSecond.get(), true));
    Frames(9);  // t = 2.25: in the third pass
    rec.Apply(v, SourceCall::SetLoop, With(oneSecond.get(), false));
    Frames(2);  // 2.75
    EXPECT_TRUE(rec.IsPlaying(v));
    Frames(1);  // 3.0
    EXPECT_FALSE(rec.IsPlaying(v));
}

// The second case asks for a loop, which must not keep a clip of length zero playing forever.
TEST_F(RecorderTest, EmptyClipAndZeroLengthNeverPlay) {
    const VoiceId v = rec.CreateVoice("src");
    rec.Apply(v, SourceCall::Play, With(nullptr));
    EXPECT_FALSE(rec.IsPlaying(v));
    auto empty = AudioClip::Create("zero", 0.0);
    rec.Apply(v, SourceCall::Play, With(empty.get(), true));
    EXPECT_FALSE(rec.IsPlaying(v));
}

TEST_F(RecorderTest, PlayAgainRestartsAndANewClipStops) {
    const VoiceId v = rec.CreateVoice("src");
    rec.Apply(v, SourceCall::Play, With(oneSecond.get()));
    Frames(3);
    rec.Apply(v, SourceCall::Play, With(oneSecond.get()));
    // 1.5 s after the first Play but only 0.75 s after the second: still playing only because the
    // second call restarted the clip.
    Frames(3);
    EXPECT_TRUE(rec.IsPlaying(v));
    auto other = AudioClip::Create("other", 5.0);
    rec.Apply(v, SourceCall::SetClip, With(other.get()));
    EXPECT_FALSE(rec.IsPlaying(v));
}

TEST_F(RecorderTest, PauseHoldsThePosition) {
    const VoiceId v = rec.CreateVoice("src");
    rec.Apply(v, SourceCall::Play, With(oneSecond.get()));
    Frames(2);  // 0.5 played
    rec.Apply(v, SourceCall::Pause, With(oneSecond.get()));
    EXPECT_FALSE(rec.IsPlaying(v));
    // 2.5 s, longer than the whole clip, so paused time counted as played would end the voice.
    // After UnPause the remaining 0.5 s takes two frames.
    Frames(10);
    rec.Apply(v, SourceCall::UnPause, With(oneSecond.get()));
    EXPECT_TRUE(rec.IsPlaying(v));
    Frames(1);
    EXPECT_TRUE(rec.IsPlaying(v));
    Frames(1);  // 1.0 played
    EXPECT_FALSE(rec.IsPlaying(v));
}

TEST_F(RecorderTest, RecordsEveryCallWithFrameTimeAndSettings) {
    Frames(2);
    const VoiceId v = rec.CreateVoice("-sounds");
    SourceSettings s = With(oneSecond.get(), true);
    s.volume = 0.5f;
    s.pitch = 1.5f;
    rec.Apply(v, SourceCall::SetVolume, s);
    rec.Apply(v, SourceCall::Play, s);
    ASSERT_EQ(rec.calls().size(), 2u);
    // The second entry is Play, made after two frames of 0.25 s, hence frame 2 and time 0.5. The
    // clip is recorded by name, not by pointer.
    const AudioCall& c = rec.calls()[1];
    EXPECT_EQ(c.frame, 2);
    EXPECT_DOUBLE_EQ(c.time, 0.5);
    EXPECT_EQ(c.object, "-sounds");
    EXPECT_EQ(c.voice, v);
    EXPECT_EQ(c.call, SourceCall::Play);
    EXPECT_EQ(c.clip, "one");
    EXPECT_EQ(c.volume, 0.5f);
    EXPECT_EQ(c.pitch, 1.5f);
    EXPECT_TRUE(c.loop);
    rec.DestroyVoice(v);
    // Asking about a destroyed voice is allowed and gives false.
    EXPECT_FALSE(rec.IsPlaying(v));
    EXPECT_EQ(rec.voiceCount(), 0);
}

TEST(SourceCallText, TabSeparatedFields) {
    auto clip = AudioClip::Create("button_click", 0.1);
    SourceSettings s;
    s.clip = clip.get();
    s.volume = 0.875f;
    EXPECT_EQ(SourceCallText("-sounds", SourceCall::Play, s), "-sounds\tPlay\tbutton_click\t0.875\t1\tfalse");
    s.clip = nullptr;
    s.loop = true;
    EXPECT_EQ(SourceCallText("a\tb", SourceCall::SetLoop, s), "a b\tSetLoop\t<none>\t0.875\t1\ttrue");
}

}  // namespace
}  // namespace platform::audio
