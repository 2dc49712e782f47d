// vh-data: turns the older per-game data of "hex.dat" into a game file, in
// the current directory, on the terminal it is started from.
#include <cstdio>
#include <string>

#include "data_conversion/conversion.h"
#include "data_conversion/cp437.h"
#include "data_conversion/terminal_console.h"
#include "program_info/command_line.h"

namespace {

constexpr char kUsage[] = "usage: vh-data [--help | --version]";
constexpr char kHelp[] =
    "Turns a game kept in the older hex.dat layout (with map.dat) in the current\n"
    "directory into a game file that vh_map loads, on the terminal it is started\n"
    "from.\n";

}  // namespace

int main(int argc, char** argv) {
    if (const auto status = vh::BareCommandLine(argc, argv, "vh-data", kUsage, kHelp)) return *status;
    std::string problem;
    auto terminal = vh::data::TerminalConsole::Open(problem);
    if (!terminal) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 2;
    }
    vh::data::ConversionState s(*terminal, ".");
    const vh::data::ConversionOutcome outcome = vh::data::RunConversion(s);
    terminal->Close();

    // Leaving curses mode brings back the screen from before the program;
    // print the last screen so that its message stays readable.
    if (outcome != vh::data::ConversionOutcome::ConsoleClosed) {
        std::fputs(vh::data::ScreenText(s.screen).c_str(), stdout);
    }
    switch (outcome) {
        case vh::data::ConversionOutcome::Converted:
        case vh::data::ConversionOutcome::Cancelled: return 0;
        default: return 1;
    }
}
