#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string_view>
#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

/// tavrel-threads FOLDER [--stay]
///
/// Stops itself with SIGSTOP, so that a tracer can take it before it does anything. Then it makes FOLDER/here and
/// renames it to FOLDER/there, while a thread of its own that it has just woken ends. With --stay it then waits until
/// it is killed.
int main(int argc, char** argv) {
    if (argc < 2 || argc > 3 || (argc == 3 && argv[2] != std::string_view("--stay"))) {
        std::cerr << "usage: tavrel-threads FOLDER [--stay]\n";
        return 2;
    }
    std::raise(SIGSTOP);
    const std::filesystem::path folder = argv[1];
    std::ofstream(folder / "here") << "here";
    int wake[2];
    if (::pipe(wake) != 0)
        return 1;
    // It ends at once, with no call of the C library's own between its wake and its end.
    std::thread worker([&] {
        char byte = 0;
        if (::read(wake[0], &byte, 1) == 1)
            ::syscall(SYS_exit, 0);
    });
    if (::write(wake[1], "!", 1) != 1)
        return 1;
    std::filesystem::rename(folder / "here", folder / "there");
    worker.join();
    if (argc == 3)
        for (;;)
            ::pause();
    return 0;
}
