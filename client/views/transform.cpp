#include "client/views/transform.h"

#include <cmath>
#include <vector>

namespace {

// Reused between calls: the galaxy view scales a few layers a frame on the main
// thread, and fresh index tables each time would only churn the allocator.
std::vector<int> g_columnSources;
std::vector<int> g_rowSources;

bool isFinite(double v) { return std::isfinite(v); }

// First and one-past-last destination index whose pixel centre lies in
// [start, start + length), limited to [clipStart, clipEnd).
void coveredRange(double start, double length, int clipStart, int clipEnd, int& first, int& end)
{
    double lo = std::ceil(start - 0.5);
    double hi = std::ceil(start + length - 0.5);
    if (lo < clipStart)
        lo = clipStart;
    if (hi > clipEnd)
        hi = clipEnd;
    if (hi <= lo) {
        first = end = clipStart;
        return;
    }
    first = static_cast<int>(lo);
    end = static_cast<int>(hi);
}

// For each destination index in [first, end): the source index under its centre,
// or -1 where that falls outside [0, sourceSize).
void fillSources(std::vector<int>& out, int first, int end, double destStart, double destLength,
                 double sourceStart, double sourceLength, int sourceSize)
{
    out.resize(static_cast<size_t>(end - first));
    const double ratio = sourceLength / destLength;
    for (int i = first; i < end; ++i) {
        double s = std::floor(sourceStart + (i + 0.5 - destStart) * ratio);
        out[static_cast<size_t>(i - first)] = (s >= 0.0 && s < sourceSize) ? static_cast<int>(s) : -1;
    }
}

}  // namespace

bool drawScaledRegion16(SDL_Surface* source, const ScaledRegion& r, SDL_Surface* destination,
                        Uint16 outsidePixel)
{
    if (!source || !destination || source->format->BytesPerPixel != 2 ||
        destination->format->BytesPerPixel != 2)
        return false;
    const double values[] = {r.sourceX, r.sourceY, r.sourceWidth, r.sourceHeight,
                             r.destX,   r.destY,   r.destWidth,   r.destHeight};
    for (double v : values) {
        if (!isFinite(v))
            return false;
    }
    if (r.sourceWidth <= 0.0 || r.sourceHeight <= 0.0 || r.destWidth <= 0.0 || r.destHeight <= 0.0)
        return false;

    SDL_Rect clip;
    SDL_GetClipRect(destination, &clip);
    int x0, x1, y0, y1;
    coveredRange(r.destX, r.destWidth, clip.x, clip.x + clip.w, x0, x1);
    coveredRange(r.destY, r.destHeight, clip.y, clip.y + clip.h, y0, y1);
    if (x0 >= x1 || y0 >= y1)
        return false;

    fillSources(g_columnSources, x0, x1, r.destX, r.destWidth, r.sourceX, r.sourceWidth, source->w);
    fillSources(g_rowSources, y0, y1, r.destY, r.destHeight, r.sourceY, r.sourceHeight, source->h);

    const bool lockSource = SDL_MUSTLOCK(source) && source != destination;
    const bool lockDestination = SDL_MUSTLOCK(destination);
    if (lockSource && SDL_LockSurface(source) != 0)
        return false;
    if (lockDestination && SDL_LockSurface(destination) != 0) {
        if (lockSource)
            SDL_UnlockSurface(source);
        return false;
    }

    const Uint8* sourcePixels = static_cast<const Uint8*>(source->pixels);
    Uint8* destPixels = static_cast<Uint8*>(destination->pixels);
    const int width = x1 - x0;
    for (int y = y0; y < y1; ++y) {
        Uint16* out = reinterpret_cast<Uint16*>(destPixels + static_cast<size_t>(y) * destination->pitch) + x0;
        const int sy = g_rowSources[static_cast<size_t>(y - y0)];
        if (sy < 0) {
            for (int i = 0; i < width; ++i)
                out[i] = outsidePixel;
            continue;
        }
        const Uint16* in = reinterpret_cast<const Uint16*>(sourcePixels + static_cast<size_t>(sy) * source->pitch);
        const int* columns = g_columnSources.data();
        for (int i = 0; i < width; ++i) {
            const int sx = columns[i];
            out[i] = sx < 0 ? outsidePixel : in[sx];
        }
    }

    if (lockDestination)
        SDL_UnlockSurface(destination);
    if (lockSource)
        SDL_UnlockSurface(source);
    return true;
}

SDL_Surface* createSurface16(int width, int height, Uint32 flags)
{
    return SDL_CreateRGBSurface(flags, width, height, 16, 0, 0, 0, 0);
}

namespace {

// True for pictures of three or four bytes a pixel with whole-byte colour channels
// (every JPEG the image loader decodes): those are converted by the loop below.
bool hasByteChannels(const SDL_PixelFormat* f)
{
    const int bytes = f->BytesPerPixel;
    if (f->palette || (bytes != 3 && bytes != 4))
        return false;
    const Uint8 shifts[3] = {f->Rshift, f->Gshift, f->Bshift};
    const Uint8 losses[3] = {f->Rloss, f->Gloss, f->Bloss};
    for (int i = 0; i < 3; ++i) {
        if (losses[i] != 0 || shifts[i] % 8 != 0 || shifts[i] / 8 >= bytes)
            return false;
    }
    return true;
}

// The byte of a pixel that holds the channel at that shift.
int channelByte(Uint8 shift, int bytes)
{
#if SDL_BYTEORDER == SDL_BIG_ENDIAN
    return bytes - 1 - shift / 8;
#else
    (void)bytes;
    return shift / 8;
#endif
}

// Truncates each channel to 5, 6 and 5 bits, as the library's blit does, but
// reads the bytes straight away: the largest galaxy picture converts several
// times faster this way.
void convertByteChannels(SDL_Surface* picture, SDL_Surface* copy)
{
    const SDL_PixelFormat* f = picture->format;
    const int bytes = f->BytesPerPixel;
    const int r = channelByte(f->Rshift, bytes);
    const int g = channelByte(f->Gshift, bytes);
    const int b = channelByte(f->Bshift, bytes);
    const Uint8* in = static_cast<const Uint8*>(picture->pixels);
    Uint8* out = static_cast<Uint8*>(copy->pixels);
    for (int y = 0; y < picture->h; ++y) {
        const Uint8* p = in + static_cast<size_t>(y) * picture->pitch;
        Uint16* q = reinterpret_cast<Uint16*>(out + static_cast<size_t>(y) * copy->pitch);
        for (int x = 0; x < picture->w; ++x, p += bytes)
            q[x] = static_cast<Uint16>(((p[r] & 0xf8) << 8) | ((p[g] & 0xfc) << 3) | (p[b] >> 3));
    }
}

}  // namespace

SDL_Surface* convertTo565(SDL_Surface* picture)
{
    if (!picture)
        return nullptr;
    SDL_Surface* copy = createSurface16(picture->w, picture->h, SDL_SWSURFACE);
    if (!copy)
        return nullptr;
    if (hasByteChannels(picture->format) && !(picture->flags & SDL_SRCCOLORKEY) && !SDL_MUSTLOCK(picture) &&
        !SDL_MUSTLOCK(copy)) {
        convertByteChannels(picture, copy);
        return copy;
    }
    // A picture with its own alpha would blend onto the copy; the views want it opaque.
    SDL_SetAlpha(picture, 0, SDL_ALPHA_OPAQUE);
    SDL_BlitSurface(picture, nullptr, copy, nullptr);
    return copy;
}
