/*
 * Draws the 160 x 160 information panel from file-level state that InfoPanel's static methods
 * share. The star and region cards are built on an off-screen card surface and then blitted to the
 * screen. The alien portraits are blitted straight to the screen: the background once, then one
 * frame of a face or jaw strip per call. update is the only caller that decides which of these
 * draws runs, and it also decides whether the next update must redraw. g_portraitFrame and
 * g_portraitHold carry the animation from one call to the next, and the card draws clear
 * g_portraitDrawn so that the next trade repaints the background.
 */
#include "client/panels/info_panel.h"

#include <cmath>
#include <iomanip>
#include <sstream>
#include <string>

#include "SDL_gfxPrimitives.h"
#include "client/fonts.h"
#include "client/screen.h"
#include "client/screens/alien_dialog_view.h"
#include "world/galaxy.h"
#include "world/navigation.h"
#include "world/player.h"
#include "world/util/random.h"

const char* const INDUSTRIALIST_PORTRAIT_PATH = "Sheets/Industrialist.bmp";
const char* const INDUSTRIALIST_FACE_PATH = "Sheets/Industrialist_Face.bmp";
const char* const FUTURIST_PORTRAIT_PATH = "Sheets/Futurist.bmp";
const char* const FUTURIST_JAW_PATH = "Sheets/Futurist_Jaw.bmp";

