#include "road.h"

#include <csignal>
#include <iostream>
#include <string_view>

/// tavrel-road [--stopped] ROOT REQUEST...
///
/// Carries out the requests one after another on the client folder ROOT, saying how each ended. It stops at the first
/// that fails, with the exit status 1. With --stopped it first stops itself with SIGSTOP, so that a tracer can take it
/// before it does anything.
int main(int argc, char** argv) {
    if (argc > 1 && argv[1] == std::string_view("--stopped")) {
        std::raise(SIGSTOP);
        --argc;
        ++argv;
    }
    if (argc < 3) {
        std::cerr << "usage: tavrel-road [--stopped] ROOT REQUEST...\n";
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
