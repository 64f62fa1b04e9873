// Route search over the tile graph.
#include "gameplay/gexa.h"

void Gexa::FindLowTimePath(Gexa*, std::vector<Gexa*>&, int) {}
void Gexa::FindBuldingPath(std::vector<GexaCustom>&, std::vector<Gexa*>&, Unit*, Gexa*, int&) {}
Gexa* Gexa::FindLowNeighbor(const platform::scene::Transform*) const { return nullptr; }
bool Gexa::GexaHaveNeighborOnlyPath(const std::vector<Gexa*>&) const { return true; }
bool Gexa::IsShopInNeighbors() const { return false; }