namespace {

// The card surface that the star and region cards are composed on; null when creation failed or
// after destruction, and every draw that needs it returns early then.
SDL_Surface* g_infoPanelSurface = nullptr;
SDL_Rect g_infoPanelRect = {INFO_PANEL_X, INFO_PANEL_Y, INFO_PANEL_SIZE, INFO_PANEL_SIZE};
SDL_Rect g_faceRect = {FACE_X, FACE_Y, FACE_WIDTH, FACE_HEIGHT};
SDL_Rect g_jawRect = {JAW_X, JAW_Y, JAW_WIDTH, JAW_HEIGHT};
// Set by update for the next frame and read before drawing; markDirty and resetState force the
// next update to redraw.
bool g_infoPanelDirty = true;
// Whether the current portrait background is already on the screen, so that later portrait calls
// blit only the small animated strip.
bool g_portraitDrawn = false;
// The face or jaw frame last chosen, and how many more calls it keeps showing before a new choice
// is made.
int g_portraitFrame = 0;
int g_portraitHold = 0;
SDL_Surface* g_industrialistImage = nullptr;
SDL_Surface* g_industrialistFaceImage = nullptr;
SDL_Surface* g_futuristImage = nullptr;
SDL_Surface* g_futuristJawImage = nullptr;

// Text rows of the cards.
const int ROW_SECTOR = 10;
const int ROW_NAME = 20;
const int ROW_CLASS = 30;
const int ROW_ALIENS = 40;
const int ROW_ARTIFACT = 50;
const int ROW_FIRST_FIGURE = 110;
const int ROW_STEP = 10;
const int NAME_X = 50;
const int LABEL_X = 5;
const int RIGHT_EDGE = 155;
const int CENTRE = INFO_PANEL_SIZE / 2;
const int CHARACTER_WIDTH = 8;

SDL_Surface* loadBitmap(const char* path)
{
    // The second argument makes SDL close the file stream itself; a null surface from a failed
    // load stays null in the global, and blitTo skips null sources.
    return SDL_LoadBMP_RW(SDL_RWFromFile(path, "rb"), 1);
}

// Frees any surface already held before loading, so that building the panel again does not leak
// the previous set.
void replaceBitmap(SDL_Surface*& image, const char* path)
{
    if (image)
        SDL_FreeSurface(image);
    image = loadBitmap(path);
}

void text(const std::string& s, int x, int y, Uint32 colour)
{
    stringColor(g_infoPanelSurface, static_cast<Sint16>(x), static_cast<Sint16>(y), s.c_str(), colour);
}

void centredText(const std::string& s, int y, Uint32 colour)
{
    // Half a glyph per character left of the centre: "ALIENS" (6 characters) starts at 80 - 4 * 6
    // = 56.
    text(s, CENTRE - CHARACTER_WIDTH / 2 * static_cast<int>(s.size()), y, colour);
}

void rightAlignedText(const std::string& s, int y, Uint32 colour)
{
    // The text ends at x 155: "12 ly" (5 characters) starts at 155 - 8 * 5 = 115.
    text(s, RIGHT_EDGE - CHARACTER_WIDTH * static_cast<int>(s.size()), y, colour);
}

// A figure truncated toward zero to a whole number.
std::string truncatedText(float value)
{
    const double limit = 1e15;
    // NaN becomes 0 and the value is clamped to ±1e15 so that the cast to long long stays in range
    // (infinity shows as 1000000000000000); the cast drops the fraction, so 12.9 gives "12" and
    // -3.7 gives "-3".
    double v = std::isnan(value) ? 0.0 : static_cast<double>(value);
    if (v > limit)
        v = limit;
    if (v < -limit)
        v = -limit;
    std::ostringstream out;
    out << static_cast<long long>(v);
    return out.str();
}

// A figure rounded to a whole number.
std::string roundedText(float value)
{
    std::ostringstream out;
    // Fixed notation with no decimals rounds to the nearest whole number, so 12.6 gives "13".
    out << std::fixed << std::setprecision(0) << value;
    return out.str();
}

std::string digitsText(const SectorPath& path, int from, int to)
{
    std::ostringstream out;
    for (int i = from; i < to; ++i)
        out << path[i];
    return out.str();
}

std::string sectorText(const SectorPath& path)
{
    // The first three path entries, a dash, then the rest up to SECTOR_PATH_DEPTH, each written
    // with no separator.
    return "Sector " + digitsText(path, 0, 3) + "-" + digitsText(path, 3, SECTOR_PATH_DEPTH);
}

void clearCard()
{
    // Fills the whole card with the background colour, then draws the one-pixel border on its
    // outermost pixels.
    boxColor(g_infoPanelSurface, 0, 0, INFO_PANEL_SIZE, INFO_PANEL_SIZE, INFO_PANEL_BACKGROUND);
    rectangleColor(g_infoPanelSurface, 0, 0, INFO_PANEL_SIZE - 1, INFO_PANEL_SIZE - 1, INFO_PANEL_BORDER);
}

void blitTo(SDL_Surface* source, SDL_Rect* sourceArea, const SDL_Rect& where)
{
    SDL_Surface* screen = Screen::surface();
    if (!source || !screen)
        return;
    SDL_Rect destination = where;  // the blit writes the clipped size back
    SDL_BlitSurface(source, sourceArea, screen, &destination);
}

// Copies the composed card to its place on the screen.
void showCard() { blitTo(g_infoPanelSurface, nullptr, g_infoPanelRect); }

void drawPortraitBackground(SDL_Surface* image)
{
    // Only the first call after g_portraitDrawn was cleared blits the full portrait, so later
    // calls do not repaint over the animated part.
    if (g_portraitDrawn)
        return;
    blitTo(image, nullptr, g_infoPanelRect);
    g_portraitDrawn = true;
}

// A new talking frame while the text types: the mouth at rest (0) is not held, an
// open one for up to three further calls.
int chooseTalkingFrame()
{
    // Scales a draw from random01 to 0..2; the modulo folds a draw of exactly 1 back to frame 0.
    g_portraitFrame = static_cast<int>(TALKING_FRAME_CHOICES * random01()) % TALKING_FRAME_CHOICES;
    // The rest frame gets no hold; an open mouth is held for floor(4 * draw) further calls, from 0
    // to 3.
    g_portraitHold = g_portraitFrame == 0 ? 0 : static_cast<int>(TALKING_HOLD_CHOICES * random01());
    return g_portraitFrame;
}

void showFrame(SDL_Surface* strip, int frame, int width, int height, const SDL_Rect& where)
{
    SDL_Rect source;
    // Frames sit side by side in the strip, so frame n starts n widths in: face frame 3 starts at
    // x 3 * 39 = 117.
    source.x = static_cast<Sint16>(width * frame);
    source.y = 0;
    source.w = static_cast<Uint16>(width);
    source.h = static_cast<Uint16>(height);
    blitTo(strip, &source, where);
}

}  // namespace

InfoPanel::InfoPanel()
{
    if (g_infoPanelSurface)
        SDL_FreeSurface(g_infoPanelSurface);
    // A 16-bit card surface; the zero masks leave the pixel layout to SDL.
    g_infoPanelSurface = SDL_CreateRGBSurface(SDL_HWSURFACE, INFO_PANEL_SIZE, INFO_PANEL_SIZE, 16, 0, 0, 0, 0);
    g_infoPanelRect = {INFO_PANEL_X, INFO_PANEL_Y, INFO_PANEL_SIZE, INFO_PANEL_SIZE};
    g_faceRect = {FACE_X, FACE_Y, FACE_WIDTH, FACE_HEIGHT};
    g_jawRect = {JAW_X, JAW_Y, JAW_WIDTH, JAW_HEIGHT};
    g_infoPanelDirty = true;
    g_portraitDrawn = false;
    // A panel built again (tests) takes the files afresh instead of keeping two sets.
    replaceBitmap(g_industrialistImage, INDUSTRIALIST_PORTRAIT_PATH);
    replaceBitmap(g_industrialistFaceImage, INDUSTRIALIST_FACE_PATH);
    replaceBitmap(g_futuristImage, FUTURIST_PORTRAIT_PATH);
    replaceBitmap(g_futuristJawImage, FUTURIST_JAW_PATH);
    g_portraitFrame = 0;
    g_portraitHold = 0;
}

