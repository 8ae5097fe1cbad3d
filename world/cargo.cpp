/*
 * Keeps the local ship's hold in a file-local vector, oldest first, and raises g_cargoChanged on
 * each change that alters it. takeCargoChanged reads and clears that flag, and getCargo returns a
 * copy of the vector.
 */
#include "world/cargo.h"

// Starts raised, so the first takeCargoChanged reports a change even for an empty hold.
bool g_cargoChanged = true;

namespace {
std::vector<Artifact> g_cargo;
}

std::vector<Artifact> getCargo()
{
    return g_cargo;
}

void addToCargo(const Artifact& artifact)
{
    g_cargo.push_back(artifact);
    g_cargoChanged = true;
}

void removeFromCargo(const Artifact& artifact)
{
    for (std::vector<Artifact>::iterator it = g_cargo.begin(); it != g_cargo.end(); ++it) {
        if (it->id() == artifact.id()) {
            g_cargo.erase(it);
            g_cargoChanged = true;
            return;
        }
    }
}

void clearCargo()
{
    g_cargo.clear();
    g_cargoChanged = true;
}

Artifact bestCargoArtifactOfRace(AlienRace race)
{
    Artifact result = noArtifact();
    int32_t best = -1;
    for (const Artifact& a : g_cargo) {
        const int32_t r = a.rarity();
        // Strict > keeps the oldest of equally rare artifacts, and best starting at -1 lets rarity
        // 0 qualify.
        if (r > best && a.race() == race) {
            best = r;
            result = a;
        }
    }
    return result;
}

bool takeCargoChanged()
{
    const bool changed = g_cargoChanged;
    g_cargoChanged = false;
    return changed;
}
