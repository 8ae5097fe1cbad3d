/*
 * Keeps the line being typed in file-level state shared by every TextEntry call: poll and apply
 * pass each key-down's Unicode value to applyKey, which edits the text or sets the finished flag,
 * and a window close sets the quit flag. Callers read the text once it is finished, then reset.
 */
#include "client/panels/text_entry.h"

#include <clocale>

namespace {

std::string g_typedText;
bool g_textEntryFinished = false;
bool g_textEntryQuit = false;

const Uint16 CHAR_ESCAPE = 27;
const Uint16 CHAR_RETURN = 13;
const Uint16 CHAR_BACKSPACE = 8;

bool isPrintable(Uint16 c) { return (c >= 32 && c <= 126) || (c >= 160 && c <= 255); }

void applyKey(Uint16 unicode)
{
    if (unicode == CHAR_ESCAPE) {
        g_typedText.clear();
        g_textEntryFinished = true;
    } else if (unicode == CHAR_RETURN) {
        g_textEntryFinished = true;
    } else if (unicode == CHAR_BACKSPACE) {
        if (!g_typedText.empty())
            g_typedText.erase(g_typedText.size() - 1);
    } else if (isPrintable(unicode) && g_typedText.size() < TEXT_ENTRY_MAX) {
        // isPrintable admits only values up to 255, so the cast keeps the character's whole
        // Latin-1 value in one byte.
        g_typedText += static_cast<char>(static_cast<unsigned char>(unicode));
    }
}

}  // namespace

TextEntry::TextEntry()
{
    std::setlocale(LC_ALL, "");
    // Numbers on the wire and in the game setup are read and written in the "C" form.
    std::setlocale(LC_NUMERIC, "C");
    g_typedText.clear();
    g_textEntryFinished = false;
    g_textEntryQuit = false;
}

void TextEntry::poll()
{
    SDL_Event event;
    if (SDL_PollEvent(&event))
        apply(event);
}

void TextEntry::apply(const SDL_Event& event)
{
    if (event.type == SDL_KEYDOWN)
        applyKey(event.key.keysym.unicode);
    else if (event.type == SDL_QUIT)
        g_textEntryQuit = true;
}

bool TextEntry::isFinished() { return g_textEntryFinished; }
bool TextEntry::quitRequested() { return g_textEntryQuit; }
std::string TextEntry::text() { return g_typedText; }

void TextEntry::reset()
{
    g_typedText.clear();
    g_textEntryFinished = false;
}

void TextEntry::resetForTests()
{
    reset();
    g_textEntryQuit = false;
}
