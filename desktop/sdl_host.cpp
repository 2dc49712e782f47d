#include "desktop/sdl_host.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <unistd.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <iostream>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "desktop/sdl_sound.h"
#include "desktop/sdl_window_settings.h"
#include "surface/palette.h"
#include "surface/png_writer.h"
#include "surface/square_wave.h"
#include "surface/surface.h"
#include "surface/window_frame.h"

namespace vh {

namespace {

constexpr char kWindowTitle[] = "Varnholt Map Utility";
// The longest pause of a pump while the program waits for input. An event
// ends the pause at once, so this costs no answer time; the limit lets the
// speaker close and a held-back button change go through.
constexpr int kIdleWaitMs = 50;
// A pump waits only when the program has been waiting for a while: at least
// this many pumps in a row that Input says are made waiting (the last look
// found nothing, and the screen shows nothing new), over at least this long
// since anything happened. Mid-work the program looks for what is still
// pending (the buttons after a key, say) a few microseconds after the event;
// a waiting program spins through its polls for as long as nothing comes.
constexpr int kWaitingPumpsBeforePause = 2;
constexpr std::uint64_t kLookNs = 200'000;
// Room left on the desktop for the window's title bar when choosing the
// first window size.
constexpr int kTitleBarAllowance = 32;
// How long Input holds back a change of the buttons: a program notices a
// press in its wait and then follows the held button in a loop of its own,
// which must see it down at least once, as it would during any real click (a
// tap on a touchpad is a press and a release in the same instant); and for
// at most this long, for a program that does not read the pointer.
constexpr ButtonHold kButtonHold{2, 100};
// The console bell as a tone.
constexpr int kBellHz = 750;
constexpr double kBellSeconds = 0.125;

// The DOS form of a key that types no text: Enter, Escape, Backspace, Tab,
// function and cursor keys, and the keypad's cursor keys while Num Lock is
// off. Printable characters come as text input, in the user's layout.
std::optional<Keystroke> dosKeystroke(SDL_Keycode key, Uint16 modifiers) {
    switch (key) {
        case SDLK_RETURN:
        case SDLK_RETURN2:
        case SDLK_KP_ENTER: return keys::kEnter;
        case SDLK_ESCAPE: return keys::kEscape;
        case SDLK_BACKSPACE: return keys::kBackspace;
        case SDLK_TAB: return Keystroke{9, 0};
        case SDLK_F1: return keys::F(1);
        case SDLK_F2: return keys::F(2);
        case SDLK_F3: return keys::F(3);
        case SDLK_F4: return keys::F(4);
        case SDLK_F5: return keys::F(5);
        case SDLK_F6: return keys::F(6);
        case SDLK_F7: return keys::F(7);
        case SDLK_F8: return keys::F(8);
        case SDLK_F9: return keys::F(9);
        case SDLK_F10: return keys::F(10);
        case SDLK_F11: return keys::kF11;
        case SDLK_F12: return keys::kF12;
        case SDLK_UP: return keys::kUp;
        case SDLK_DOWN: return keys::kDown;
        case SDLK_LEFT: return keys::kLeft;
        case SDLK_RIGHT: return keys::kRight;
        case SDLK_HOME: return keys::kHome;
        case SDLK_END: return keys::kEnd;
        case SDLK_PAGEUP: return keys::kPageUp;
        case SDLK_PAGEDOWN: return keys::kPageDown;
        case SDLK_INSERT: return keys::kInsert;
        case SDLK_DELETE: return keys::kDelete;
        default: break;
    }
    if ((modifiers & KMOD_NUM) != 0) return std::nullopt;  // the keypad types digits
    switch (key) {
        case SDLK_KP_8: return keys::kUp;
        case SDLK_KP_2: return keys::kDown;
        case SDLK_KP_4: return keys::kLeft;
        case SDLK_KP_6: return keys::kRight;
        case SDLK_KP_7: return keys::kHome;
        case SDLK_KP_1: return keys::kEnd;
        case SDLK_KP_9: return keys::kPageUp;
        case SDLK_KP_3: return keys::kPageDown;
        case SDLK_KP_0: return keys::kInsert;
        case SDLK_KP_PERIOD: return keys::kDelete;
        default: return std::nullopt;
    }
}

// Nanoseconds of a clock, for the timing trace.
std::int64_t clockNs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// With VH_HOST_TRACE set to a file name the host writes when its first frame
// was shown (the wall clock, for a start-up time measured from outside) and,
// for each key, the time from its event to the next frame shown, for
// tools/window_speed.sh.
class TimingTrace {
public:
    TimingTrace() {
        if (const char* path = std::getenv("VH_HOST_TRACE"); path != nullptr && *path != '\0') {
            file_ = std::fopen(path, "w");
        }
    }
    ~TimingTrace() {
        if (file_) std::fclose(file_);
    }
    TimingTrace(const TimingTrace&) = delete;
    TimingTrace& operator=(const TimingTrace&) = delete;

