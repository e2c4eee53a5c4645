#include "road.h"

#include <iostream>

/// tavrel-road ROOT REQUEST...
///
/// Carries out the requests one after another on the client folder ROOT, saying how each ended. It stops at the first
/// that fails, with the exit status 1.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: tavrel-road ROOT REQUEST...\n";
        return 2;
    }
    for (int index = 2; index < argc; ++index) {
        const auto said = crashes::take_step(argv[1], argv[index]);
        if (!said) {
            std::cout << argv[index] << " failed: " << said.error().message << std::endl;
            return 1;
        }
        std::cout << argv[index] << ": " << *said << std::endl;
    }
    return 0;
}
