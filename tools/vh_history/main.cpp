// vh-history GAMEFILE: lists, keeps, restores and drops the kept versions of a
// game file.
#include <iostream>

#include "vh_history/history_command.h"

int main(int argc, char** argv) {
    return vh::RunHistoryCommand(argc, argv, std::cout, std::cerr, vh::CurrentKeptTime());
}
