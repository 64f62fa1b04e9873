// The audio channels built at start-up, the config's defaults and the unserved requests.

#include "tests/audio/audio_fixture.h"

namespace {

using audio_test::AudioWorld;
using platform::audio::AudioSource;

// The 22 entities are 16 sound, 4 music and 1 ambient channel plus the listener. The three side
// channels and the main channel are not extra: they are the four music channels seen through other
// components.
TEST_F(AudioWorld, StartUpBuildsTwentyTwoChannelEntities) {
    EXPECT_EQ(contexts->audio()->count(), 22);
    EXPECT_EQ(soundChannels().size(), 16u);
    EXPECT_EQ(sideChannels().size(), 3u);
    EXPECT_EQ(channels(AudioMatcher::AmbientChannel()).size(), 1u);
    EXPECT_EQ(channels(AudioMatcher::MusicChannel()).size(), 4u);
    ASSERT_NE(mainChannel(), nullptr);
    EXPECT_TRUE(mainChannel()->hasMusicChannel());

    // The listener entity also carries the two channel indexes. No frame has run yet, so 0 and 1
    // are the values start-up leaves in them.
    AudioEntity* l = listener();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->soundChannelIndex()->value, 0);
    EXPECT_EQ(l->sideMusicChannelIndex()->value, 1);

    for (AudioEntity* e : contexts->audio()->GetEntities()) {
        if (e == l) continue;
        EXPECT_EQ(e->volume()->value, 1.0f);
        EXPECT_EQ(e->pitch()->value, 1.0f);
    }
    // The main channel is the first music source, the side channels the three after it.
    auto music = channels(AudioMatcher::MusicChannel());
    // Position carries meaning here because channels() returns the entities in creation order.
    EXPECT_EQ(music[0], mainChannel());
    for (int i = 1; i < 4; ++i) EXPECT_TRUE(music[static_cast<std::size_t>(i)]->isSideTrackMusic());
}

TEST_F(AudioWorld, ChannelObjectsHangUnderOneRootWithTheListener) {
    platform::scene::GameObject* root = listener()->audioListener()->value;
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name(), "[AudioChannels]");
    EXPECT_NE(root->GetComponent<platform::audio::AudioListener>(), nullptr);
    ASSERT_EQ(root->transform()->childCount(), 3);

    struct Expected {
        const char* name;
        std::size_t sources;
        bool loop;
    };
    // In child order under the root. 16 + 4 + 1 gives 21 sources, one for each entity that is not
    // the listener, and the ambient one alone loops.
    const Expected expected[] = {{"-sounds", 16, false}, {"-music", 4, false}, {"-ambient", 1, true}};
    for (int i = 0; i < 3; ++i) {
        platform::scene::GameObject* child = root->transform()->GetChild(i)->gameObject();
        EXPECT_EQ(child->name(), expected[i].name);
        auto sources = child->GetComponents<AudioSource>();
        EXPECT_EQ(sources.size(), expected[i].sources) << expected[i].name;
        for (AudioSource* s : sources) {
            EXPECT_EQ(s->loop(), expected[i].loop) << expected[i].name;
            EXPECT_FALSE(s->playOnAwake());
            EXPECT_FALSE(s->isPlaying());
            EXPECT_EQ(s->volume(), 1.0f);
            EXPECT_EQ(s->pitch(), 1.0f);
        }
    }
}

// A plain TEST without the fixture: a default-constructed SoundClip needs no assets, catalog or
// contexts.
TEST(AudioConfigTest, NewSoundClipIsFullVolumeNormalPitchWithoutClipOrLoop) {
    const Core::Audio::AudioConfig::SoundClip clip;
    EXPECT_EQ(clip.clip, nullptr);
    EXPECT_EQ(clip.volume, 1.0f);
    EXPECT_EQ(clip.pitch, 1.0f);
    EXPECT_FALSE(clip.loop);
}

// The button's 0.5 and 1.5 differ from SoundClip's default of 1, so a field that was not read
// shows up. Clips are compared by pointer, which holds only while loading the same path again
// yields the same object.
TEST_F(AudioWorld, ConfigIsReadFromTheCatalog) {
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->buttonSound.clip, Clip("button_click"));
    EXPECT_FLOAT_EQ(config->buttonSound.volume, 0.5f);
    EXPECT_FLOAT_EQ(config->buttonSound.pitch, 1.5f);
    EXPECT_EQ(config->MainThemeMusic(), Clip("main_theme"));
    EXPECT_EQ(config->WinMusic(), Clip("win"));
    EXPECT_EQ(config->FailMusic(), Clip("fail"));
    EXPECT_EQ(config->PickUpResourse(), Clip("pick_up"));
    EXPECT_EQ(config->AttackHammer(), Clip("hammer"));
    EXPECT_FLOAT_EQ(config->FadeInTime(), 0.5f);
    EXPECT_FLOAT_EQ(config->FadeInVolume(), 0.5f);
}

TEST_F(AudioWorld, StopRequestsForMusicAreDestroyedAtTheEndOfTheirFrameAndChangeNothing) {
    auto* a = contexts->audio()->CreateEntity();
    a->AddRequestStopPlayMainTrackMusic(Clip("main_theme"));
    auto* b = contexts->audio()->CreateEntity();
    b->AddRequestStopPlaySideTrackMusic(Clip("win"));
    // Drops what start-up sent to the recorder, so the empty list below speaks for this one frame.
    // The two requests raise the count to 24, and the frame brings it back to 22.
    recorder_->ClearCalls();
    Frame();
    EXPECT_EQ(contexts->audio()->count(), 22);
    EXPECT_TRUE(recorder_->calls().empty());
}

}  // namespace
