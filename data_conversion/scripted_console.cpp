/*
 * Plays back a queue of keys: TypedKeys and Then build it, and ReadKey walks it by index without
 * removing anything.
 */
#include "data_conversion/scripted_console.h"

namespace vh::data {

std::vector<Keystroke> TypedKeys(std::string_view text) {
    std::vector<Keystroke> keys;
    for (char c : text) keys.push_back(keys::Char(c));
    return keys;
}

ScriptedConsole& ScriptedConsole::Then(Keystroke key) {
    keys_.push_back(key);
    return *this;
}

ScriptedConsole& ScriptedConsole::Then(const std::vector<Keystroke>& keys) {
    keys_.insert(keys_.end(), keys.begin(), keys.end());
    return *this;
}

Keystroke ScriptedConsole::ReadKey() {
    // The flag is set before the throw, so a test can still see it after RunConversion has caught
    // the exception.
    if (next_ >= keys_.size()) {
        ranOut_ = true;
        throw ConsoleClosed{};
    }
    return keys_[next_++];
}

}  // namespace vh::data
