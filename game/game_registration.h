#pragma once
// Registers every module's types that authored files can name: the engine's physics, path,
// navigation and render components, the application core with the entry object GameCore,
// audio, the screens, the adapters' and the store's configs, and the developer console.
// Call once before the first file is loaded.

namespace Core {

void RegisterGameTypes();

}  // namespace Core