    void Key(SDL_Keycode key) {
        if (!file_ || keyAt_ != 0) return;
        keyAt_ = clockNs(CLOCK_MONOTONIC);
        keyName_ = SDL_GetKeyName(key);
    }
    void Frame() {
        if (!file_) return;
        if (first_) {
            std::fprintf(file_, "first-frame %lld\n", static_cast<long long>(clockNs(CLOCK_REALTIME)));
            first_ = false;
        }
        if (keyAt_ != 0) {
            std::fprintf(file_, "key-to-frame %s %lld\n", keyName_.c_str(),
                         static_cast<long long>(clockNs(CLOCK_MONOTONIC) - keyAt_));
            keyAt_ = 0;
        }
        std::fflush(file_);
    }

private:
    std::FILE* file_ = nullptr;
    bool first_ = true;
    std::int64_t keyAt_ = 0;
    std::string keyName_;
};

#if defined(SDL_VIDEO_DRIVER_X11)
// The X display and window of an SDL window, when it is on X11.
struct X11Window {
    Display* display = nullptr;
    Window window = 0;
};
std::optional<X11Window> x11Window(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return std::nullopt;
    return X11Window{info.info.x11.display, info.info.x11.window};
}

int ignoreXError(Display*, XErrorEvent*) { return 0; }

// Whether a window manager runs that takes a request for the full screen:
// such a manager names a window of its own on the root window, and that
// window names itself (one that ended may leave the root naming a window
// that is gone).
bool windowManagerRuns(Display* display) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    const auto named = [&](Window on) -> Window {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        Window w = 0;
        if (XGetWindowProperty(display, on, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
                Success &&
            data != nullptr && type == XA_WINDOW && format == 32 && count == 1) {
            w = *reinterpret_cast<Window*>(data);
        }
        if (data) XFree(data);
        return w;
    };
    XSync(display, False);
    const auto previous = XSetErrorHandler(ignoreXError);
    const Window manager = named(DefaultRootWindow(display));
    const bool runs = manager != 0 && named(manager) == manager;
    XSync(display, False);
    XSetErrorHandler(previous);
    return runs;
}
#endif

class SdlHost final : public Host {
public:
    SdlHost(SDL_Window* window, SdlHostOptions options, SDL_Rect windowed)
        : window_(window), options_(std::move(options)), windowed_(windowed) {}
    ~SdlHost() override;

    void Present(const Surface& screen) override;
    void Pump(const PollState& poll) override;
    std::optional<HostEvent> NextEvent() override;
    std::uint64_t Milliseconds() override { return SDL_GetTicks64(); }
    ButtonHold HoldAfterButtonChange() const override { return kButtonHold; }
    void SetPointerVisible(bool visible) override;
    void Tone(int frequencyHz, double durationTicks) override;
    void Bell() override;
    void SetCaption(std::string_view detail) override;
    std::optional<std::string> TakeSnapshotFailure() override { return std::exchange(snapshotFailure_, std::nullopt); }
    // Started from a desktop menu, nobody reads standard output.
    void ShowFailureMessage(std::string_view text) override {
        if (isatty(STDOUT_FILENO) == 0) {
            SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, kWindowTitle, std::string(text).c_str(), window_);
        }
    }

private:
    void takeQueuedEvents();
    void handle(const SDL_Event& e);
    void event(const HostEvent& e);
    void mouse(int windowX, int windowY, std::optional<Uint8> button, bool down);
    void pauseWhileWaiting();
    void markActivity();
    void wheel(const SDL_MouseWheelEvent& e);
    void toggleFullScreen();
    void coverByHand(bool full);
    void draw(std::span<const std::uint8_t> pixels, int width, int height);
    void saveSnapshot();

