#pragma once
// Registers every gameplay type (components, records, enums, assets) once, before the first
// scene or template is loaded.
void RegisterGameplayTypes();
