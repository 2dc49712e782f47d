// host_probe: runs the window host on a test picture and logs what the
// program side receives, so that a script can drive it from outside (with
// xdotool under a virtual display) and check the log; and the checks that go
// with it: a snapshot's pixels, the window's pixels, the tones written by
// SDL's disk audio driver, and closing the window as a window manager does.
//
//   host_probe run LOG [SNAPSHOT_DIR [SCALE]]
//   host_probe check-snapshot PNG VARIANT
//   host_probe check-window WINDOW_ID VARIANT
//   host_probe close WINDOW_ID
//   host_probe audio RAW_FILE
//   host_probe bench [benchmark options]
//
// In `run`, keys: q ends, t sounds the two refusal tones, b the bell,
// w logs the pointer, wheel steps are logged, h and s hide and show the pointer, i changes the
// picture to variant 1 (rows 120..239 shifted by five colours), n waits a second reading only
// the pointer and then logs whether a wheel step made meanwhile reached it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/sdl_host.h"
#include "surface/input.h"
#include "surface/palette.h"
#include "surface/png_writer.h"
#include "surface/surface.h"
#include "surface/window_frame.h"

#ifdef VH_PROBE_BENCH
int RunPresentBenchmarks(int argc, char** argv);
#endif

namespace {

using namespace vh;

// The test picture: blocks of 40 x 60 pixels in all sixteen colours, so
// that every colour and both axes show; variant 1 shifts rows 120..239.
int patternColour(int x, int y, int variant) {
    int c = x / 40 + y / 60;
    if (variant == 1 && y >= 120 && y < 240) c += 5;
    return c % 16;
}

void drawPattern(Surface& screen, int variant) {
    for (int by = 0; by < 480; by += 60) {
        for (int bx = 0; bx < 640; bx += 40) {
            if (variant == 1 && (by < 120 || by >= 240)) continue;
            screen.FillBox(bx, by, bx + 39, by + 59, patternColour(bx, by, variant));
        }
    }
}

struct ProbeQuit {};

int runProbe(const std::string& logPath, const std::string& snapshotDir, int scale) {
    std::ofstream log(logPath);
    auto say = [&](const std::string& line) { log << line << std::endl; };
    SdlHostOptions options;
    options.snapshotDir = snapshotDir;
    options.scale = scale;
    std::string error;
    auto host = CreateSdlHost(error, options);
    if (!host) {
        std::cerr << "host_probe: " << error << "\n";
        say("no-host " + error);
        return 2;
    }
    Surface screen;
    screen.EnterGraphicsScreen();
    drawPattern(screen, 0);
    Input input(*host, screen);
    input.SetQuitHandler([] { throw ProbeQuit{}; });
    input.MouseReset();
    input.MouseCursor(true);
    host->Present(screen);
    say("ready");
    int lastLeft = 0, lastRight = 0;
    try {
        for (;;) {
            if (auto key = input.ReadKeystroke()) {
                say("key " + std::to_string(key->ascii) + " " + std::to_string(key->scan));
                switch (key->ascii) {
                    case 'q': say("bye"); return 0;
                    case 't': input.RefusalTones(); say("tones"); break;
                    case 'b': input.Beep(); say("bell"); break;
                    case 'h': input.MouseCursor(false); say("hidden"); break;
                    case 's': input.MouseCursor(true); say("shown"); break;
                    case 'i': drawPattern(screen, 1); say("variant 1"); break;
                    case 'n': {
                        // A wait that never asks for the wheel: its steps are dropped.
                        say("unasked wait");
                        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
                        while (std::chrono::steady_clock::now() < until) input.MouseStatus();
                        say(input.TakeWheel() ? "unasked wheel kept" : "unasked wheel dropped");
                        break;
                    }
                    case 'w': {
                        const PointerState p = input.MouseStatus();
                        say("pointer " + std::to_string(p.x) + " " + std::to_string(p.y));
                        break;
                    }
                    default: break;
                }
            }
            // The probe prints a button down as -1, up as 0.
            const PointerState p = input.MouseStatus();
            const int left = p.left ? -1 : 0, right = p.right ? -1 : 0;
            if (left != lastLeft || right != lastRight) {
                say("mouse " + std::to_string(p.x) + " " + std::to_string(p.y) + " " + std::to_string(left) + " " +
                    std::to_string(right));
                lastLeft = left;
                lastRight = right;
            }
            if (const auto step = input.TakeWheel()) {
                constexpr const char* kSteps[] = {"up", "down", "left", "right"};
                say(std::string("wheel ") + kSteps[static_cast<int>(*step)]);
            }
            if (input.AltPressed()) say("alt");
        }
    } catch (const ProbeQuit&) {
        say("quit");
        return 0;
    }
}

int checkSnapshot(const std::string& path, int variant) {
    const auto image = ReadPng(path);
    if (!image) {
        std::cerr << "cannot read " << path << "\n";
        return 1;
    }
    if (image->width != 640 || image->height != 480) {
        std::cerr << "size " << image->width << "x" << image->height << "\n";
        return 1;
    }
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const int want = patternColour(x, y, variant);
            if (image->IndexAt(x, y) != want) {
                std::fprintf(stderr, "pixel (%d,%d) is #%02X%02X%02X, not colour %d\n", x, y, image->R(x, y),
                             image->G(x, y), image->B(x, y), want);
                return 1;
            }
        }
    }
    std::cout << "snapshot matches variant " << variant << "\n";
    return 0;
}

