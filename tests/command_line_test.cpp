// What the programs say about a command line they cannot use: each names
// the option or the argument it refuses, in its own words.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "program_info/cli_messages.h"
#include "program_info/command_line.h"
#include "support/game_dir.h"
#include "vh_page/reach.h"

namespace vh {
namespace {

using testing::GameDir;
using testing::RunBuiltProgram;

// argv of a program called "prog" with these arguments.
struct Arguments {
    explicit Arguments(std::vector<std::string> words) : words_(std::move(words)) {
        pointers_.push_back("prog");
        for (const std::string& w : words_) pointers_.push_back(w.c_str());
    }
    int argc() const { return static_cast<int>(pointers_.size()); }
    const char* const* argv() const { return pointers_.data(); }

private:
    std::vector<std::string> words_;
    std::vector<const char*> pointers_;
};

TEST(CommandLine, ProgramsWithoutArgumentsNameWhatTheyRefuse) {
    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string out;
        std::string err;
    };
    const std::string usage = "usage: vh_map [--help | --version]\n";
    const Case cases[] = {
        {{"--help"}, 0, usage + "HELP\n", ""},
        {{"-h"}, 0, usage + "HELP\n", ""},
        {{"--version"}, 0, VersionLine("vh_map") + "\n", ""},
        {{"--bogus"}, 2, "", "vh_map: unknown option --bogus\n" + usage},
        {{"-v"}, 2, "", "vh_map: unknown option -v\n" + usage},
        {{"--version=3"}, 2, "", "vh_map: --version takes no value\n" + usage},
        {{"--help", "2950.012"}, 2, "",
         "vh_map: \"2950.012\": no arguments are taken; the program works on the files of the current directory\n" +
             usage},
        {{"--help", "--version"}, 2, "", "vh_map: give --help or --version on its own\n" + usage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front() + (c.arguments.size() > 1 ? " " + c.arguments.back() : ""));
        const Arguments a(c.arguments);
        std::ostringstream out, err;
        EXPECT_EQ(BareCommandLine(a.argc(), a.argv(), "vh_map", "usage: vh_map [--help | --version]", "HELP\n", out,
                                  err),
                  c.status);
        EXPECT_EQ(out.str(), c.out);
        EXPECT_EQ(err.str(), c.err);
    }
    const Arguments none({});
    EXPECT_EQ(BareCommandLine(none.argc(), none.argv(), "vh_map", "usage", "help"), std::nullopt);
}

// CLI11's errors in the programs' words, on a command line built as the
// tools build theirs: a value option, a flag, the reach options.
TEST(CommandLine, OptionErrorsNameTheOption) {
    struct Case {
        std::vector<std::string> arguments;
        std::string message;  // empty: parsed
    };
    const Case cases[] = {
        {{"--scale", "2", "--reach", "1010", "a", "b"}, ""},
        {{"--scale", "2", "--scale", "3"}, "--scale may be given only once"},
        {{"--reach", "1010", "--reach", "1111"}, "--reach may be given only once"},
        {{"--stop-at-forts", "free", "--stop-at-forts", "dark"}, "--stop-at-forts may be given only once"},
        {{"a", "--scale"}, "--scale needs a value"},
        {{"--reach"}, "--reach needs a value"},
        {{"--unit", "horse"}, "unit \"horse\" is not cavalry, infantry or ships"},
        {{"--no-icons=1"}, "--no-icons takes no value"},
        {{"--depleted=yes", "--reach", "1010"}, "--depleted takes no value"},
        {{"--version=x"}, "--version takes no value"},
        {{"--", "--no-icons=1"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front() + " " + c.arguments.back());
        CLI::App app{"", "prog"};
        app.set_help_flag();
        app.allow_extras();
        bool flag = false;
        std::optional<std::string> scale;
        std::vector<std::string> files;
        ReachRequest reach;
        app.add_flag("--version", flag);
        app.add_flag("--no-icons", flag);
        app.add_option("--scale", scale);
        AddReachOptions(app, reach);
        app.add_option("files", files);
        const Arguments a(c.arguments);
        std::string message;
        if (const auto f = FlagGivenAValue(app, a.argc(), a.argv())) {
            message = *f + " takes no value";
        } else {
            try {
                app.parse(a.argc(), a.argv());
            } catch (const CLI::ParseError& e) {
                message = CommandLineMessage(e);
            }
        }
        EXPECT_EQ(message, c.message);
        if (c.message.empty() && !files.empty() && files.front() == "a") {
            EXPECT_EQ(reach.startHex, 1010);
            EXPECT_EQ(files, (std::vector<std::string>{"a", "b"}));
        }
    }
}

// The built tools use these words: the first line of what each says.
TEST(CommandLine, ToolsSayWhichOptionTheyRefuse) {
    const GameDir dir = GameDir::WithBundledWorld();
    struct Case {
        const char* program;
        const char* arguments;
        const char* firstLine;
    };
    const Case cases[] = {
        {"vh-atlas", "--reach 1010 --reach 1111 2950.000 a.png", "vh-atlas: --reach may be given only once"},
        {"vh-atlas", "--scale 2 --scale 3 2950.000 a.png", "vh-atlas: --scale may be given only once"},
        {"vh-atlas", "--help=1", "vh-atlas: --help takes no value"},
        {"vh-page", "--reach 1010 --reach 1111 2950.000 a.html", "vh-page: --reach may be given only once"},
        {"vh-compare", "--picture a.png --picture b.png 2950.000 2950.000",
         "vh-compare: --picture may be given only once"},
        {"vh-compare", "--version=2", "vh-compare: --version takes no value"},
        {"vh-merge", "--write=1 2950.000 1650.000", "vh-merge: --write takes no value"},
        {"vh-merge", "--prefer both 2950.000 1650.000", "vh-merge: --prefer takes mine or theirs, not both"},
        {"vh-merge", "--take 5012 2950.000 1650.000", "vh-merge: --take takes hexes of the map such as 0512, not 5012"},
        {"vh-merge", "2950.000", "vh-merge: a game file and an ally's file are needed"},
        {"vh-merge", "2950.000 1650.000", "vh-merge: 2950.000 and 1650.000 belong to different scenarios"},
        {"vh-merge", "2950.000 Map.Dat", "vh-merge: Map.Dat: neither a page made by vh-page --share nor a game file"},
        {"vh-page", "--history 2950.000 a.html", "vh-page: --history goes with --share"},
    };
    const auto files = dir.Listing();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + c.arguments);
        const auto run = RunBuiltProgram(dir, c.program, c.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.firstLine);
        EXPECT_EQ(run.out, "");
    }
    EXPECT_EQ(dir.Listing(), files);
}

}  // namespace
}  // namespace vh
