// The turn of a game and the stamps and notes of its hexes (see
// records/hex_facts.h), kept in the game directory's database beside the
// game file. A game without any (set-up data, a game from vh-data or sent
// by mail) is at turn 0 with nothing stamped. Reading never makes the
// database; every write happens under the directory's write lock, in one
// transaction.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "records/game_database.h"
#include "records/hex_facts.h"

namespace vh {

class GameFacts {
public:
    GameFacts(std::filesystem::path dir, std::string gameName);

    const std::string& GameName() const { return gameName_; }

    struct Known {
        int turn = 0;
        HexFacts facts;
        // Set when the database cannot be read (damaged, foreign); the rest
        // is then empty.
        std::string trouble;
    };
    Known Read() const;

    enum class Outcome {
        Written,
        Busy,         // another program holds the directory's write lock; nothing written
        Unavailable,  // the database is damaged or foreign; nothing written
        Failed,       // nothing written; `error` says why
    };
    struct Result {
        Outcome outcome = Outcome::Failed;
        std::string error;
        bool Written() const { return outcome == Outcome::Written; }
    };
    Result SetTurn(int turn) const;
    Result Replace(const FactReplacement& change) const;

    // The stamps and notes kept with version `number`; nothing with `error`.
    std::optional<HexFacts> OfVersion(int number, std::string& error) const;

private:
    std::filesystem::path dir_;
    std::string gameName_;
};

}  // namespace vh
