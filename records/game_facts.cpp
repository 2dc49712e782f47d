#include "records/game_facts.h"

#include "records/record_file.h"
#include "records/sha256.h"

namespace vh {

namespace fs = std::filesystem;

namespace {

GameFacts::Outcome RefusalOutcome(GameDatabase::Problem p) {
    return p == GameDatabase::Problem::Busy       ? GameFacts::Outcome::Busy
           : p == GameDatabase::Problem::Unusable ? GameFacts::Outcome::Unavailable
                                                  : GameFacts::Outcome::Failed;
}

// Whether the game file holds the bytes of `digest`; false when it cannot be read.
bool GameFileHolds(const fs::path& dir, const std::string& gameName, const Sha256Digest& digest) {
    const auto bytes = ReadWholeFile(dir, gameName);
    return bytes && Sha256(*bytes) == digest;
}

template <typename Write>
GameFacts::Result WriteWith(const fs::path& dir, const std::string& gameName, Write write) {
    auto opened = GameDatabase::OpenForWriting(dir);
    if (!opened.db) return {RefusalOutcome(opened.problem), opened.error};
    // A change of a whole game that a killed program left half done is
    // finished or forgotten before anything else is written.
    if (!SettlePendingFacts(*opened.db, dir, gameName) || !write(*opened.db)) {
        return {GameFacts::Outcome::Failed, opened.db->Error()};
    }
    return {GameFacts::Outcome::Written, {}};
}

}  // namespace

bool SettlePendingFacts(GameDatabase& db, const fs::path& dir, const std::string& gameName) {
    const auto pending = db.Pending(gameName);
    if (!pending) return db.Error().empty();
    return db.EndPending(gameName, GameFileHolds(dir, gameName, pending->sha256));
}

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
    // A change cut off half-way: its facts belong to the game file it wrote.
    const auto pending = opened.db->Pending(gameName_);
    if (pending && GameFileHolds(dir_, gameName_, pending->sha256)) known.facts = pending->facts;
    return known;
}

GameFacts::Result GameFacts::SetTurn(int turn) const {
    return WriteWith(dir_, gameName_, [&](GameDatabase& db) { return db.SetTurn(gameName_, turn); });
}

GameFacts::Result GameFacts::Replace(const FactReplacement& change) const {
    return WriteWith(dir_, gameName_, [&](GameDatabase& db) { return db.ReplaceFacts(gameName_, change); });
}

GameFacts::Result GameFacts::ReplaceGame(std::span<const std::uint8_t> gameBytes, const HexFacts& facts) const {
    std::string fileError;
    const auto result = WriteWith(dir_, gameName_, [&](GameDatabase& db) {
        if (!db.SetPending(gameName_, {Sha256(gameBytes), facts})) return false;
        if (!WriteFileAtomically(dir_, gameName_, gameBytes)) {
            fileError = "Game file " + gameName_ + " could not be written";
            db.EndPending(gameName_, false);
            return false;
        }
        return db.EndPending(gameName_, true);
    });
    if (!fileError.empty()) return {Outcome::Failed, fileError};
    return result;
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