    SDL_Window* window_;
    SdlHostOptions options_;
    SDL_Rect windowed_;  // where the window goes back to from the full screen
    bool shown_ = false;

    // The frame as last shown, for change detection and snapshots.
    std::vector<std::uint8_t> shownPixels_;
    int shownWidth_ = 0, shownHeight_ = 0;
    bool redrawWhole_ = true;   // the window surface is new or resized
    bool reshow_ = false;       // the window was uncovered
    Viewport viewport_;
    SDL_Surface* staging_ = nullptr;  // for window formats other than 16 and 32 bits

    // What NextEvent gives, and the pointer as the events left it.
    std::deque<HostEvent> events_;
    PointerState pointer_;
    // Waiting: pumps made waiting since anything happened.
    int waitingPumps_ = 0;
    std::uint64_t activityAt_ = 0;  // performance counter
    std::uint64_t lastPumpMs_ = ~std::uint64_t{0};
    WheelAxis wheelX_, wheelY_;
    std::string caption_;
    bool pointerVisible_ = true;
    std::optional<std::string> snapshotFailure_;  // for the program to say

    std::unique_ptr<SdlSpeaker> speaker_ = std::make_unique<SdlSpeaker>();
    TimingTrace trace_;
};

SdlHost::~SdlHost() {
    speaker_.reset();  // lets the last tones finish
    if (staging_) SDL_FreeSurface(staging_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // The last user of SDL also lets it release what it set up besides
    // (the desktop bus connection among them).
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

// Asking the display for events costs a few system calls, and a program
// polls often; the display is asked at most once a millisecond.
void SdlHost::Pump(const PollState& poll) {
    const std::uint64_t now = SDL_GetTicks64();
    if (now != lastPumpMs_) {
        lastPumpMs_ = now;
        SDL_PumpEvents();
        speaker_->CloseWhenQuiet();
    }
    takeQueuedEvents();
    if (poll.waiting && events_.empty()) pauseWhileWaiting();
    // A new size, or a window uncovered, shows the frame again.
    if (shown_ && !shownPixels_.empty()) {
        if (redrawWhole_) {
            draw(shownPixels_, shownWidth_, shownHeight_);
        } else if (reshow_) {
            SDL_UpdateWindowSurface(window_);
        }
    }
    reshow_ = false;
}

std::optional<HostEvent> SdlHost::NextEvent() {
    if (events_.empty()) return std::nullopt;
    HostEvent e = events_.front();
    events_.pop_front();
    return e;
}

void SdlHost::takeQueuedEvents() {
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) handle(e);
}

void SdlHost::handle(const SDL_Event& e) {
    markActivity();
    switch (e.type) {
        case SDL_QUIT: event(QuitEvent{}); break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE: event(QuitEvent{}); break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED: redrawWhole_ = true; break;
                case SDL_WINDOWEVENT_EXPOSED: reshow_ = true; break;
                default: break;
            }
            break;
        case SDL_KEYDOWN: {
            const SDL_Keycode key = e.key.keysym.sym;
            if (!e.key.repeat) trace_.Key(key);
            // Print Screen, or Ctrl+P where the window manager takes Print
            // Screen for itself.
            const Uint16 mod = e.key.keysym.mod;
            const bool ctrlP = key == SDLK_p && (mod & KMOD_CTRL) != 0 && (mod & (KMOD_ALT | KMOD_GUI)) == 0;
            if (key == SDLK_PRINTSCREEN || ctrlP) {
                if (!e.key.repeat) saveSnapshot();
                break;
            }
            // Full screen belongs to the window; the program never sees F11.
            if (key == SDLK_F11) {
                if (!e.key.repeat) toggleFullScreen();
                break;
            }
            if (key == SDLK_LALT || key == SDLK_RALT) {
                if (!e.key.repeat) event(AltEvent{});
                break;
            }
            if (auto k = dosKeystroke(key, e.key.keysym.mod)) event(KeyEvent{*k});
            break;
        }
        case SDL_TEXTINPUT:
            // Letters beyond ASCII come too, so that a field refuses them
            // audibly as it does any other key it does not take.
            for (const Keystroke k : TextKeystrokes(e.text.text)) {
                event(KeyEvent{k});
            }
            break;
        case SDL_MOUSEMOTION: mouse(e.motion.x, e.motion.y, std::nullopt, false); break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: mouse(e.button.x, e.button.y, e.button.button, e.type == SDL_MOUSEBUTTONDOWN); break;
        case SDL_MOUSEWHEEL: wheel(e.wheel); break;
        default: break;
    }
}

// Input takes every event at each poll, and drops what its buffers do not
// keep; none is dropped here, so that no button's release is lost.
void SdlHost::event(const HostEvent& e) { events_.push_back(e); }

// The pointer after a mouse event, in screen pixels, with Shift as it is
// held now (Shift+click marks hexes seen).
void SdlHost::mouse(int windowX, int windowY, std::optional<Uint8> button, bool down) {
    const ScreenPoint p = WindowToScreen(viewport_, windowX, windowY, shownWidth_ > 0 ? shownWidth_ : 640,
                                         shownHeight_ > 0 ? shownHeight_ : 480);
    pointer_.x = p.x;
    pointer_.y = p.y;
    pointer_.shift = (SDL_GetModState() & KMOD_SHIFT) != 0;
    if (button == SDL_BUTTON_LEFT) pointer_.left = down;
    if (button == SDL_BUTTON_RIGHT) pointer_.right = down;
    if (button == SDL_BUTTON_MIDDLE) pointer_.middle = down;
    event(PointerEvent{pointer_});
}

void SdlHost::markActivity() {
    waitingPumps_ = 0;
    activityAt_ = SDL_GetPerformanceCounter();
}

// A pump while the program waits waits for the next event, once the program
// has been waiting for a moment. Never before the first frame, and never in
// a poll the program makes mid-work (its looks right after anything
// happened).
void SdlHost::pauseWhileWaiting() {
    if (++waitingPumps_ < kWaitingPumpsBeforePause || !shown_) return;
    const std::uint64_t since = SDL_GetPerformanceCounter() - activityAt_;
    if (since < kLookNs * SDL_GetPerformanceFrequency() / 1'000'000'000) return;
    SDL_Event e;
    // The wait asks the display itself, before and after.
    if (SDL_WaitEventTimeout(&e, kIdleWaitMs)) {
        handle(e);
        takeQueuedEvents();
    }
    lastPumpMs_ = SDL_GetTicks64();
}

// Each notch is one step, and a touchpad's fractions of one add up to
// steps.
void SdlHost::wheel(const SDL_MouseWheelEvent& e) {
    const double flip = e.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
    double dx = e.preciseX * flip;
    double dy = e.preciseY * flip;
    if (dy != 0 && (SDL_GetModState() & KMOD_SHIFT) != 0) {
        dx = -dy;  // Shift turns the wheel sideways: up is left
        dy = 0;
    }
    const auto add = [this](int n, WheelStep positive, WheelStep negative) {
        for (int i = 0; i < std::abs(n); ++i) event(WheelEvent{n > 0 ? positive : negative});
    };
    add(wheelY_.Add(dy), WheelStep::Up, WheelStep::Down);
    add(wheelX_.Add(dx), WheelStep::Right, WheelStep::Left);
}

void SdlHost::toggleFullScreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Rect windowed{};
    SDL_GetWindowPosition(window_, &windowed.x, &windowed.y);
    SDL_GetWindowSize(window_, &windowed.w, &windowed.h);
    if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return;
    if (!full) windowed_ = windowed;
    coverByHand(!full);
    redrawWhole_ = true;
    WindowSettings settings = ReadWindowSettings(options_.settingsDir);
    settings.fullScreen = !full;
    if (!WriteWindowSettings(options_.settingsDir, settings)) {
        std::cerr << WindowSettingsNotSaved(options_.settingsDir) << "\n";
    }
}

// SDL asks the window manager for the full screen; with none that answers
// (an X server of its own, a kiosk), the window is laid over the display,
// and back to where it was, by hand.
void SdlHost::coverByHand(bool full) {
#if defined(SDL_VIDEO_DRIVER_X11)
    const auto x = x11Window(window_);
    if (!x || windowManagerRuns(x->display)) return;
    SDL_Rect to = windowed_;
    if (full && SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &to) != 0) return;
    if (to.w <= 0 || to.h <= 0) return;
    XMoveResizeWindow(x->display, x->window, to.x, to.y, static_cast<unsigned>(to.w), static_cast<unsigned>(to.h));
    if (full) XRaiseWindow(x->display, x->window);
    XFlush(x->display);
#else
    (void)full;
#endif
}

