// The chat entry: while the player types, the frame loop hands each frame's one event
// here instead of to the map. Printable characters (32..126 and 160..255) are
// appended up to TEXT_ENTRY_MAX, Backspace removes the last one, Enter finishes the
// line, Escape empties and finishes it, a window close asks the program to quit.
// Every other key (a control character, a value above 255, a key without a
// character) is ignored, so a typed line never holds a line break or another
// control byte. State is file-level: the object is empty, the operations static.
#pragma once

#include <cstddef>
#include <string>

#include "SDL.h"

const std::size_t TEXT_ENTRY_MAX = 120;

class TextEntry {
public:
    // Takes the user's locale for the character classes, keeps numbers in the "C"
    // form (a decimal point, whatever the user's language), and starts empty.
    TextEntry();

    // Takes at most one pending event, without waiting, and applies it.
    static void poll();
    // Applies one event as poll does.
    static void apply(const SDL_Event& event);
    static bool isFinished();
    static bool quitRequested();
    static std::string text();
    // Empties the text and clears the finished flag; a quit request stays.
    static void reset();
    // Everything back to the start values, the quit request included (tests).
    static void resetForTests();
};