// The bit position and width of a visual's colour mask.
struct Channel {
    int shift = 0, bits = 0;
    explicit Channel(unsigned long mask) {
        while (mask && !(mask & 1)) mask >>= 1, ++shift;
        while (mask & 1) mask >>= 1, ++bits;
    }
    int Value(unsigned long pixel) const {
        const unsigned long v = (pixel >> shift) & ((1ul << bits) - 1);
        return bits >= 8 ? static_cast<int>(v >> (bits - 8)) : static_cast<int>(v << (8 - bits));
    }
};

int checkWindow(unsigned long window, int variant) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 1;
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    XImage* image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!image) {
        std::cerr << "cannot read the window\n";
        return 1;
    }
    const Channel red(image->red_mask), green(image->green_mask), blue(image->blue_mask);
    const Viewport v = FitScreen(attributes.width, attributes.height);
    int failures = 0;
    auto expect = [&](int wx, int wy, Rgb want) {
        const unsigned long p = XGetPixel(image, wx, wy);
        const Rgb got{static_cast<std::uint8_t>(red.Value(p)), static_cast<std::uint8_t>(green.Value(p)),
                      static_cast<std::uint8_t>(blue.Value(p))};
        if (got != want && failures++ < 5) {
            std::fprintf(stderr, "window pixel (%d,%d) is #%02X%02X%02X, not #%02X%02X%02X\n", wx, wy, got.r, got.g,
                         got.b, want.r, want.g, want.b);
        }
    };
    // Shrunk, a window pixel blends the screen pixels near the point it
    // shows: each of its channels lies between theirs.
    auto expectBlend = [&](int wx, int wy) {
        const int cx = static_cast<int>((wx - v.x + 0.5) * 640 / v.width);
        const int cy = static_cast<int>((wy - v.y + 0.5) * 480 / v.height);
        Rgb low{255, 255, 255}, high{0, 0, 0};
        for (int sy = std::max(cy - 2, 0); sy <= std::min(cy + 2, 479); ++sy) {
            for (int sx = std::max(cx - 2, 0); sx <= std::min(cx + 2, 639); ++sx) {
                const Rgb c = kVgaPalette[patternColour(sx, sy, variant)];
                low = {std::min(low.r, c.r), std::min(low.g, c.g), std::min(low.b, c.b)};
                high = {std::max(high.r, c.r), std::max(high.g, c.g), std::max(high.b, c.b)};
            }
        }
        const unsigned long p = XGetPixel(image, wx, wy);
        const int r = red.Value(p), g = green.Value(p), b = blue.Value(p);
        const auto within = [](int c, int lo, int hi) { return c >= lo - 2 && c <= hi + 2; };
        if (!(within(r, low.r, high.r) && within(g, low.g, high.g) && within(b, low.b, high.b)) && failures++ < 5) {
            std::fprintf(stderr, "window pixel (%d,%d) is #%02X%02X%02X, not a blend near screen pixel (%d,%d)\n", wx,
                         wy, r, g, b, cx, cy);
        }
    };
    for (int wy = 0; wy < attributes.height; ++wy) {
        for (int wx = 0; wx < attributes.width; ++wx) {
            const bool inside = wx >= v.x && wy >= v.y && wx < v.x + v.width && wy < v.y + v.height;
            if (inside && v.Shrunk()) {
                expectBlend(wx, wy);
                continue;
            }
            const int sx = (wx - v.x) / v.scale, sy = (wy - v.y) / v.scale;
            expect(wx, wy, inside ? kVgaPalette[patternColour(sx, sy, variant)] : kVgaPalette[0]);
        }
    }
    XDestroyImage(image);
    XCloseDisplay(display);
    if (failures) return 1;
    std::cout << "window " << attributes.width << "x" << attributes.height << " shows variant " << variant;
    if (v.Shrunk()) {
        std::cout << " shrunk to " << v.width << "x" << v.height;
    } else {
        std::cout << " at scale " << v.scale;
    }
    std::cout << " from (" << v.x << "," << v.y << ")\n";
    return 0;
}

