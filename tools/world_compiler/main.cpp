// vh-world-compiler SOURCE_DIR OUTPUT_DIR [NATION_NAMES_CPP]
// Checks the world sources and writes Map.Dat, the two base set-up files and
// hex.dat into OUTPUT_DIR, and the nation-name table as C++ when asked.
// Every problem is printed as "file:line: message"; the exit status is then 1.
#include <fstream>
#include <iostream>
#include <sstream>

#include "tools/world_compiler/world_compiler.h"

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::cerr << "usage: vh-world-compiler SOURCE_DIR OUTPUT_DIR [NATION_NAMES_CPP]\n";
        return 2;
    }
    std::string error;
    const auto sources = vh::world::ReadWorldSources(argv[1], error);
    if (!sources) {
        std::cerr << "vh-world-compiler: " << error << "\n";
        return 1;
    }
    const auto result = vh::world::CompileWorld(*sources);
    for (const auto& d : result.diagnostics) std::cerr << d.Text() << "\n";
    if (!result.files) return 1;
    if (!vh::world::WriteWorldFiles(*result.files, argv[2])) {
        std::cerr << "vh-world-compiler: cannot write the data files into " << argv[2] << "\n";
        return 1;
    }
    if (argc == 4) {
        // Rewritten only when it changes, so that a data edit that keeps the
        // names rebuilds nothing.
        const std::string text = vh::world::NationNamesSource(*result.files);
        std::ifstream old(argv[3], std::ios::binary);
        std::ostringstream current;
        if (old) current << old.rdbuf();
        if (!old || current.str() != text) {
            std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
            out << text;
            if (!out) {
                std::cerr << "vh-world-compiler: cannot write " << argv[3] << "\n";
                return 1;
            }
        }
    }
    return 0;
}
