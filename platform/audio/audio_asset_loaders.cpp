/*
 * Plugs clip reading into the asset system with one loader shared by both extensions, which turns
 * a ClipFormatError into a problem on the read context and a null asset.
 */
#include "platform/assets/types.h"
#include "platform/audio/audio_clip.h"

namespace platform::audio {

void RegisterAudioAssetLoaders() {
    auto load = [](const std::filesystem::path& file, assets::ReadContext& context) -> std::unique_ptr<assets::Asset> {
        try {
            return AudioClip::FromFile(file);
        } catch (const ClipFormatError& e) {
            context.AddProblem(e.what());
            return nullptr;
        }
    };
    assets::Assets::RegisterFileLoader(".wav", load);
    assets::Assets::RegisterFileLoader(".ogg", load);
}

}  // namespace platform::audio
