#include "records/game_facts.h"

namespace vh {

namespace fs = std::filesystem;

namespace {

GameFacts::Outcome RefusalOutcome(GameDatabase::Problem p) {
    return p == GameDatabase::Problem::Busy       ? GameFacts::Outcome::Busy
           : p == GameDatabase::Problem::Unusable ? GameFacts::Outcome::Unavailable
                                                  : GameFacts::Outcome::Failed;
}

template <typename Write>
GameFacts::Result WriteWith(const fs::path& dir, Write write) {
    auto opened = GameDatabase::OpenForWriting(dir);
    if (!opened.db) return {RefusalOutcome(opened.problem), opened.error};
    if (!write(*opened.db)) return {GameFacts::Outcome::Failed, opened.db->Error()};
    return {GameFacts::Outcome::Written, {}};
}

}  // namespace

GameFacts::GameFacts(fs::path dir, std::string gameName) : dir_(std::move(dir)), gameName_(std::move(gameName)) {}

GameFacts::Known GameFacts::Read() const {
    Known known;
    auto opened = GameDatabase::OpenForReading(dir_);
    if (!opened.db) {
        if (opened.problem != GameDatabase::Problem::Missing) known.trouble = opened.error;
        return known;
    }
    const auto turn = opened.db->Turn(gameName_);
    auto facts = opened.db->Facts(gameName_);
    if (!turn || !facts) {
        known.trouble = opened.db->Error();
        return known;
    }
    known.turn = *turn;
    known.facts = std::move(*facts);
    return known;
}

GameFacts::Result GameFacts::SetTurn(int turn) const {
    return WriteWith(dir_, [&](GameDatabase& db) { return db.SetTurn(gameName_, turn); });
}

GameFacts::Result GameFacts::Replace(const FactReplacement& change) const {
    return WriteWith(dir_, [&](GameDatabase& db) { return db.ReplaceFacts(gameName_, change); });
}

std::optional<HexFacts> GameFacts::OfVersion(int number, std::string& error) const {
    auto opened = GameDatabase::OpenForReading(dir_);
    if (!opened.db) {
        error = opened.problem == GameDatabase::Problem::Missing ? gameName_ + " has no version " + std::to_string(number)
                                                                 : opened.error;
        return std::nullopt;
    }
    auto facts = opened.db->VersionFacts(gameName_, number);
    if (!facts) {
        error = opened.db->Error().empty() ? gameName_ + " has no version " + std::to_string(number)
                                           : opened.db->Error();
    }
    return facts;
}

}  // namespace vh
