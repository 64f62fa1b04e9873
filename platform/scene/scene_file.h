#pragma once
// Scene and template files.
//
// A scene file lists its root objects; a template file has one root object:
//
//   {"objects": [ <object>, ... ]}          scenes/start.json
//   {"object": <object>}                    templates/shop.json
//
//   <object> = {
//     "name": "GameCore",                   required
//     "id": "core",                         optional: the name references use in this file
//     "tag": "Unit",                        default "Untagged"
//     "layer": 0,                           0..31, default 0
//     "active": true,                       default true
//     "transform": {"position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1]},
//                                           local pose; rotation in Euler degrees or as a
//                                           quaternion [x, y, z, w]; each member optional
//     "components": [
//       {"type": "GameCore", "enabled": true, "fields": {"_speed": 2.5, "_target": {"ref": "core"}}}
//     ],
//     "children": [ <object>, ... ]
//   }
//
// "type" names a component registered with ComponentRegistry; "fields" follow the field
// types of platform/assets/types.h and platform/scene/registry.h. References ({"ref": id})
// may point at any object of the same file and are resolved after every object exists.
//
// Loading validates the whole file first and reports every problem as
// "file: object path: component: field: problem" (object paths are names from the root,
// "World/Tiles/Tile"); when anything is wrong nothing is created.
//
// Objects nest at most kMaxObjectDepth levels below a root; a deeper object is reported
// ("objects nest deeper than 400 levels") and the file is refused. (JSON files are also
// refused past kMaxJsonDepth arrays and objects, platform/assets/json_text.h, which a
// hierarchy within this limit never reaches.)

#include <cstddef>
#include <string_view>

#include "platform/assets/assets.h"
#include "platform/scene/scene.h"

namespace platform::scene {

inline constexpr std::size_t kMaxObjectDepth = 400;

// Loads a scene file (a path relative to the assets folder) into the scene: its root
// objects are added after the ones present and woken in file order. Throws
// assets::LoadError; on error the scene is left as it was.
void LoadSceneFile(Scene& scene, std::string_view path);

// Builds the objects of a scene description already in memory (same format); `file` names
// it in problems.
void LoadSceneDocument(Scene& scene, const assets::Json& document, std::string_view file);

// Writes a live object and its subtree in the template format (registered components only),
// e.g. to save a hierarchy built in code as a template.
assets::Json WriteObject(const GameObject& object);

}  // namespace platform::scene