void SdlHost::Present(const Surface& screen) {
    if (!shown_) {
        SDL_ShowWindow(window_);
        if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP) {
            coverByHand(true);
        }
        shown_ = true;
        redrawWhole_ = true;
        int x = 0, y = 0;
        if (SDL_GetMouseFocus() == window_) {
            SDL_GetMouseState(&x, &y);
            mouse(x, y, std::nullopt, false);
        }
    }
    // Only the rows that differ from the frame shown are drawn again.
    draw(screen.Pixels(), screen.Width(), screen.Height());
    markActivity();
}

// Draws a frame, or the frame shown again (`pixels` are then the shown ones).
void SdlHost::draw(std::span<const std::uint8_t> pixels, int width, int height) {
    SDL_Surface* target = SDL_GetWindowSurface(window_);
    if (!target) return;  // a window without a frame buffer shows nothing

    const bool sizeChanged = width != shownWidth_ || height != shownHeight_;
    RowRange rows{0, height - 1};
    if (!redrawWhole_ && !sizeChanged) rows = ChangedRows(shownPixels_, pixels, width);
    shownWidth_ = width;
    shownHeight_ = height;
    if (rows.Empty()) return;

    const bool whole = redrawWhole_ || sizeChanged;
    redrawWhole_ = false;
    viewport_ = FitScreen(target->w, target->h, width, height);
    const int scale = viewport_.scale;
    const int bpp = target->format->BytesPerPixel;
    SDL_Surface* canvas = target;
    Viewport at = viewport_;
    // A window smaller than the screen (on a small display, or where a
    // window manager ignores the minimum size) shows it shrunk: the frame
    // goes through a staging surface at scale 1, which SDL scales down.
    const bool shrunk = viewport_.Shrunk(width, height);
    const bool fits =
        !shrunk && viewport_.x + width * scale <= target->w && viewport_.y + height * scale <= target->h;
    if ((bpp != 4 && bpp != 2) || !fits) {
        // An unusual window format: convert into 32 bits and let SDL blit.
        if (!staging_ || staging_->w != width * scale || staging_->h != height * scale) {
            if (staging_) SDL_FreeSurface(staging_);
            staging_ = SDL_CreateRGBSurfaceWithFormat(0, width * scale, height * scale, 32, SDL_PIXELFORMAT_XRGB8888);
            if (!staging_) return;
            rows = RowRange{0, height - 1};
        }
        canvas = staging_;
        at = Viewport{0, 0, scale};
    }
    if (whole) SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));

    if (SDL_MUSTLOCK(canvas)) SDL_LockSurface(canvas);
    auto* origin = static_cast<std::uint8_t*>(canvas->pixels) + static_cast<std::ptrdiff_t>(at.y) * canvas->pitch +
                   static_cast<std::ptrdiff_t>(at.x) * canvas->format->BytesPerPixel;
    if (canvas->format->BytesPerPixel == 4) {
        PixelLut32 lut;
        for (std::size_t i = 0; i < lut.size(); ++i) {
            lut[i] = SDL_MapRGB(canvas->format, kVgaPalette[i].r, kVgaPalette[i].g, kVgaPalette[i].b);
        }
        ConvertFrame(pixels, width, rows.first, rows.last, lut, scale, origin, canvas->pitch);
    } else {
        PixelLut16 lut;
        for (std::size_t i = 0; i < lut.size(); ++i) {
            lut[i] = static_cast<std::uint16_t>(
                SDL_MapRGB(canvas->format, kVgaPalette[i].r, kVgaPalette[i].g, kVgaPalette[i].b));
        }
        ConvertFrame(pixels, width, rows.first, rows.last, lut, scale, origin, canvas->pitch);
    }
    if (SDL_MUSTLOCK(canvas)) SDL_UnlockSurface(canvas);

    SDL_Rect band{viewport_.x, viewport_.y + rows.first * scale, width * scale, (rows.last - rows.first + 1) * scale};
    if (shrunk) {
        // Each window pixel a blend of the screen pixels it covers, so that
        // lines one pixel thin stay visible; a nearest pixel where SDL cannot.
        band = SDL_Rect{viewport_.x, viewport_.y, viewport_.width, viewport_.height};
        if (staging_->format->format != target->format->format ||
            SDL_SoftStretchLinear(staging_, nullptr, target, &band) != 0) {
            SDL_Rect to = band;
            SDL_BlitScaled(staging_, nullptr, target, &to);
        }
    } else if (canvas == staging_) {
        SDL_Rect from{0, rows.first * scale, band.w, band.h};
        SDL_BlitSurface(staging_, &from, target, &band);
    }
    const SDL_Rect windowRect{0, 0, target->w, target->h};
    SDL_Rect shown{};
    if (whole) {
        SDL_UpdateWindowSurface(window_);
    } else if (SDL_IntersectRect(&band, &windowRect, &shown)) {
        SDL_UpdateWindowSurfaceRects(window_, &shown, 1);
    }
    trace_.Frame();

    if (pixels.data() == shownPixels_.data()) {
        // shown again
    } else if (sizeChanged || shownPixels_.size() != pixels.size()) {
        shownPixels_.assign(pixels.begin(), pixels.end());
    } else {
        const std::size_t from = static_cast<std::size_t>(rows.first) * width;
        const std::size_t to = static_cast<std::size_t>(rows.last + 1) * width;
        std::memcpy(shownPixels_.data() + from, pixels.data() + from, to - from);
    }
}

