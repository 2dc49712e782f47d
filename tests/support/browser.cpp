#include "support/browser.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace vh::testing {

namespace fs = std::filesystem;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

namespace {

std::optional<fs::path> findChromium() {
    // A path from VH_CHROMIUM is taken without a look at the file; a wrong one shows up as a
    // failed spawn in Start.
    if (const char* given = std::getenv("VH_CHROMIUM"); given != nullptr && *given != '\0') return fs::path(given);
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        // The last entry has no colon, so the end of the string stands in for it; start then
        // passes dirs.size() and the loop ends. An empty entry leaves the bare name, looked up in
        // the current directory, as is usual for PATH.
        const std::size_t colon = std::min(dirs.find(':', start), dirs.size());
        const fs::path dir = dirs.substr(start, colon - start);
        for (const char* name : {"chromium", "chromium-browser"}) {
            std::error_code ec;
            if (fs::is_regular_file(dir / name, ec) && ::access((dir / name).c_str(), X_OK) == 0) return dir / name;
        }
        start = colon + 1;
    }
    return std::nullopt;
}

}  // namespace

std::vector<std::uint8_t> DecodeBase64(const std::string& text) {
    std::vector<std::uint8_t> out;
    unsigned value = 0;
    int bits = 0;
    for (char ch : text) {
        int v;
        if (ch >= 'A' && ch <= 'Z') v = ch - 'A';
        else if (ch >= 'a' && ch <= 'z') v = ch - 'a' + 26;
        else if (ch >= '0' && ch <= '9') v = ch - '0' + 52;
        else if (ch == '+') v = 62;
        else if (ch == '/') v = 63;
        else continue;
        // Each character adds 6 bits, and a byte goes out once 8 are waiting: "TW" is 19 and 22,
        // so value is 1238 with 12 bits, and 1238 >> 4 = 77 is written with 4 bits kept. Padding
        // and line breaks are passed over, and bits left at the end are dropped.
        value = (value << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<std::uint8_t>((value >> bits) & 0xFF));
        }
    }
    return out;
}

