#include "data_conversion/scripted_console.h"

namespace vh::data {

std::vector<DosKey> TypedKeys(std::string_view text) {
    std::vector<DosKey> keys;
    for (char c : text) keys.push_back(DosKey::Char(static_cast<unsigned char>(c)));
    return keys;
}

ScriptedConsole& ScriptedConsole::Then(DosKey key) {
    keys_.push_back(key);
    return *this;
}

ScriptedConsole& ScriptedConsole::Then(const std::vector<DosKey>& keys) {
    keys_.insert(keys_.end(), keys.begin(), keys.end());
    return *this;
}

DosKey ScriptedConsole::ReadKey() {
    if (next_ >= keys_.size()) {
        ranOut_ = true;
        throw ConsoleClosed{};
    }
    return keys_[next_++];
}

}  // namespace vh::data
