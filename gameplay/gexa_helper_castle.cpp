// The castle and structure queries of the world manager.
#include "gameplay/gexa_helper.h"

Gexa* GexaHelper::GiveMeTargetGexaStructure(Unit*, StructureInquiry) const { return nullptr; }
bool GexaHelper::HaveCastleForCapture(const Unit*) const { return false; }
Castle* GexaHelper::GiveMeLowCastle(const Unit*) const { return nullptr; }
bool GexaHelper::HaveCastleForUpgrade(const Unit*) const { return false; }
Unit* GexaHelper::WhoCastleOwnerThisGexa(const Gexa*) const { return nullptr; }
Castle* GexaHelper::WhoCastleThisSpawngexa(const Gexa*) const { return nullptr; }
