#include "game/diagnostics.h"
#include "game/profile/store.h"

#include <iostream>
#include <string>

/// tavrel-record ROOT STAGE LETTERS
///
/// Writes one diagnostics record, as a launcher on the game folder ROOT does, whose field "padding" holds LETTERS
/// letters.
int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: tavrel-record ROOT STAGE LETTERS\n";
        return 2;
    }
    game::diagnostics::record(game::profile::Store(argv[1]), argv[2],
                              json::Object{{"padding", std::string(std::stoul(argv[3]), 'x')}});
    return 0;
}
