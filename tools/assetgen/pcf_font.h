// Conversion of an X11 PCF bitmap font (optionally gzip-compressed) into the drawing
// library's raw glyph table: 256 glyphs of a fixed cell, rows of whole bytes, the most
// significant bit leftmost.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Glyphs for codes 0..255 of the font's encoding placed in a width x height cell on the
// font's baseline; codes the font lacks stay blank. False, with a line on standard
// output, when the file cannot be read or is not a PCF font.
bool convertPcfFont(const std::string& pcfPath, int width, int height, std::vector<uint8_t>& table);
// Parses PCF bytes already decompressed (kept apart so malformed input can be tested).
bool convertPcfBytes(const std::vector<uint8_t>& pcf, int width, int height,
                     std::vector<uint8_t>& table);
