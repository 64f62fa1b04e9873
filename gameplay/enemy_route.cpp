// Route construction of an AI opponent.
#include "gameplay/enemy.h"

void Enemy::CreatePath(Gexa*, Gexa*) {}
void Enemy::CheckOptimizationPath() {}
int Enemy::CalculateResourceNeded(const std::vector<Gexa*>&) const { return 0; }
void Enemy::FindBuldingPathToResource(Gexa*, const std::vector<Gexa*>&, std::vector<GexaCustom>&) {}
int Enemy::ReturnIndexGexaInPath(const Gexa*) const { return 0; }
