/*
 * Moves savable component values between entities and the preferences store as JSON text. On a
 * load trigger, the text is parsed into fresh component records first and only then applied to the
 * entity, which is marked as loaded or failed. On a save trigger, the savable components are
 * gathered, serialized and written under the entity's key. Records come from the entity's pools
 * and must end up either on the entity or back in a pool.
 */
#include "core/data_storage/data_storage_systems.h"

#include <cstdint>
#include <limits>

#include "core/debug/dbg.h"
#include "entity/game/game_matcher.h"
#include "entity/savable_data.h"
#include "platform/assets/json_text.h"
#include "platform/prefs/player_prefs.h"

namespace Core::DataStorage {
namespace {

using Json = platform::assets::Json;

// The position in componentTypes is the component index used for pools and replacement; -1 means
// that no component has this name.
int findComponentIndex(const platform::ecs::ContextInfo& info, const std::string& typeName) {
    for (std::size_t i = 0; i < info.componentTypes.size(); ++i)
        if (info.componentTypes[i] == typeName) return static_cast<int>(i);
    return -1;
}

// Enough of a refused text to recognise it in the log.
std::string excerpt(const std::string& text) {
    constexpr std::size_t kMax = 200;
    return text.size() <= kMax ? text : text.substr(0, kMax) + "...";
}

// The stored value converted to the kind the component holds, or the reason it cannot be.
bool convert(const Json& value, const SavableValue& kind, SavableValue& out, std::string& problem) {
    // The component's current value decides which kind is wanted: a bool accepts only JSON true or
    // false, and anything else is handled as a 32-bit integer. Thus 1 is refused for a bool.
    if (std::holds_alternative<bool>(kind)) {
        if (!value.is_boolean()) {
            problem = std::string("expected true or false, got ") + value.type_name();
            return false;
        }
        out = value.get<bool>();
        return true;
    }
    // Must come before the signed test, which also accepts unsigned numbers: a value above the
    // 64-bit signed maximum would change when read as signed there. Here 2147483647 passes and
    // 2147483648 is refused, while -1 goes on to the signed branch.
    if (value.is_number_unsigned()) {
        const auto v = value.get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
            problem = "the value " + value.dump() + " is outside the 32-bit range";
            return false;
        }
        out = static_cast<std::int32_t>(v);
        return true;
    }
    if (value.is_number_integer()) {
        const auto v = value.get<std::int64_t>();
        if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) {
            problem = "the value " + value.dump() + " is outside the 32-bit range";
            return false;
        }
        out = static_cast<std::int32_t>(v);
        return true;
    }
    // The kind of number counts, not its value, so 5.0 is refused as a fraction although it is
    // whole.
    problem = std::string("expected an integer, got ") + (value.is_number_float() ? "a fraction" : value.type_name());
    return false;
}

}  // namespace

// A refusal of the whole text happens before the first record is taken. After that, each record is
// either returned to its pool or listed in members, and the caller becomes responsible for the
// listed ones.
ParsedSaveData ParseSaveData(GameEntity& entity, const std::string& key, const std::string& text) {
    ParsedSaveData parsed;
    // A number too large to read spoils only its own member.
    std::vector<platform::assets::JsonOverflow> overflows;
    Json document;
    try {
        document = platform::assets::ParseJsonText(text, {}, &overflows);
    } catch (const platform::assets::JsonTextError& e) {
        parsed.error = std::string("the stored text is not valid JSON: ") + e.what();
        return parsed;
    }
    // Matches only numbers that are direct members of the document: /A has an empty parent and
    // matches A, while /A/b has the parent /A and does not. The empty test comes first because an
    // empty pointer has no last part to read.
    auto overflowOf = [&](const std::string& member) -> const platform::assets::JsonOverflow* {
        for (const auto& o : overflows)
            if (!o.where.empty() && o.where.parent_pointer().empty() && o.where.back() == member) return &o;
        return nullptr;
    };
    if (!document.is_object()) {
        parsed.error = std::string("the stored text is a JSON ") + document.type_name() + ", not an object";
        return parsed;
    }

    const auto& info = entity.contextInfo();
    for (const auto& [name, value] : document.items()) {
        const int index = findComponentIndex(info, name);
        // Tested before a record is created, so a skipped name has nothing to give back.
        // Components with a shared instance are left out here as well.
        if (index < 0 || info.sharedInstances[index] != nullptr) {
            Dbg::LogWarning("LoadDataSystem: " + key + ": member " + name + " names no savable component, skipped");
            continue;
        }
        platform::ecs::IComponent* record = entity.CreateComponentAt(index);
        // Whether a component is savable shows only on an actual object, so the record has to be
        // created before this test.
        auto* savable = dynamic_cast<ISavableData*>(record);
        SavableValue converted;
        std::string problem;
        if (!savable) {
            problem = "names no savable component";
        } else if (const auto* overflow = overflowOf(name)) {
            problem = "has a bad value: the number " + overflow->token + " is out of range";
        } else if (!convert(value, savable->GetValue(), converted, problem)) {
            problem = "has a bad value: " + problem;
        }
        if (!problem.empty()) {
            // Nothing else refers to the refused record, so it goes back to the pool it came from.
            entity.GetComponentPool(index).push_back(record);
            Dbg::LogWarning("LoadDataSystem: " + key + ": member " + name + " " + problem + ", skipped");
            continue;
        }
        savable->SetValue(converted);
        // A duplicated member: the last one wins.
        for (auto it = parsed.members.begin(); it != parsed.members.end(); ++it) {
            if (it->index != index) continue;
            entity.GetComponentPool(index).push_back(it->record);
            parsed.members.erase(it);
            break;
        }
        parsed.members.push_back({index, record});
    }
    // Skipped members do not count as failure: an empty object, or one whose members were all
    // skipped, still gives ok with an empty list.
    parsed.ok = true;
    return parsed;
}

