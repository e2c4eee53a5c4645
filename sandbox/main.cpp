#include "sandbox/keyring.h"
#include "sandbox/services/accounts.h"
#include "sandbox/services/all.h"

#include <atomic>
#include <fstream>
#include <iostream>

namespace {

constexpr int usage_status = 2;
constexpr int failure_status = 127;
/// As a shell reports a command that a signal ended.
constexpr int signal_status = 128;

std::atomic<int> received_signal = 0;

/// Passes on the signals that ask for an end, so that the services are stopped in order after the command.
platform::ExitStatus supervise(platform::Child& child) {
    while (true) {
        if (const int signal = received_signal.exchange(0))
            child.kill(signal);
        if (const auto status = child.wait_for(std::chrono::milliseconds(100)).value())
            return *status;
    }
}

int run(sandbox::Sandbox&& box, const std::vector<std::string>& command, std::optional<std::string> java_archive) {
    sandbox::add_all_services(box, std::move(java_archive));
    const sandbox::Keyring keyring(box.state() / "keyring");
    box.set_variable("DBUS_SESSION_BUS_ADDRESS", keyring.bus_address());
    std::cerr << "sandbox: sign in as " << sandbox::AccountService::player_email << " with the password "
              << sandbox::AccountService::player_password << '\n';
    auto child = platform::Child::spawn({.program = command.front(),
                                         .arguments = {command.begin() + 1, command.end()},
                                         .environment = box.environment()});
    if (!child)
        throw std::system_error(child.error(), command.front());
    const auto status = supervise(*child);
    return status.code ? *status.code : signal_status + *status.signal;
}

std::string read_file(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(file), {}};
    if (!file)
        throw std::system_error(errno, std::generic_category(), path);
    return bytes;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> command(argv + 1, argv + argc);
    std::optional<std::string> state;
    std::optional<std::string> java_archive_file;
    while (command.size() >= 2 && (command.front() == "--state" || command.front() == "--java-archive")) {
        (command.front() == "--state" ? state : java_archive_file) = command[1];
        command.erase(command.begin(), command.begin() + 2);
    }
    if (command.empty() || command.front().starts_with('-') ||
        (java_archive_file && !java_archive_file->ends_with(".tar.gz"))) {
        std::cerr << "usage: tavrel-sandbox [--state DIR] [--java-archive FILE.tar.gz] COMMAND...\n"
                     "Runs COMMAND against local stand-ins for every outside service. Its home, its keyring,\n"
                     "the accounts, the CA and requests.log are kept in DIR, or else in a temporary folder.\n"
                     "With FILE, the vendor of Java serves it as its JDK: its Contents/Home/bin/java must answer\n"
                     "the launcher's probe as the sandbox's own does.\n";
        return usage_status;
    }

    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signal, [](int number) { received_signal = number; });
    try {
        std::optional<std::string> java_archive;
        if (java_archive_file)
            java_archive = read_file(*java_archive_file);
        return run(state ? sandbox::Sandbox(*state) : sandbox::Sandbox(), command, std::move(java_archive));
    } catch (const std::exception& error) {
        std::cerr << "tavrel-sandbox: " << error.what() << '\n';
        return failure_status;
    }
}