std::unique_ptr<Browser> Browser::Start(std::string& why) {
    const auto chromium = findChromium();
    if (!chromium) {
        why = "no chromium on PATH (tools/install-deps.sh installs it)";
        return nullptr;
    }
    std::string pattern = (fs::temp_directory_path() / "vh-chromium-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        why = "no temporary profile directory";
        return nullptr;
    }
    std::unique_ptr<Browser> b(new Browser());
    b->profile_ = pattern;
    // A browser that went away shows as a failed write, not as the end of
    // the test program.
    ::signal(SIGPIPE, SIG_IGN);

    // Chromium reads commands from descriptor 3 and writes to descriptor 4.
    int commands[2], replies[2];
    // O_CLOEXEC closes the original descriptors in the browser when it starts; the duplicates made
    // on 3 and 4 do not carry the flag and stay open.
    if (::pipe2(commands, O_CLOEXEC) != 0 || ::pipe2(replies, O_CLOEXEC) != 0) {
        why = "no pipes";
        return nullptr;
    }
    std::vector<std::string> args = {chromium->string(),
                                      "--headless",
                                      "--disable-gpu",
                                      "--no-first-run",
                                      "--disable-background-networking",
                                      "--disable-component-update",
                                      "--disable-sync",
                                      "--force-color-profile=srgb",
                                      "--hide-scrollbars",
                                      "--user-data-dir=" + b->profile_.string(),
                                      "--remote-debugging-pipe"};
    // The sandbox refuses to run as root.
    if (::geteuid() == 0) args.push_back("--no-sandbox");
    args.push_back("about:blank");
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so args must not change from here until the
    // spawn.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, commands[0], 3);
    posix_spawn_file_actions_adddup2(&actions, replies[1], 4);
    const int devnull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    posix_spawn_file_actions_adddup2(&actions, devnull, 0);
    posix_spawn_file_actions_adddup2(&actions, devnull, 1);
    posix_spawn_file_actions_adddup2(&actions, devnull, 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // A group of its own, so that the browser's helper processes go with it.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // 0 makes the child's own pid the group number, which lets the destructor reach the whole
    // group with -pid_.
    posix_spawnattr_setpgroup(&attributes, 0);
    const int spawned = posix_spawn(&b->pid_, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(devnull);
    ::close(commands[0]);
    ::close(replies[1]);
    // Stored before the spawn is checked, so that the destructor closes them after a failure too.
    // The browser's ends were closed above; otherwise reading would give no end of file once the
    // browser is gone.
    b->toBrowser_ = commands[1];
    b->fromBrowser_ = replies[0];
    if (spawned != 0) {
        // The pid is unspecified after a failed spawn, and -1 keeps the destructor from waiting
        // for or signalling some other process.
        b->pid_ = -1;
        why = chromium->string() + " could not be started: " + std::strerror(spawned);
        return nullptr;
    }
    try {
        const json targets = b->Call("Target.getTargets", json::object(), true);
        std::string page;
        for (const auto& t : targets["targetInfos"]) {
            if (t["type"] == "page") page = t["targetId"];
        }
        if (page.empty()) page = b->Call("Target.createTarget", {{"url", "about:blank"}}, true)["targetId"];
        // With flatten set, later commands reach the page by a sessionId in the message itself,
        // which Call adds. The calls up to here pass true because there is no session yet.
        b->session_ = b->Call("Target.attachToTarget", {{"targetId", page}, {"flatten", true}}, true)["sessionId"];
    } catch (const std::exception& e) {
        why = chromium->string() + " started but does not answer on its debugging pipe: " + e.what();
        return nullptr;
    }
    return b;
}

Browser::~Browser() {
    if (toBrowser_ >= 0) ::close(toBrowser_);
    if (fromBrowser_ >= 0) ::close(fromBrowser_);
    if (pid_ > 0) {
        // Closing the pipe asks it to quit; the whole group goes after a while.
        const auto deadline = Clock::now() + std::chrono::seconds(3);
        int status = 0;
        // waitpid gives 0 while the child still runs, so the loop ends once it has exited and been
        // reaped. The kill after the loop is for helper processes that outlive it.
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            if (Clock::now() > deadline) {
                ::kill(-pid_, SIGKILL);
                ::waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ::kill(-pid_, SIGKILL);
    }
    // The profile goes last, since a running browser could still write into it. The error code
    // keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    if (!profile_.empty()) fs::remove_all(profile_, ec);
}

void Browser::send(const json& message) {
    std::string text = message.dump();
    // A zero byte ends a message on the pipe. dump() escapes control characters, so none occurs
    // inside the text. The loop below is needed because a pipe may take just part of a long
    // message at a time.
    text.push_back('\0');
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(toBrowser_, text.data() + done, text.size() - done);
        if (n <= 0) throw std::runtime_error("the browser's pipe is closed");
        done += static_cast<std::size_t>(n);
    }
}

json Browser::receive(Clock::time_point deadline) {
    for (;;) {
        // One read may bring several messages or part of one, and the rest waits in buffer_ for
        // the next call. A complete message is handed out even after the deadline, because time is
        // checked only when more bytes are needed.
        const auto end = buffer_.find('\0');
        if (end != std::string::npos) {
            json message = json::parse(buffer_.substr(0, end));
            buffer_.erase(0, end + 1);
            return message;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) throw std::runtime_error("no answer from the browser in time");
        pollfd p{fromBrowser_, POLLIN, 0};
        // A timeout or an interrupted poll goes round again, and the check above decides whether
        // time is up.
        if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        char chunk[65536];
        const ssize_t n = ::read(fromBrowser_, chunk, sizeof chunk);
        if (n <= 0) throw std::runtime_error("the browser closed its pipe");
        buffer_.append(chunk, static_cast<std::size_t>(n));
    }
}

void Browser::handleEvent(const json& message) {
    const std::string method = message.value("method", "");
    if (method == "Network.requestWillBeSent") requests_.push_back(message["params"]["request"]["url"]);
    // The name is kept so that waitForEvent can find an event that arrived while an earlier Call
    // was waiting for its reply.
    seenEvents_.push_back(method);
}

json Browser::Call(const std::string& method, json params, bool toBrowser) {
    const int id = nextId_++;
    json message = {{"id", id}, {"method", method}, {"params", std::move(params)}};
    if (!toBrowser && !session_.empty()) message["sessionId"] = session_;
    send(message);
    // One deadline covers the whole exchange, so a stream of events does not extend it. Replies
    // with another id are dropped.
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    for (;;) {
        json reply = receive(deadline);
        if (!reply.contains("id")) {
            handleEvent(reply);
            continue;
        }
        if (reply["id"] != id) continue;
        if (reply.contains("error")) throw std::runtime_error(method + ": " + reply["error"].dump());
        return reply["result"];
    }
}

void Browser::waitForEvent(const std::string& method, std::chrono::seconds limit) {
    const auto deadline = Clock::now() + limit;
    for (;;) {
        for (auto it = seenEvents_.begin(); it != seenEvents_.end(); ++it) {
            if (*it == method) {
                // The entries up to and including the match are forgotten, so another wait for the
                // same name needs a later event.
                seenEvents_.erase(seenEvents_.begin(), it + 1);
                return;
            }
        }
        handleEvent(receive(deadline));
    }
}

void Browser::Open(const fs::path& page, int width, int height) { Open(page, width, height, OpenAs{}); }

void Browser::Resize(int width, int height, bool touch) {
    Call("Emulation.setDeviceMetricsOverride",
         {{"width", width}, {"height", height}, {"deviceScaleFactor", 1}, {"mobile", touch}});
    Call("Emulation.setTouchEmulationEnabled", {{"enabled", touch}, {"maxTouchPoints", touch ? 5 : 1}});
    // The page sees the new size in its next frame: let two frames run, so
    // that its resize handler has placed the map before a test reads where
    // the hexes are.
    Evaluate("new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done)))");
}

void Browser::Open(const fs::path& page, int width, int height, const OpenAs& as) {
    Call("Network.enable");
    Call("Network.emulateNetworkConditions",
         {{"offline", true}, {"latency", 0}, {"downloadThroughput", -1}, {"uploadThroughput", -1}});
    Call("Page.enable");
    Resize(width, height, as.touch);
    requests_.clear();
    seenEvents_.clear();
    Call("Page.navigate", {{"url", "file://" + fs::absolute(page).string() + as.fragment}});
    waitForEvent("Page.loadEventFired", std::chrono::seconds(30));
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (Evaluate("document.body && document.body.dataset.ready === '1'") != true) {
        if (Clock::now() > deadline) throw std::runtime_error("the page never became ready");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

json Browser::Evaluate(const std::string& expression) {
    const json r =
        Call("Runtime.evaluate", {{"expression", expression}, {"returnByValue", true}, {"awaitPromise", true}});
    if (r.contains("exceptionDetails")) throw std::runtime_error("script failed: " + r["exceptionDetails"].dump());
    return r["result"].value("value", json());
}

void Browser::MoveMouse(double x, double y) {
    Call("Input.dispatchMouseEvent", {{"type", "mouseMoved"}, {"x", x}, {"y", y}});
}

void Browser::Click(double x, double y, int modifiers) {
    MoveMouse(x, y);
    for (const char* type : {"mousePressed", "mouseReleased"}) {
        Call("Input.dispatchMouseEvent", {{"type", type},
                                          {"x", x},
                                          {"y", y},
                                          {"button", "left"},
                                          {"clickCount", 1},
                                          {"modifiers", modifiers}});
    }
}

void Browser::Drag(double x1, double y1, double x2, double y2) {
    MoveMouse(x1, y1);
    const json button = {{"button", "left"}, {"clickCount", 1}};
    json press = {{"type", "mousePressed"}, {"x", x1}, {"y", y1}};
    press.update(button);
    Call("Input.dispatchMouseEvent", press);
    // Four moves in equal parts: from 0 to 100 they stop at 25, 50, 75 and 100, so the pointer has
    // arrived before the release. The buttons value 1 says that the left button is held meanwhile.
    for (int step = 1; step <= 4; ++step) {
        Call("Input.dispatchMouseEvent", {{"type", "mouseMoved"},
                                          {"x", x1 + (x2 - x1) * step / 4},
                                          {"y", y1 + (y2 - y1) * step / 4},
                                          {"button", "left"},
                                          {"buttons", 1}});
    }
    json release = {{"type", "mouseReleased"}, {"x", x2}, {"y", y2}};
    release.update(button);
    Call("Input.dispatchMouseEvent", release);
}

void Browser::Wheel(double x, double y, double deltaY) {
    Call("Input.dispatchMouseEvent",
         {{"type", "mouseWheel"}, {"x", x}, {"y", y}, {"deltaX", 0}, {"deltaY", deltaY}});
}

void Browser::Key(const std::string& key, int modifiers) {
    json down = {{"type", "keyDown"}, {"key", key}, {"modifiers", modifiers}};
    if (key.size() == 1) down["text"] = key;
    // Keys that move the focus or press buttons need their key codes.
    if (key == "Tab") down.update({{"code", "Tab"}, {"windowsVirtualKeyCode", 9}});
    if (key == "Enter") down.update({{"code", "Enter"}, {"windowsVirtualKeyCode", 13}, {"text", "\r"}});
    Call("Input.dispatchKeyEvent", down);
    Call("Input.dispatchKeyEvent", {{"type", "keyUp"}, {"key", key}, {"modifiers", modifiers}});
}

void Browser::TouchMove(const Points& from, const Points& to) {
    const auto points = [](const Points& at) {
        json list = json::array();
        for (std::size_t i = 0; i < at.size(); ++i) {
            list.push_back({{"x", at[i].first}, {"y", at[i].second}, {"id", static_cast<int>(i)}});
        }
        return list;
    };
    Call("Input.dispatchTouchEvent", {{"type", "touchStart"}, {"touchPoints", points(from)}});
    for (int step = 1; step <= 5; ++step) {
        Points at;
        for (std::size_t i = 0; i < from.size(); ++i) {
            at.emplace_back(from[i].first + (to[i].first - from[i].first) * step / 5,
                            from[i].second + (to[i].second - from[i].second) * step / 5);
        }
        Call("Input.dispatchTouchEvent", {{"type", "touchMove"}, {"touchPoints", points(at)}});
    }
    Call("Input.dispatchTouchEvent", {{"type", "touchEnd"}, {"touchPoints", json::array()}});
}

void Browser::Tap(double x, double y) {
    Call("Input.dispatchTouchEvent", {{"type", "touchStart"}, {"touchPoints", {{{"x", x}, {"y", y}, {"id", 0}}}}});
    Call("Input.dispatchTouchEvent", {{"type", "touchEnd"}, {"touchPoints", json::array()}});
}

std::vector<std::uint8_t> Browser::PrintToPdf() {
    const json r = Call("Page.printToPDF", {{"printBackground", true}, {"preferCSSPageSize", true}});
    return DecodeBase64(r["data"]);
}

void Browser::InsertText(const std::string& text) { Call("Input.insertText", {{"text", text}}); }

std::vector<std::uint8_t> Browser::Screenshot(int x, int y, int width, int height) {
    const json r = Call("Page.captureScreenshot",
                        {{"format", "png"},
                         {"clip", {{"x", x}, {"y", y}, {"width", width}, {"height", height}, {"scale", 1}}}});
    // The reply holds base64 text; decoded, it is the bytes of a PNG file, not raw pixels.
    return DecodeBase64(r["data"]);
}

}  // namespace vh::testing