void SdlHost::saveSnapshot() {
    if (shownPixels_.empty()) return;
    if (!WriteSnapshot(options_.snapshotDir, shownWidth_, shownHeight_, shownPixels_)) {
        const std::filesystem::path next = NextSnapshotPath(options_.snapshotDir);
        std::cerr << "vh_map: cannot save the screen as " << next.string() << "\n";
        snapshotFailure_ = next.filename().string();
    }
}

void SdlHost::SetCaption(std::string_view detail) {
    if (detail == caption_) return;
    caption_ = detail;
    const std::string title = caption_.empty() ? std::string(kWindowTitle) : std::string(kWindowTitle) + " \u2014 " + caption_;
#if defined(SDL_VIDEO_DRIVER_X11)
    // On X11 SDL passes the title through the C library's locale, which
    // garbles what is not ASCII in the "C" locale of this program: the old
    // title property gets an ASCII form, and the window manager's UTF-8
    // one is set here.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11) {
        std::string ascii = title;
        for (std::size_t at; (at = ascii.find("\u2014")) != std::string::npos;) ascii.replace(at, 3, "-");
        SDL_SetWindowTitle(window_, ascii.c_str());
        Display* display = info.info.x11.display;
        XChangeProperty(display, info.info.x11.window, XInternAtom(display, "_NET_WM_NAME", False),
                        XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
        XFlush(display);
        return;
    }
#endif
    SDL_SetWindowTitle(window_, title.c_str());
}

