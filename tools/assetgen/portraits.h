// The cargo icons, the cargo hold strip and the two alien portraits with their
// animation strips, painted as 24-bit BMP files.
#pragma once

#include <string>

// name: cargo-icons, cargo-hold, industrialist, industrialist-face, futurist,
// futurist-jaw. False for an unknown name or a file that cannot be written.
bool writePortraitBitmap(const std::string& name, const std::string& path);
