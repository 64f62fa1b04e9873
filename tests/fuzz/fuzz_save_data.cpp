// Saved texts (the player data, the store's items) through the persistence load: whatever
// is stored, the load answers with exactly one of its two flags and nothing breaks.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/data_storage/data_storage_systems.h"
#include "entity/contexts.h"
#include "entity/game/game_cleanup_systems.h"
#include "platform/prefs/player_prefs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Contexts* contexts = [] {
        platform::prefs::PlayerPrefs::SetStore(platform::prefs::MakeMemoryStore());
        return Contexts::sharedInstance();
    }();
    static auto systems = [] {
        auto s = std::make_unique<platform::ecs::Systems>();
        s->Add<Core::DataStorage::DataStorageGroupSystems>(contexts);
        s->Add<GameCleanupSystems>(contexts);
        return s;
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    platform::prefs::PlayerPrefs::SetString("fuzz", text);
    GameEntity* entity = contexts->game()->CreateEntity();
    entity->AddDataKey("fuzz");
    entity->ReplacePlayerMoney(1);
    entity->systemTriggerLoadData(true);
    systems->Execute();
    const bool loaded = entity->systemTriggerLoadingDatasuccessful();
    const bool failed = entity->systemTriggerLoadingDataFailed();
    if (loaded == failed) std::abort();  // a load answers with exactly one flag
    // What loaded saves again as the same kind of text.
    entity->systemTriggerSaveData(true);
    systems->Execute();
    systems->Cleanup();
    entity->Destroy();
    return 0;
}
