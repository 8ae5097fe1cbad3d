// The galaxy pictures behind the map and the minimap, painted from the level-0 stars
// so that every glowing knot in a picture sits under a star dot the game draws.
#pragma once

#include <string>

// Writes the JPEG of the whole galaxy `across` pixels wide; a window larger than zero
// keeps only the window x window pixels whose top-left is pixel (offset, offset) of the
// full picture. False when the file cannot be written.
bool writeGalaxyImage(const std::string& path, int across, int window, int offset);