void SdlHost::SetPointerVisible(bool visible) {
    if (visible == pointerVisible_) return;
    pointerVisible_ = visible;
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void SdlHost::Tone(int frequencyHz, double durationTicks) { speaker_->Play(frequencyHz, TicksToSeconds(durationTicks)); }

void SdlHost::Bell() { speaker_->Play(kBellHz, kBellSeconds); }

}  // namespace

std::unique_ptr<Host> CreateSdlHost(std::string& error, const SdlHostOptions& options) {
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && *value != '\0';
    };
    const bool driverChosen = set("SDL_VIDEODRIVER");
    if (!driverChosen && !set("DISPLAY") && !set("WAYLAND_DISPLAY")) {
        error = "cannot open a window: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        return nullptr;
    }
    // The display asked for, by the names the variables give it.
    std::string displayName;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        if (!set(name)) continue;
        if (!displayName.empty()) displayName += " or ";
        displayName += std::getenv(name);
    }
    const std::string cannotOpen =
        displayName.empty() ? std::string("cannot open a display") : "cannot open the display " + displayName;
    // The window's class, which the desktop entry's StartupWMClass names.
    setenv("SDL_VIDEO_X11_WMCLASS", "varnholt-map", 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", "varnholt-map", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = cannotOpen + " (" + SDL_GetError() + ")";
        return nullptr;
    }
    // Without a display SDL falls back to drivers that draw nowhere; a window
    // nobody can see would leave the program waiting for ever.
    if (const char* chosen = SDL_GetCurrentVideoDriver();
        !driverChosen && chosen != nullptr &&
        (std::string_view(chosen) == "offscreen" || std::string_view(chosen) == "dummy")) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        error = cannotOpen + " (no display server answers there)";
        return nullptr;
    }
    // On X11 the window's own frame buffer is the cheapest exact way to the
    // screen; elsewhere SDL chooses.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::string_view(driver) == "x11") SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");

    SDL_Rect windowed{0, 0, kScreenWidth * std::max(options.scale, 1), kScreenHeight * std::max(options.scale, 1)};
    if (options.scale <= 0) {
        SDL_Rect usable{0, 0, kScreenWidth, kScreenHeight};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
        // The largest whole scale that fits the desktop; on a desktop
        // smaller than the screen, the screen shrunk to fit it.
        const Viewport fitted = FitScreen(usable.w, usable.h - kTitleBarAllowance, kScreenWidth, kScreenHeight);
        windowed.w = fitted.width;
        windowed.h = fitted.height;
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN;
    if (ReadWindowSettings(options.settingsDir).fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* window =
        SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, windowed.w, windowed.h, flags);
    if (!window) {
        error = std::string("cannot open a window (") + SDL_GetError() + ")";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_SetWindowMinimumSize(window, std::min(windowed.w, kScreenWidth), std::min(windowed.h, kScreenHeight));
    if (options.iconSize > 0 &&
        options.iconPixels.size() == static_cast<std::size_t>(options.iconSize) * options.iconSize) {
        // SDL only reads the pixels; the surface does not outlive the call.
        if (SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
                const_cast<std::uint32_t*>(options.iconPixels.data()), options.iconSize, options.iconSize, 32,
                options.iconSize * 4, SDL_PIXELFORMAT_ARGB8888)) {
            SDL_SetWindowIcon(window, icon);
            SDL_FreeSurface(icon);
        }
    }
    SDL_StartTextInput();
    // Where a window that opens on the full screen goes back to, as SDL
    // would have placed it.
    if (SDL_Rect display{}; SDL_GetDisplayBounds(0, &display) == 0) {
        windowed.x = display.x + (display.w - windowed.w) / 2;
        windowed.y = display.y + (display.h - windowed.h) / 2;
    }
    return std::make_unique<SdlHost>(window, options, windowed);
}

void ShowFailureBox(const std::string& text) {
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((display == nullptr || *display == '\0') && (wayland == nullptr || *wayland == '\0')) return;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, kWindowTitle, text.c_str(), nullptr);
}

}  // namespace vh
