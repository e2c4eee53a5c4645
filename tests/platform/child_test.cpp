#include "platform/child.h"

#include "base/stop.h"
#include "support/files.h"
#include "support/results.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace platform {
namespace {

using namespace std::chrono_literals;

Command shell(std::string script) {
    return {.program = "sh", .arguments = {"-c", std::move(script)}};
}

TEST(Child, GetsItsEnvironmentAndFolderAndReportsBack) {
    const support::TempDir folder;
    Command command = shell(R"(echo "$NAME|$HOME|$PWD"; echo problem >&2; exit 3)");
    command.environment = Environment{{"NAME", "a b"}};
    command.working_folder = folder.path();

    const Output result = run(command, 1min).value();
    EXPECT_EQ(result.output, "a b||" + canonical(folder.path()).string() + "\n");
    EXPECT_EQ(result.errors, "problem\n");
    EXPECT_EQ(result.status.code, 3);
    EXPECT_EQ(run(shell("kill -TERM $$"), 1min).value().status.text(), "signal: 15");
    EXPECT_EQ(support::error_of(run({.program = "/no/such/program"}, 1min)), std::errc::no_such_file_or_directory);
}

TEST(Child, InheritsOnlyTheNamedDescriptors) {
    const base::Descriptor below(::open("/dev/null", O_RDONLY));
    const auto wanted = base::Descriptor::open("/dev/null", O_RDONLY).value();
    const base::Descriptor above(::open("/dev/null", O_RDONLY));
    Command command = shell("for n; do [ -e /proc/self/fd/$n ] && printf y || printf n; done");
    command.arguments.insert(command.arguments.end(), {"sh", std::to_string(below.get()), std::to_string(wanted.get()),
                                                       std::to_string(above.get())});
    command.inherited = {wanted.get()};
    EXPECT_EQ(run(command, 1min).value().output, "nyn");
}

TEST(Child, OutlivesItsOwnerUnlessToldOtherwise) {
    Command command{.program = "sleep", .arguments = {"1000"}};
    const pid_t survivor = Child::spawn(command).value().pid();
    int status = 0;
    ::kill(survivor, SIGTERM);
    ASSERT_EQ(::waitpid(survivor, &status, 0), survivor);
    EXPECT_EQ(WTERMSIG(status), SIGTERM);

    command.kill_on_destruction = true;
    const pid_t killed = Child::spawn(command).value().pid();
    EXPECT_NE(::kill(killed, 0), 0);
}

TEST(Child, AKillReachesItsWholeGroup) {
    Command command = shell("sleep 1000 & echo started; wait");
    command.output = Stdio::pipe();
    command.own_process_group = true;
    Child child = Child::spawn(command).value();
    std::array<char, 64> buffer{};
    ASSERT_EQ(child.output().read(buffer), "started\n");
    EXPECT_FALSE(child.wait_for(1ms).value());

    child.kill();
    EXPECT_EQ(child.wait().value().signal, SIGKILL);
    EXPECT_EQ(child.output().read(buffer), "") << "the pipe ends only when the grandchild has gone too";
}

TEST(Child, ARunEndsAtItsLimitOrOnRequest) {
    EXPECT_EQ(support::error_of(run(shell("exec sleep 1000"), 20ms)), std::errc::timed_out);
    base::StopSource stop;
    stop.request_stop();
    EXPECT_EQ(support::error_of(run(shell("exec sleep 1000"), 1h, stop.get_token())), std::errc::operation_canceled);
}

} // namespace
} // namespace platform