InfoPanel::~InfoPanel()
{
    // Only the card surface is freed here; the four portrait bitmaps stay loaded.
    if (g_infoPanelSurface)
        SDL_FreeSurface(g_infoPanelSurface);
    g_infoPanelSurface = nullptr;
}

void InfoPanel::markDirty() { g_infoPanelDirty = true; }

void InfoPanel::update()
{
    const Player* player = localPlayer();
    if (!player || !g_infoPanelSurface)
        return;
    // The star card needs both the navigator settled at the star level and at least one visible
    // star; otherwise the region card is shown.
    const bool starsInView = !g_visibleStars.empty();
    const bool trading = player->isTrading();
    const bool atStars = Navigator::settledAtStars() && starsInView;

    // A trade always takes the portrait branch, whatever the navigator shows.
    if (g_infoPanelDirty) {
        if (trading) {
            // Race RACE_FUTURIST gets the Futurist portrait; every other race gets the
            // Industrialist.
            if (player->destination().alienRace() == RACE_FUTURIST)
                drawFuturistPortrait();
            else
                drawIndustrialistPortrait();
        } else {
            // Outside a trade the animation is reset, so the next trade starts with the mouth at
            // rest and no hold.
            g_portraitFrame = 0;
            g_portraitHold = 0;
            if (atStars)
                drawStarCard();
            else
                drawRegionCard();
        }
    }

    // While trading the portrait animates every frame. At the star level the card keeps redrawing
    // while the cursor is off the ship. Elsewhere it redraws while the camera moves: the frame the
    // camera stops in still draws, because the flag was set on the frame before.
    if (trading)
        g_infoPanelDirty = true;
    else if (atStars)
        g_infoPanelDirty = Navigator::cursorPosition() != player->position();
    else
        g_infoPanelDirty = Navigator::isMoving();
}

void InfoPanel::drawStarCard()
{
    // Any card replaces the portrait, so the next portrait call must blit its background again.
    g_portraitDrawn = false;
    const Player* player = localPlayer();
    if (!player || !g_infoPanelSurface)
        return;
    const Star star = Navigator::cursorStar();
    const float distance = (player->position() - star.position()).length();
    // Fuel needed is the distance in drive ranges: 30 ly with a range of 10 needs 3.
    const float fuelRequired = distance / player->driveRange();
    // Seconds of travel: 100 ly at speed 3 gives 30 * 100 / 3 / 1000 = 1 second.
    const float travelSeconds = 30.0f * distance / player->speed() / 1000.0f;

    clearCard();
    // When the fuel held is below the need, the fuel and ETA rows use the warning colour.
    const Uint32 warning = player->fuel() < fuelRequired ? INFO_PANEL_WARNING : INFO_PANEL_TEXT;
    FontManager::setBitmapFont(DEFAULT_BITMAP_FONT);
    if (star.isNull())
        return;  // the screen keeps the panel's last picture

    const int radius = star.dotRadiusAtViewDepth();
    const Uint32 colour = star.colourAtViewDepth();
    // Three discs centred on the card, each half the radius of the last (radius 1 gives 40, 20 and
    // 10 pixels). Masking the colour's alpha byte down to its low 5 or 7 bits makes the outer two
    // fainter halos.
    filledCircleColor(g_infoPanelSurface, CENTRE, CENTRE, static_cast<Sint16>(20 * radius + 20),
                      (colour & 0xffffff00u) | (colour & 0x1fu));
    filledCircleColor(g_infoPanelSurface, CENTRE, CENTRE, static_cast<Sint16>(10 * radius + 10),
                      (colour & 0xffffff00u) | (colour & 0x7fu));
    filledCircleColor(g_infoPanelSurface, CENTRE, CENTRE, static_cast<Sint16>(5 * radius + 5), colour);

    centredText(sectorText(Navigator::sectorPath()), ROW_SECTOR, INFO_PANEL_TEXT);
    text(star.name(), NAME_X, ROW_NAME, INFO_PANEL_TEXT);
    rectangleColor(g_infoPanelSurface, 0, 0, INFO_PANEL_SIZE, INFO_PANEL_SIZE, INFO_PANEL_BORDER);
    centredText("Class " + star.spectralClassName(), ROW_CLASS, INFO_PANEL_TEXT);

    // At the star itself the card shows what the star holds: "ARTIFACT" only while Galaxy does not
    // report it plundered. Away from the star the card shows the distance, fuel and time rows
    // instead.
    if (distance < AT_STAR_DISTANCE) {
        if (star.hasAliens())
            centredText("ALIENS", ROW_ALIENS, INFO_PANEL_WARNING);
        if (star.hasArtifact() && !Galaxy::isPlundered(star))
            centredText("ARTIFACT", ROW_ARTIFACT, INFO_PANEL_ARTIFACT);
    } else {
        text("Distance:", LABEL_X, ROW_FIRST_FIGURE, INFO_PANEL_TEXT);
        rightAlignedText(truncatedText(distance) + " ly", ROW_FIRST_FIGURE, INFO_PANEL_TEXT);
        text("Fuel Req:", LABEL_X, ROW_FIRST_FIGURE + ROW_STEP, warning);
        rightAlignedText(truncatedText(fuelRequired) + " L", ROW_FIRST_FIGURE + ROW_STEP, warning);
        text("ETA:", LABEL_X, ROW_FIRST_FIGURE + 2 * ROW_STEP, warning);
        rightAlignedText(truncatedText(travelSeconds) + " s", ROW_FIRST_FIGURE + 2 * ROW_STEP, warning);
    }
    showCard();
}

