/*
 * Composes and shows the cargo hold strip. Two shared bitmaps, an icon sheet and a background, are
 * loaded by the constructor and freed by the destructor. draw rebuilds the panel's own surface
 * only when the cargo-changed flag says to, using the local player's hold and capacity, and blits
 * the stored picture to the screen every frame.
 */
#include "client/panels/cargo_hold_panel.h"

#include "SDL_gfxPrimitives.h"
#include "client/screen.h"
#include "client/views/transform.h"
#include "world/cargo.h"
#include "world/player.h"

const char* const CARGO_ICONS_PATH = "Sheets/CargoIcons.bmp";
const char* const CARGO_HOLD_PATH = "Sheets/CargoHold.bmp";

namespace {

SDL_Surface* g_cargoIcons = nullptr;
SDL_Surface* g_cargoHoldImage = nullptr;

SDL_Surface* loadBitmap(const char* path)
{
    SDL_RWops* file = SDL_RWFromFile(path, "rb");
    // The 1 passed to SDL_LoadBMP_RW closes the file whether or not the load succeeds.
    return file ? SDL_LoadBMP_RW(file, 1) : nullptr;
}

void freeSurface(SDL_Surface*& surface)
{
    if (surface)
        SDL_FreeSurface(surface);
    surface = nullptr;
}

}  // namespace

int cargoIconSourceX(const Artifact& artifact)
{
    // For example, race 2 and rarity 1 start at 3 x 30 x 2 + 30 x 1 = 210.
    return 3 * CARGO_ICON_SIZE * static_cast<int>(artifact.race()) + CARGO_ICON_SIZE * artifact.rarity();
}

CargoHoldPanel::CargoHoldPanel()
    : m_surface(createSurface16(CARGO_PANEL_WIDTH, CARGO_PANEL_HEIGHT, SDL_HWSURFACE))
{
    m_destination.x = CARGO_PANEL_X;
    m_destination.y = CARGO_PANEL_Y;
    m_destination.w = CARGO_PANEL_WIDTH;
    m_destination.h = CARGO_PANEL_HEIGHT;
    g_cargoIcons = loadBitmap(CARGO_ICONS_PATH);
    g_cargoHoldImage = loadBitmap(CARGO_HOLD_PATH);
}

CargoHoldPanel::~CargoHoldPanel()
{
    freeSurface(m_surface);
    freeSurface(g_cargoIcons);
    freeSurface(g_cargoHoldImage);
}

void CargoHoldPanel::draw()
{
    if (takeCargoChanged()) {
        const Player* player = localPlayer();
        // Without a local player the capacity is 0, so no empty-slot squares are drawn.
        compose(getCargo(), player ? player->cargoCapacity() : 0);
    }
    SDL_Surface* screen = Screen::surface();
    if (screen && m_surface) {
        // SDL_BlitSurface writes the clipped rectangle back into its destination, so a copy is
        // passed and the member stays unchanged.
        SDL_Rect where = m_destination;
        SDL_BlitSurface(m_surface, nullptr, screen, &where);
    }
}

void CargoHoldPanel::compose(const std::vector<Artifact>& cargo, int capacity)
{
    SDL_Surface* s = m_surface;
    if (!s)
        return;
    if (g_cargoHoldImage) {
        SDL_Rect origin = {0, 0, 0, 0};
        SDL_BlitSurface(g_cargoHoldImage, nullptr, s, &origin);
    } else {
        // Without its background the panel starts black, so no old icon stays behind.
        SDL_FillRect(s, nullptr, 0);
    }
    // Artifacts beyond the tenth are not shown. Slot 3, for example, has its icon at x 97 and its
    // empty square from 105 to 119.
    for (int i = 0; i < CARGO_PANEL_SLOTS; ++i) {
        if (i < static_cast<int>(cargo.size())) {
            // Without the icon sheet, an occupied slot shows only the background; it is not drawn
            // as empty.
            if (!g_cargoIcons)
                continue;
            SDL_Rect source;
            source.x = static_cast<Sint16>(cargoIconSourceX(cargo[i]));
            source.y = 0;
            source.w = CARGO_ICON_SIZE;
            source.h = CARGO_ICON_SIZE;
            SDL_Rect where;
            where.x = static_cast<Sint16>(1 + CARGO_SLOT_WIDTH * i);
            where.y = 2;
            where.w = CARGO_ICON_SIZE;
            where.h = CARGO_ICON_SIZE;
            SDL_BlitSurface(g_cargoIcons, &source, s, &where);
        } else if (i < capacity) {
            const int left = CARGO_SLOT_WIDTH * i;
            boxColor(s, static_cast<Sint16>(left + 9), 9, static_cast<Sint16>(left + 23), 23, CARGO_EMPTY_SLOT_COLOUR);
        }
    }
    // The bottom edge lies below the 34 rows and is clipped away; the status bar's
    // border closes the panel there.
    rectangleColor(s, 0, 0, CARGO_PANEL_WIDTH - 1, 49, CARGO_OUTLINE_COLOUR);
}
