// Pictures decoded away from the main thread. The constructor reads every file on
// the calling thread (so the names are taken relative to the working directory of
// that moment, and a missing file is reported at once) and starts one worker thread,
// which decodes the pictures in the order given and converts each to the 5-6-5
// layout of the views. The owner takes each picture when it first needs it; take
// waits only when the worker has not finished that picture yet.
//
// Ownership: until a picture is taken the batch owns it; take hands it over to the
// caller for good, and the worker never touches it again. The destructor stops the
// worker after the picture in hand, waits for it and frees whatever was not taken.
//
// The worker shares nothing with the main thread but the hand-over state, which a
// mutex guards. The image library's only state of its own, the formats it has
// started, is started on the calling thread before the worker runs, so that decoding
// on both threads at once never changes it.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "SDL.h"
#include "SDL_thread.h"

class ImageBatch {
public:
    explicit ImageBatch(const std::vector<std::string>& paths);
    ~ImageBatch();
    ImageBatch(const ImageBatch&) = delete;
    ImageBatch& operator=(const ImageBatch&) = delete;

    size_t size() const { return m_items.size(); }
    // The picture at index, in the 5-6-5 layout, waiting for the worker if need be;
    // null when its file could not be read or decoded, for an index out of range,
    // and for a picture already taken.
    SDL_Surface* take(size_t index);
    // True once the worker is done with the picture at index (without waiting).
    bool isReady(size_t index);
    // Waits until the worker has finished every picture.
    void waitForAll();

private:
    struct Item {
        std::string path;
        std::vector<unsigned char> bytes;  // the file, until the worker has decoded it
        bool ready = false;
        bool taken = false;
        SDL_Surface* picture = nullptr;
    };

    static int runWorker(void* batch);
    void decodeAll();

    std::vector<Item> m_items;
    std::mutex m_mutex;
    std::condition_variable m_readyChanged;
    bool m_stopping = false;
    SDL_Thread* m_worker = nullptr;
};
