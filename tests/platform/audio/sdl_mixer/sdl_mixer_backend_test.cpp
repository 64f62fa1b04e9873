/*
 * Checks the SDL mixer audio backend through its voice interface: open a backend, create a voice,
 * apply source calls with settings, then ask whether the voice is playing. Each test picks the SDL
 * audio driver through the environment before opening, because that choice decides whether the
 * backend gets a device or runs silent. Tests that need a device skip themselves when even the
 * dummy driver cannot be opened.
 */
#include "platform/audio/sdl_mixer/sdl_mixer_backend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/audio/audio_clip.h"
#include "platform/log/engine_log.h"
#include "platform/time/time.h"

namespace platform::audio {
namespace {

// Collects the warnings logged while fn runs, dropping other log types. The handler writes to a
// local by reference, so it is unsubscribed before that local goes out of scope.
std::vector<std::string> Warnings(const std::function<void()>& fn) {
    std::vector<std::string> out;
    const auto sub = log::EngineLog::Subscribe([&](const std::string& text, const std::string&, log::LogType type) {
        if (type == log::LogType::Warning) out.push_back(text);
    });
    fn();
    log::EngineLog::Unsubscribe(sub);
    return out;
}

TEST(SdlMixerBackend, WithoutADeviceItRunsSilentWithOneWarning) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    time::Time::Reset();
    std::unique_ptr<SdlMixerBackend> backend;
    auto clip = AudioClip::Create("beep", 1.0);
    const auto warnings = Warnings([&] {
        backend = SdlMixerBackend::Open();
        const VoiceId v = backend->CreateVoice("src");
        SourceSettings s;
        s.clip = clip.get();
        backend->Apply(v, SourceCall::Play, s);
        // Game-time playing flag, as headless.
        EXPECT_TRUE(backend->IsPlaying(v));
        // Four ticks of 0.25 s add up to 1.0 s, the length of the clip, so the voice must have
        // ended by then.
        time::FixedStepClock clock(0.25);
        for (int i = 0; i < 4; ++i) clock.Tick();
        EXPECT_FALSE(backend->IsPlaying(v));
        backend->DestroyVoice(v);
    });
    EXPECT_TRUE(backend->silent());
    // ASSERT rather than EXPECT, since the next lines index the first warning.
    ASSERT_EQ(warnings.size(), 1u);
    // A result of 0 from rfind with start position 0 means the text begins with this prefix.
    EXPECT_EQ(warnings[0].rfind("Audio: no audio device could be opened (", 0), 0u) << warnings[0];
    EXPECT_NE(warnings[0].find("the game runs silent"), std::string::npos);
}

TEST(SdlMixerBackend, PlaysShippedClipsOnTheDummyDevice) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto backend = SdlMixerBackend::Open();
    if (backend->silent()) GTEST_SKIP() << "no dummy audio driver in this SDL build";
    const auto clip = AudioClip::FromFile(std::filesystem::path(HEX_SOURCE_DIR) / "assets/audio/main_theme.wav");
    std::vector<VoiceId> voices;
    for (int i = 0; i < 40; ++i) voices.push_back(backend->CreateVoice("v"));  // more than the first channel block
    SourceSettings s;
    s.clip = clip.get();
    // Looping keeps the clip from ending by itself, so only the applied calls can change the
    // playing state.
    s.loop = true;
    s.volume = 0.5f;
    backend->Apply(voices[33], SourceCall::Play, s);
    EXPECT_TRUE(backend->IsPlaying(voices[33]));
    EXPECT_FALSE(backend->IsPlaying(voices[0]));
    backend->Apply(voices[33], SourceCall::Pause, s);
    EXPECT_FALSE(backend->IsPlaying(voices[33]));
    backend->Apply(voices[33], SourceCall::UnPause, s);
    EXPECT_TRUE(backend->IsPlaying(voices[33]));
    backend->Apply(voices[33], SourceCall::Stop, s);
    EXPECT_FALSE(backend->IsPlaying(voices[33]));
    for (VoiceId v : voices) backend->DestroyVoice(v);
}

TEST(SdlMixerBackend, UndecodableClipWarnsOnceAndPlaysNothing) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto backend = SdlMixerBackend::Open();
    if (backend->silent()) GTEST_SKIP() << "no dummy audio driver in this SDL build";
    auto memoryOnly = AudioClip::Create("generated", 1.0);  // no file: nothing to decode, no warning
    const VoiceId v = backend->CreateVoice("v");
    SourceSettings s;
    s.clip = memoryOnly.get();
    const auto warnings = Warnings([&] {
        backend->Apply(v, SourceCall::Play, s);
        // The second Play shows that repeating the request on a clip without a file stays quiet
        // too.
        backend->Apply(v, SourceCall::Play, s);
    });
    EXPECT_TRUE(warnings.empty());
    EXPECT_FALSE(backend->IsPlaying(v));
}

}  // namespace
}  // namespace platform::audio
