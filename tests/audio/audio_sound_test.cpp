// Sound requests on the sixteen channels, delayed sounds, button sounds, ambient sound and
// the stop requests.

#include <vector>

#include "entity/input/input_entity.h"
#include "tests/audio/audio_fixture.h"

namespace {

using audio_test::AudioWorld;
using platform::audio::AudioSource;

AudioSource* SourceOf(AudioEntity* channel) { return channel->soundChannel()->value; }

// The request holds only a clip when it returns, and callers add volume, loop and so on before the
// next frame. The pointer must not be used after the frame that plays the request, because that
// frame destroys the entity.
AudioEntity* Request(Contexts* contexts, const platform::audio::AudioClip* clip) {
    AudioEntity* e = contexts->audio()->CreateEntity();
    e->AddRequestPlaySound(clip);
    return e;
}

TEST_F(AudioWorld, SeventeenRequestsWrapPastTheSixteenthChannel) {
    // Channels are numbered 0 to 15, so the request with i = 16 lands on channel 16 % 16 = 0. A
    // different clip makes that visible.
    for (int i = 0; i < 17; ++i) Request(contexts, i == 16 ? Clip("hammer") : Clip("pick_up"));
    Frame();
    auto sounds = soundChannels();
    // Starts at 1 because channel 0 no longer holds its first clip.
    for (int i = 1; i < 16; ++i) {
        EXPECT_EQ(SourceOf(sounds[static_cast<std::size_t>(i)])->clip(), Clip("pick_up")) << i;
        EXPECT_TRUE(SourceOf(sounds[static_cast<std::size_t>(i)])->isPlaying()) << i;
    }
    // The seventeenth took channel 0 again, stopping the first sound.
    EXPECT_EQ(SourceOf(sounds[0])->clip(), Clip("hammer"));
    // Unlike the side music index, this one counts from 0 and names the next channel to use:
    // seventeen plays leave 17 % 16 = 1.
    EXPECT_EQ(listener()->soundChannelIndex()->value, 1);
    EXPECT_EQ(contexts->audio()->count(), 22) << "played requests are destroyed";
}

TEST_F(AudioWorld, RequestSettingsDefaultToFullVolumeNormalPitchAndNoLoop) {
    AudioEntity* looping = Request(contexts, Clip("pick_up"));
    looping->isLoop(true);
    // The looping request took channel 0 and these fifteen fill channels 1 to 15, so the next
    // request comes round to channel 0 again.
    for (int i = 0; i < 15; ++i) Request(contexts, Clip("hammer"));
    Frame();
    ASSERT_TRUE(SourceOf(soundChannels()[0])->loop());
    AudioEntity* half = Request(contexts, Clip("hammer"));
    // Only the volume is given, so pitch and loop have to be written from their defaults;
    // otherwise the loop setting of the earlier sound would stay on the source.
    half->AddVolume(0.5f);
    Frame();
    AudioSource* s = SourceOf(soundChannels()[0]);
    EXPECT_EQ(s->clip(), Clip("hammer"));
    EXPECT_FLOAT_EQ(s->volume(), 0.5f);
    EXPECT_FLOAT_EQ(s->pitch(), 1.0f);
    EXPECT_FALSE(s->loop()) << "a request without Loop plays once on a channel that looped";
}

TEST_F(AudioWorld, EmptyClipRequestIsDestroyedUnplayedWithoutTakingAChannel) {
    recorder_->ClearCalls();
    Request(contexts, nullptr);
    Frame();
    EXPECT_EQ(contexts->audio()->count(), 22);
    // The index must not move for a request that plays nothing, and the hammer sound below
    // therefore still gets channel 0.
    EXPECT_EQ(listener()->soundChannelIndex()->value, 0);
    EXPECT_TRUE(recorder_->calls().empty());
    Request(contexts, Clip("hammer"));
    Frame();
    EXPECT_EQ(SourceOf(soundChannels()[0])->clip(), Clip("hammer"));
}

TEST_F(AudioWorld, ButtonSoundDelays) {
    // A negative delay is no delay.
    config->ButtonSound(-2.0f);
    // Read before any frame has run: the button sound creates its request entity at once, and only
    // the playing waits for the systems.
    auto requests = contexts->audio()->GetGroup(AudioMatcher::RequestPlaySound())->GetEntities();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_FALSE(requests[0]->hasDelayPlay());
    EXPECT_FLOAT_EQ(requests[0]->volume()->value, 0.5f);
    EXPECT_FLOAT_EQ(requests[0]->pitch()->value, 1.5f);
    EXPECT_FALSE(requests[0]->isLoop());
    Frame();
    EXPECT_EQ(listener()->soundChannelIndex()->value, 1);

    // With the frame above this makes 80 frames, and 80 * 0.125 = 10 s.
    Frames(79);  // game time 10 at 0.125 s a frame
    ASSERT_FLOAT_EQ(platform::time::Time::time(), 10.0f);
    config->ButtonSound(0.5f);
    requests = contexts->audio()->GetGroup(AudioMatcher::RequestPlaySound())->GetEntities();
    ASSERT_EQ(requests.size(), 1u);
    ASSERT_TRUE(requests[0]->hasDelayPlay());
    // The delay is stored as the game time at which to play, not as a remaining time: 10.0 + 0.5 =
    // 10.5.
    EXPECT_FLOAT_EQ(requests[0]->delayPlay()->value, 10.5f);
    Frames(3);  // 10.125 .. 10.375: waiting, untouched by the cleanup
    EXPECT_EQ(listener()->soundChannelIndex()->value, 1);
    // The 22 lasting entities plus the waiting request; if the cleanup took delayed requests too,
    // the sound would never play.
    EXPECT_EQ(contexts->audio()->count(), 23);
    Frame();  // 10.5: released and played in the same pass
    EXPECT_EQ(listener()->soundChannelIndex()->value, 2);
    EXPECT_EQ(SourceOf(soundChannels()[1])->clip(), Clip("button_click"));
    EXPECT_TRUE(SourceOf(soundChannels()[1])->isPlaying());
    EXPECT_EQ(contexts->audio()->count(), 22);
}

TEST_F(AudioWorld, StartPressPlaysTheButtonSoundOnePassLater) {
    InputEntity* press = contexts->input()->CreateEntity();
    press->isButtonStartGame(true);
    Frame();  // the press is seen after the play system: the request waits
    EXPECT_EQ(listener()->soundChannelIndex()->value, 0);
    press->Destroy();  // the input cleanup's part
    Frame();
    EXPECT_EQ(listener()->soundChannelIndex()->value, 1);
    AudioSource* s = SourceOf(soundChannels()[0]);
    EXPECT_EQ(s->clip(), Clip("button_click"));
    // Volume and pitch match those of a direct button sound call, so the values travelled with the
    // request to the source.
    EXPECT_FLOAT_EQ(s->volume(), 0.5f);
    EXPECT_FLOAT_EQ(s->pitch(), 1.5f);
}

TEST_F(AudioWorld, OnlyStartCompleteAndRestartPressesSound) {
    auto* a = contexts->input()->CreateEntity();
    a->isButtonOpenMainMenu(true);
    auto* b = contexts->input()->CreateEntity();
    b->isButtonCompleteGame(true);
    auto* c = contexts->input()->CreateEntity();
    c->isButtonRestartGame(true);
    auto* d = contexts->input()->CreateEntity();
    d->isButtonOpenStore(true);
    // The first frame turns presses into requests and the second plays them. An index of 2 means
    // that two of the four presses made a sound, those for complete and restart.
    Frames(2);
    EXPECT_EQ(listener()->soundChannelIndex()->value, 2);
}

TEST_F(AudioWorld, OneAmbientRequestPerBatch) {
    // Both requests arrive in one pass, and the first one made is the one that plays. The second
    // is dropped, not kept for a later frame.
    for (const char* name : {"main_theme", "win"}) {
        AudioEntity* e = contexts->audio()->CreateEntity();
        e->AddRequestPlayAmbient(Clip(name));
        e->AddVolume(0.25f);
    }
    Frame();
    EXPECT_EQ(ambientSource()->clip(), Clip("main_theme"));
    EXPECT_FLOAT_EQ(ambientSource()->volume(), 0.25f);
    EXPECT_FALSE(ambientSource()->loop()) << "loop follows the request";
    EXPECT_TRUE(ambientSource()->isPlaying());
    EXPECT_EQ(contexts->audio()->count(), 22) << "both requests are gone after the frame";

    // An empty clip is ignored and dropped.
    contexts->audio()->CreateEntity()->AddRequestPlayAmbient(nullptr);
    // The null request must neither stop nor replace the clip that is already on the ambient
    // source.
    Frame();
    EXPECT_EQ(ambientSource()->clip(), Clip("main_theme"));
    EXPECT_EQ(contexts->audio()->count(), 22);
}

TEST_F(AudioWorld, StopRequestsStopEveryChannelHoldingTheClip) {
    // The three sounds take channels 0, 1 and 2 in order, so the hammer clip sits on channels 0
    // and 2.
    Request(contexts, Clip("hammer"));
    Request(contexts, Clip("pick_up"));
    Request(contexts, Clip("hammer"));
    AudioEntity* ambient = contexts->audio()->CreateEntity();
    ambient->AddRequestPlayAmbient(Clip("main_theme"));
    ambient->isLoop(true);
    Frame();
    // From here on the record shows only what the stop requests do.
    recorder_->ClearCalls();
    contexts->audio()->CreateEntity()->AddRequestStopPlaySound(Clip("win"));  // held by none
    contexts->audio()->CreateEntity()->AddRequestStopPlayAmbient(Clip("win"));
    Frame();
    // Stop requests are matched by clip, so one that names a clip no source holds causes no source
    // call at all.
    EXPECT_TRUE(recorder_->calls().empty());
    EXPECT_TRUE(ambientSource()->isPlaying());

    // A single request has to stop both hammer channels, not just the first match.
    contexts->audio()->CreateEntity()->AddRequestStopPlaySound(Clip("hammer"));
    contexts->audio()->CreateEntity()->AddRequestStopPlayAmbient(Clip("main_theme"));
    Frame();
    auto sounds = soundChannels();
    EXPECT_FALSE(SourceOf(sounds[0])->isPlaying());
    EXPECT_FALSE(SourceOf(sounds[2])->isPlaying());
    EXPECT_EQ(SourceOf(sounds[0])->clip(), Clip("hammer")) << "the clip stays on the source";
    EXPECT_FALSE(ambientSource()->isPlaying());
    EXPECT_EQ(contexts->audio()->count(), 22);
}

}  // namespace
