// A headless Chromium driven through its DevTools protocol over a pipe: the
// tests load a page from a file with the network off, send it real pointer
// and key input, read its document and take screenshots.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vh::testing {

class Browser {
public:
    // A fresh browser with its own profile; nothing, with the reason in
    // `why`, when no Chromium can be started here.
    static std::unique_ptr<Browser> Start(std::string& why);
    ~Browser();
    Browser(const Browser&) = delete;

    // One protocol command to the page (or to the browser when `toBrowser`);
    // the result, or throws with the protocol's error.
    nlohmann::json Call(const std::string& method, nlohmann::json params = nlohmann::json::object(),
                        bool toBrowser = false);

    // Opens the file in a viewport of the given size with the network
    // emulated off, and waits until the page says it is ready.
    void Open(const std::filesystem::path& page, int width, int height);
    // As Open, with "#..." added to the address, and as a phone: a mobile
    // viewport taking touch input.
    struct OpenAs {
        std::string fragment;
        bool touch = false;
    };
    void Open(const std::filesystem::path& page, int width, int height, const OpenAs& as);
    // A new size of the viewport, the page left loaded.
    void Resize(int width, int height, bool touch = false);
    // A script's value (JSON-serialisable result); a promise is waited for.
    nlohmann::json Evaluate(const std::string& expression);

    void MoveMouse(double x, double y);
    // A left click; modifiers as the protocol has them (8 = Shift).
    void Click(double x, double y, int modifiers = 0);
    void Wheel(double x, double y, double deltaY);
    // Left button down at the first point, moved with it held, up at the second.
    void Drag(double x1, double y1, double x2, double y2);
    // A key pressed and let go; modifiers as for Click.
    void Key(const std::string& key, int modifiers = 0);
    // Touch points down, moved to the next points step by step, and lifted:
    // one finger or two.
    using Points = std::vector<std::pair<double, double>>;
    void TouchMove(const Points& from, const Points& to);
    void Tap(double x, double y);
    // The page printed as the browser prints it: the PDF's bytes.
    std::vector<std::uint8_t> PrintToPdf();
    void InsertText(const std::string& text);
    // The viewport rectangle as a PNG.
    std::vector<std::uint8_t> Screenshot(int x, int y, int width, int height);

    // URLs of every request the page made since Open.
    std::vector<std::string> Requests() const { return requests_; }

private:
    Browser() = default;
    void send(const nlohmann::json& message);
    // The next message, waiting at most until `deadline`.
    nlohmann::json receive(std::chrono::steady_clock::time_point deadline);
    void handleEvent(const nlohmann::json& message);
    void waitForEvent(const std::string& method, std::chrono::seconds limit);

    pid_t pid_ = -1;
    int toBrowser_ = -1;
    int fromBrowser_ = -1;
    std::string buffer_;
    int nextId_ = 1;
    std::string session_;
    std::vector<std::string> requests_;
    std::vector<std::string> seenEvents_;
    std::filesystem::path profile_;
};

std::vector<std::uint8_t> DecodeBase64(const std::string& text);

}  // namespace vh::testing
