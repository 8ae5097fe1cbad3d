/*
 * Implements the batch. The constructor reads each file into memory on the caller's thread and
 * marks any unreadable one ready with no picture. It then starts a worker that decodes the rest,
 * one item at a time. Each item goes from bytes, to ready (holding a picture or null), to taken.
 * The condition variable wakes take and waitForAll whenever an item becomes ready.
 */
#include "client/views/image_batch.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "SDL_image.h"
#include "client/views/transform.h"
#include "world/util/log.h"

namespace {

// The whole file; false when it cannot be opened or read.
bool readWholeFile(const std::string& path, std::vector<unsigned char>& bytes, std::string& why)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        why = std::strerror(errno);
        return false;
    }
    bytes.clear();
    unsigned char chunk[65536];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        why = "read error";
        return false;
    }
    return true;
}

// Decodes a picture held in memory and converts it to 5-6-5; null when it cannot be.
SDL_Surface* decode(const std::string& path, const std::vector<unsigned char>& bytes)
{
    // The memory source reads the vector in place, so the bytes must outlive decoding. The 1
    // passed to IMG_Load_RW has the library close the source whether loading succeeds or not.
    SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* loaded = source ? IMG_Load_RW(source, 1) : nullptr;
    if (!loaded) {
        logLine("Unable to load " + path + ": " + IMG_GetError());
        return nullptr;
    }
    SDL_Surface* converted = convertTo565(loaded);
    SDL_FreeSurface(loaded);
    if (!converted)
        logLine("Unable to convert " + path + ": " + SDL_GetError());
    return converted;
}

}  // namespace

ImageBatch::ImageBatch(const std::vector<std::string>& paths)
{
    m_items.resize(paths.size());
    for (size_t i = 0; i < paths.size(); ++i) {
        Item& item = m_items[i];
        item.path = paths[i];
        std::string why;
        if (!readWholeFile(item.path, item.bytes, why)) {
            logLine("Unable to load " + item.path + ": " + why);
            // An unreadable file counts as finished at once with a null picture, so the worker
            // skips it and take never waits on it.
            item.ready = true;
        }
    }
    IMG_Init(IMG_INIT_JPG | IMG_INIT_PNG);
    // An SDL thread has an error buffer of its own, so the decoder's messages never
    // mix with the main thread's.
    m_worker = SDL_CreateThread(runWorker, this);
    // Without a worker the pictures are decoded here, before the constructor returns, so every
    // later take finds its item ready.
    if (!m_worker)
        decodeAll();
}

ImageBatch::~ImageBatch()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The worker checks this flag before each item, so a decode already under way is finished
        // before the thread ends.
        m_stopping = true;
    }
    if (m_worker)
        SDL_WaitThread(m_worker, nullptr);
    for (Item& item : m_items) {
        if (item.picture)
            SDL_FreeSurface(item.picture);
        item.picture = nullptr;
    }
}

int ImageBatch::runWorker(void* batch)
{
    static_cast<ImageBatch*>(batch)->decodeAll();
    return 0;
}

void ImageBatch::decodeAll()
{
    for (Item& item : m_items) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stopping)
                return;
            if (item.ready)
                continue;
        }
        // The file's bytes belong to the worker until the picture is marked ready.
        SDL_Surface* picture = decode(item.path, item.bytes);
        // Swapping with an empty vector releases the file's memory, which clear alone would keep
        // reserved.
        std::vector<unsigned char>().swap(item.bytes);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            item.picture = picture;
            item.ready = true;
        }
        m_readyChanged.notify_all();
    }
}

SDL_Surface* ImageBatch::take(size_t index)
{
    if (index >= m_items.size())
        return nullptr;
    std::unique_lock<std::mutex> lock(m_mutex);
    Item& item = m_items[index];
    m_readyChanged.wait(lock, [&item] { return item.ready; });
    // Only the first take of an item gets its picture. The item stays ready, so later calls return
    // null without waiting.
    if (item.taken)
        return nullptr;
    item.taken = true;
    SDL_Surface* picture = item.picture;
    item.picture = nullptr;
    return picture;
}

bool ImageBatch::isReady(size_t index)
{
    if (index >= m_items.size())
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_items[index].ready;
}

void ImageBatch::waitForAll()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_readyChanged.wait(lock, [this] {
        for (const Item& item : m_items) {
            if (!item.ready)
                return false;
        }
        return true;
    });
}
