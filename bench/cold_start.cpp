// Cold start of the real program on an X server: `quorvex_bench --cold-start
// [path-to-quorvex] [runs]` starts the program (runs times, 3 by default) on the
// display named by DISPLAY and reports, from the exec on, when its window gets the
// caption "Quorvex" and when the window first shows a lit pixel (the title's first
// characters, one frame after the first menu frame). Each run then closes the
// window the way a window manager does and waits for the program to end. Goal: the
// first menu frame drawn within 500 ms. bench/cold_start.sh runs it on a private
// Xvfb.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Used when no count is given; a given count below 1, or one that isn't a number (atoi gives 0),
// becomes 1.
const int DEFAULT_RUNS = 3;
// Bounds both waits of a run: for the first lit pixel, and for the exit afterwards (20000 / 10 =
// 2000 polls of 10 ms).
const int WAIT_LIMIT_MS = 20000;
// Events, caption, pixels and the child are sampled this often, so each time reported is at most
// about one poll late.
const int POLL_MS = 2;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Takes this executable's directory from /proc/self/exe and appends /quorvex, e.g.
// /build/quorvex_bench gives /build/quorvex; if readlink fails, the result is ./quorvex.
std::string quorvexBesideThisProgram()
{
    char path[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    const std::string self = n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string("./quorvex_bench");
    const size_t slash = self.rfind('/');
    return (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) + "/quorvex";
}

// Reading a window that is not viewable yet fails; such errors are expected here.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

// True only when the window's name is exactly Quorvex; an unnamed or unreadable window gives
// false.
bool hasCaption(Display* display, Window window)
{
    char* name = nullptr;
    if (!XFetchName(display, window, &name) || !name)
        return false;
    const bool ours = std::strcmp(name, "Quorvex") == 0;
    XFree(name);
    return ours;
}

// Reads the whole viewable window and stops at the first pixel whose value isn't 0; an unmapped or
// unreadable window counts as dark.
bool showsLitPixel(Display* display, Window window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return false;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image)
        return false;
    bool lit = false;
    for (int y = 0; y < image->height && !lit; ++y)
        for (int x = 0; x < image->width && !lit; ++x)
            lit = XGetPixel(image, x, y) != 0;
    XDestroyImage(image);
    return lit;
}

// The WM_DELETE_WINDOW message a window manager sends on a close request, flushed so it leaves at
// once.
void askToClose(Display* display, Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

// -1 means the milestone was never seen, or the program didn't end by a normal exit.
struct RunResult {
    double captionMs = -1.0;
    double litMs = -1.0;
    int status = -1;
};

RunResult runOnce(Display* display, const std::string& binary)
{
    RunResult result;
    const Window root = DefaultRootWindow(display);
    // Selected before the fork so that the program's top-level window can't be created unseen;
    // XSync with True discards events left over from the previous run.
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, True);

    // Without this flush, text still buffered would be inherited by the child and written again
    // when it closes its stdout.
    std::fflush(stdout);
    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        std::freopen("/dev/null", "w", stdout);
        execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
        // A failed exec ends the child with 127 and without running the parent's exit handlers.
        _exit(127);
    }
    Window window = 0;
    std::vector<Window> candidates;
    while (msSince(start) < WAIT_LIMIT_MS && result.litMs < 0) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            // Only direct children of the root become candidates; their property events are just
            // drained, and each caption is read again on every poll.
            if (event.type == CreateNotify && event.xcreatewindow.parent == root) {
                candidates.push_back(event.xcreatewindow.window);
                XSelectInput(display, event.xcreatewindow.window, PropertyChangeMask);
            }
        }
        // The first candidate found with the caption stays the window; captionMs is the time of
        // that poll.
        if (!window) {
            for (Window w : candidates) {
                if (hasCaption(display, w)) {
                    window = w;
                    result.captionMs = msSince(start);
                    break;
                }
            }
        }
        if (window && showsLitPixel(display, window))
            result.litMs = msSince(start);
        int status = 0;
        // A child that exits before the first lit pixel ends the run here, with no close request.
        if (waitpid(child, &status, WNOHANG) == child) {
            result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return result;
        }
        usleep(POLL_MS * 1000);
    }
    // With no window found, the loop below just waits out the limit before the kill.
    if (window)
        askToClose(display, window);
    // About 20 s for the child to end after the close request; a killed child leaves status at -1.
    for (int i = 0; i < WAIT_LIMIT_MS / 10; ++i) {
        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return result;
        }
        usleep(10000);
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return result;
}

}  // namespace

int runColdStartScenario(int argc, char** argv)
{
    const std::string binary = argc > 1 ? argv[1] : quorvexBesideThisProgram();
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : DEFAULT_RUNS;
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "--cold-start needs an X display (DISPLAY); bench/cold_start.sh starts one\n");
        return 1;
    }
    // Without this handler, Xlib's default one would end the process on the first failed read.
    XSetErrorHandler(ignoreXError);
    std::printf("Cold start of %s (%d runs), from the exec on:\n", binary.c_str(), runs);
    std::vector<double> captions;
    int failures = 0;
    for (int run = 1; run <= runs; ++run) {
        const RunResult r = runOnce(display, binary);
        std::printf("  run %d: caption at %.0f ms, first lit pixel at %.0f ms, exit status %d\n", run, r.captionMs,
                    r.litMs, r.status);
        std::fflush(stdout);
        // A run without a caption, or with a nonzero or abnormal exit, counts as a failure and
        // stays out of the statistics.
        if (r.captionMs < 0 || r.status != 0)
            ++failures;
        else
            captions.push_back(r.captionMs);
    }
    if (!captions.empty()) {
        std::sort(captions.begin(), captions.end());
        // The median is the upper middle: four sorted captions give index 2, the third.
        std::printf("Caption: median %.0f ms, worst %.0f ms (goal: first menu frame within 500 ms).\n",
                    captions[captions.size() / 2], captions.back());
    }
    XCloseDisplay(display);
    return failures == 0 ? 0 : 1;
}
