// The local ship's hold: the carried artifacts, oldest first, and the flag that tells
// the cargo hold panel to recompose. Capacity is the caller's business.
#pragma once

#include <vector>

#include "world/artifact.h"

// Set by every change of the hold (addToCargo, a removeFromCargo that erases,
// clearCargo), by a change of the Cargo level (Player::setLevel, raiseLevel) and by
// every Artifact built without an id; cleared only by takeCargoChanged.
extern bool g_cargoChanged;

std::vector<Artifact> getCargo();
void addToCargo(const Artifact& artifact);
// Erases the first carried artifact with that id, if any.
void removeFromCargo(const Artifact& artifact);
void clearCargo();
// The rarest carried artifact of that race (the oldest among equals), or noArtifact.
Artifact bestCargoArtifactOfRace(AlienRace race);
bool takeCargoChanged();