void InfoPanel::drawRegionCard()
{
    g_portraitDrawn = false;
    const Player* player = localPlayer();
    if (!player || !g_infoPanelSurface)
        return;
    const float distance = (Navigator::viewCentre() - player->position()).length();
    FontManager::setBitmapFont(DEFAULT_BITMAP_FONT);
    clearCard();
    centredText(sectorText(Navigator::sectorPath()), ROW_SECTOR, INFO_PANEL_TEXT);
    // The distance from the ship to the view's centre, then the view's width, both rounded to
    // whole light-years.
    centredText(roundedText(distance) + " ly away", ROW_FIRST_FIGURE, INFO_PANEL_TEXT);
    centredText(roundedText(Navigator::viewWidth()) + " ly across", ROW_FIRST_FIGURE + ROW_STEP, INFO_PANEL_TEXT);
    std::ostringstream count;
    count << g_visibleStars.size() << " visstars";
    centredText(count.str(), ROW_FIRST_FIGURE + 2 * ROW_STEP, INFO_PANEL_TEXT);
    // At shallow zoom depths, up to APPROXIMATE_STAR_COUNT_DEPTH, the count is flagged as
    // approximate.
    if (Navigator::zoomDepth() <= APPROXIMATE_STAR_COUNT_DEPTH)
        centredText("(approx)", ROW_FIRST_FIGURE + 3 * ROW_STEP, INFO_PANEL_TEXT);
    showCard();
}

void InfoPanel::drawIndustrialistPortrait()
{
    drawPortraitBackground(g_industrialistImage);
    // Whether the alien dialog is still typing decides between talking frames and the silent idle
    // behaviour.
    const bool typing = AlienDialogView::isTextTyping();
    int shown = 0;
    // Talking cuts a blink short.
    if (typing && g_portraitFrame == FACE_BLINK_FRAME)
        g_portraitHold = 0;
    // A held frame keeps showing and counts down. When a blink's hold runs out, the frame switches
    // to rest with AFTER_BLINK_HOLD calls, so that the face pauses before the next blink or talk.
    if (g_portraitHold > 0) {
        shown = g_portraitFrame;
        --g_portraitHold;
        if (g_portraitHold == 0 && g_portraitFrame == FACE_BLINK_FRAME) {
            // The blink is over: the face rests before anything else starts.
            g_portraitHold = AFTER_BLINK_HOLD;
            g_portraitFrame = 0;
        }
    } else if (typing) {
        shown = chooseTalkingFrame();
    } else if (random01() < BLINK_CHANCE) {
        g_portraitFrame = FACE_BLINK_FRAME;
        g_portraitHold = BLINK_HOLD;
        shown = FACE_BLINK_FRAME;
    }
    // With no hold, no typing and no blink, frame 0, the face at rest, is shown.
    showFrame(g_industrialistFaceImage, shown, FACE_WIDTH, FACE_HEIGHT, g_faceRect);
}

void InfoPanel::drawFuturistPortrait()
{
    drawPortraitBackground(g_futuristImage);
    int shown = 0;
    // Same hold and talk logic as the Industrialist but with no blink, so a silent Futurist shows
    // the rest jaw.
    if (g_portraitHold > 0) {
        shown = g_portraitFrame;
        --g_portraitHold;
    } else if (AlienDialogView::isTextTyping()) {
        shown = chooseTalkingFrame();
    }
    showFrame(g_futuristJawImage, shown, JAW_WIDTH, JAW_HEIGHT, g_jawRect);
}

bool InfoPanel::isDirty() { return g_infoPanelDirty; }
int InfoPanel::portraitFrame() { return g_portraitFrame; }
int InfoPanel::portraitHold() { return g_portraitHold; }

void InfoPanel::resetState()
{
    // These are the same values the constructor sets, without touching the surfaces or the
    // bitmaps.
    g_infoPanelDirty = true;
    g_portraitDrawn = false;
    g_portraitFrame = 0;
    g_portraitHold = 0;
}