// The buffer belongs to the caller so that its capacity can be reused between calls. It is emptied
// before returning, so no component pointers are kept in it.
std::string SerializeSaveData(const GameEntity& entity, std::vector<platform::ecs::IComponent*>& buffer) {
    Json document = Json::object();
    entity.GetComponents(buffer);
    for (platform::ecs::IComponent* component : buffer) {
        const auto* savable = dynamic_cast<const ISavableData*>(component);
        if (!savable) continue;
        std::visit([&](auto v) { document[component->fullTypeName()] = v; }, savable->GetValue());
    }
    buffer.clear();
    return document.dump();
}

LoadDataSystem::LoadDataSystem(Contexts* contexts)
    : ReactiveSystem<GameEntity>(contexts->game(), GameMatcher::LoadData()) {}

// Execute reads dataKey() without testing it, so entities without one must be dropped here.
bool LoadDataSystem::Filter(GameEntity* entity) { return entity->hasDataKey(); }

void LoadDataSystem::Execute(std::vector<GameEntity*>& entities) {
    for (GameEntity* entity : entities) {
        const std::string key = entity->dataKey()->value;
        const std::string text = platform::prefs::PlayerPrefs::GetString(key, "");
        // A missing key yields the empty default, so it is treated the same as a stored empty
        // text: the load counts as failed and no component is touched.
        if (text.empty()) {
            Dbg::Log("LoadDataSystem файл с данными не найден");
            entity->systemTriggerLoadingDataFailed(true);
            continue;
        }
        ParsedSaveData parsed = ParseSaveData(*entity, key, text);
        if (!parsed.ok) {
            Dbg::LogError("LoadDataSystem: the data under " + key + " cannot be read (" + parsed.error +
                          "), it will be replaced: " + excerpt(text));
            entity->systemTriggerLoadingDataFailed(true);
            continue;
        }
        // Each replacement hands one record over to the entity, so progress is tracked by index
        // for the cleanup below.
        for (std::size_t i = 0; i < parsed.members.size(); ++i) {
            auto& m = parsed.members[i];
            try {
                entity->ReplaceComponent(m.index, m.record);
            } catch (...) {
                // Keep the records we still own in the pools.
                for (std::size_t j = i; j < parsed.members.size(); ++j)
                    entity->GetComponentPool(parsed.members[j].index).push_back(parsed.members[j].record);
                throw;
            }
        }
        // Set after the last replacement, so code reacting to it finds all the loaded values in
        // place.
        entity->systemTriggerLoadingDatasuccessful(true);
    }
}

SaveDataSystem::SaveDataSystem(Contexts* contexts)
    : ReactiveSystem<GameEntity>(contexts->game(), GameMatcher::SaveData()) {}

// As with loading, Execute relies on the key being present.
bool SaveDataSystem::Filter(GameEntity* entity) { return entity->hasDataKey(); }

void SaveDataSystem::Execute(std::vector<GameEntity*>& entities) {
    for (GameEntity* entity : entities) {
        const std::string& key = entity->dataKey()->value;
        // The components_ buffer is shared by all entities of the pass, which works because
        // SerializeSaveData leaves it empty each time.
        const platform::prefs::WriteResult written =
            platform::prefs::PlayerPrefs::SetString(key, SerializeSaveData(*entity, components_));
        // The saved line only for a save that will outlive the session.
        if (written) Dbg::Log("Данные: " + key + " сохранены");
        else
            Dbg::LogError("SaveDataSystem: " + key + " is kept for this session only and not saved: " + written.reason);
    }
}

DataStorageGroupSystems::DataStorageGroupSystems(Contexts* contexts) {
    Add<LoadDataSystem>(contexts);
    Add<SaveDataSystem>(contexts);
}

}  // namespace Core::DataStorage