// What a window manager sends when the user clicks the close button.
int closeWindow(unsigned long window) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 1;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &e);
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}

// Splits signed 16-bit mono samples at 44100 Hz into tones: runs of half
// periods (stretches of one sign) that follow each other without silence and
// keep about the same length; a change of pitch starts a new tone. Prints
// "tone HZ MS" for each run of at least four half periods.
int analyseAudio(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::int16_t> samples;
    std::int16_t s = 0;
    while (in.read(reinterpret_cast<char*>(&s), sizeof s)) samples.push_back(s);
    constexpr double kRate = 44100;
    struct Half {
        std::size_t start, length;
    };
    std::vector<Half> halves;
    for (std::size_t i = 0; i < samples.size();) {
        if (samples[i] == 0) {
            ++i;
            continue;
        }
        const bool high = samples[i] > 0;
        std::size_t j = i;
        while (j < samples.size() && samples[j] != 0 && (samples[j] > 0) == high) ++j;
        halves.push_back({i, j - i});
        i = j;
    }
    auto report = [&](std::size_t from, std::size_t to) {  // halves [from, to)
        if (to - from < 4) return;
        const std::size_t first = halves[from].start;
        const std::size_t last = halves[to - 1].start + halves[to - 1].length;
        const double seconds = static_cast<double>(last - first) / kRate;
        std::printf("tone %.0f %.0f\n", static_cast<double>(to - from) / 2.0 / seconds, seconds * 1000.0);
    };
    std::size_t from = 0;
    double sum = 0;
    std::size_t counted = 0;
    for (std::size_t k = 0; k < halves.size(); ++k) {
        const bool joined = k > from && halves[k].start == halves[k - 1].start + halves[k - 1].length;
        const double mean = counted ? sum / static_cast<double>(counted) : 0;
        const bool samePitch = counted == 0 || std::abs(static_cast<double>(halves[k].length) - mean) < 3.0;
        if (k > from && (!joined || !samePitch)) {
            report(from, k);
            from = k;
            sum = 0;
            counted = 0;
            continue;
        }
        // The first half of a tone may be cut short; it does not set the pitch.
        if (k > from) {
            sum += static_cast<double>(halves[k].length);
            ++counted;
        }
    }
    if (!halves.empty()) report(from, halves.size());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string_view mode = argc > 1 ? argv[1] : "";
    if (mode == "run" && argc >= 3) {
        return runProbe(argv[2], argc >= 4 ? argv[3] : ".", argc >= 5 ? std::atoi(argv[4]) : 0);
    }
    if (mode == "check-snapshot" && argc == 4) return checkSnapshot(argv[2], std::atoi(argv[3]));
    if (mode == "check-window" && argc == 4) return checkWindow(std::strtoul(argv[2], nullptr, 0), std::atoi(argv[3]));
    if (mode == "close" && argc == 3) return closeWindow(std::strtoul(argv[2], nullptr, 0));
    if (mode == "audio" && argc == 3) return analyseAudio(argv[2]);
#ifdef VH_PROBE_BENCH
    if (mode == "bench") return RunPresentBenchmarks(argc - 1, argv + 1);
#endif
    std::cerr << "usage: host_probe run LOG [SNAPSHOT_DIR [SCALE]] | check-snapshot PNG VARIANT |"
                 " check-window WINDOW_ID VARIANT | close WINDOW_ID | audio RAW_FILE | bench\n";
    return 2;
}
