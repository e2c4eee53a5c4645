#include "base/json.h"
#include "sandbox/keyring.h"
#include "sandbox/sandbox.h"
#include "sandbox/services/all.h"
#include "support/files.h"
#include "support/results.h"
#include "support/wait.h"
#include "support/x_server.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

#include <csignal>
#include <optional>

namespace {

using namespace support;

/// One object of a program's accessibility tree.
struct Node {
    QString service;
    QString path;
};

/// An object that offers an action, and the number of that action.
struct Control {
    Node node;
    int action;
};

/// The accessibility bus, seen as a screen reader sees it: every program's tree of objects, their names and actions.
class AccessibilityBus {
public:
    explicit AccessibilityBus(const std::string& session_bus)
        : bus_(QDBusConnection::connectToBus(address_of_bus(session_bus), "accessibility")) {
        if (!bus_.isConnected())
            throw std::runtime_error("no accessibility bus: " + bus_.lastError().message().toStdString());
    }
    ~AccessibilityBus() { QDBusConnection::disconnectFromBus("accessibility"); }

    /// The root of the tree of that process, once it has one.
    std::optional<Node> application(pid_t pid) {
        for (const Node& program : children({"org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root"})) {
            const QDBusMessage owner =
                bus_.call(QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                         "org.freedesktop.DBus", "GetConnectionUnixProcessID")
                          << program.service);
            if (owner.arguments().value(0).toUInt() == static_cast<unsigned>(pid))
                return program;
        }
        return std::nullopt;
    }

    /// The first object below `root` of that name that offers the action of that name ("Press", "Increase").
    std::optional<Control> control(const Node& root, const QString& wanted, const QString& action) {
        for (const Node& child : children(root)) {
            if (name(child) == wanted) {
                if (const auto index = actions(child).indexOf(action); index >= 0)
                    return Control{child, static_cast<int>(index)};
            }
            if (auto found = control(child, wanted, action))
                return found;
        }
        return std::nullopt;
    }

    void act(const Control& control) {
        const QDBusMessage done = call(control.node, "org.a11y.atspi.Action", "DoAction", {control.action});
        if (done.type() != QDBusMessage::ReplyMessage || !done.arguments().value(0).toBool())
            throw std::runtime_error("the action failed: " + done.errorMessage().toStdString());
    }

private:
    static QString address_of_bus(const std::string& session_bus) {
        QDBusConnection session = QDBusConnection::connectToBus(QString::fromStdString(session_bus), "session");
        const QDBusMessage reply =
            session.call(QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress"));
        QDBusConnection::disconnectFromBus("session");
        return reply.arguments().value(0).toString();
    }

    QDBusMessage call(const Node& node, const QString& interface, const QString& method,
                      const QVariantList& arguments = {}) {
        auto message = QDBusMessage::createMethodCall(node.service, node.path, interface, method);
        message.setArguments(arguments);
        return bus_.call(message);
    }

    QString name(const Node& node) {
        const QDBusMessage reply = call(node, "org.freedesktop.DBus.Properties", "Get",
                                        {QString("org.a11y.atspi.Accessible"), QString("Name")});
        return reply.arguments().value(0).value<QDBusVariant>().variant().toString();
    }

    /// The names of the actions that the object offers, in order; none when it offers no action interface.
    QStringList actions(const Node& node) {
        QStringList names;
        const QDBusMessage reply = call(node, "org.a11y.atspi.Action", "GetActions");
        if (reply.type() != QDBusMessage::ReplyMessage)
            return names;
        const auto list = reply.arguments().value(0).value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            QString action;
            QString description;
            QString keys;
            list.beginStructure();
            list >> action >> description >> keys;
            list.endStructure();
            names << action;
        }
        list.endArray();
        return names;
    }

    std::vector<Node> children(const Node& node) {
        const QDBusMessage reply = call(node, "org.a11y.atspi.Accessible", "GetChildren");
        std::vector<Node> nodes;
        if (reply.type() != QDBusMessage::ReplyMessage)
            return nodes;
        const auto list = reply.arguments().value(0).value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            Node child;
            QDBusObjectPath path;
            list.beginStructure();
            list >> child.service >> path;
            list.endStructure();
            child.path = path.path();
            nodes.push_back(child);
        }
        list.endArray();
        return nodes;
    }

    QDBusConnection bus_;
};

/// The shipped launcher in a process of its own, in the sandbox, on a display and a session bus of its own.
class Quitting : public testing::Test {
protected:
    Quitting() {
        sandbox::add_all_services(box);
        box.set_variable("DBUS_SESSION_BUS_ADDRESS", keyring.bus_address());
    }

    platform::Child start(const fs::path& home) const {
        auto environment = box.environment();
        environment["HOME"] = home;
        // Opens on the main view, with no account to sign in to.
        environment["TAVREL_AUTH_URL"] = "";
        environment["QT_QPA_PLATFORM"] = "xcb";
        // Qt describes its windows on the accessibility bus only when asked; a screen reader's desktop asks.
        environment["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1";
        environment.erase("TAVREL_GAME_ROOT");
#if defined(__SANITIZE_ADDRESS__)
        // The GL driver is unloaded at exit with what it holds, which LeakSanitizer then reports from an unknown
        // module, and fails the exit. The window tests find the leaks of the launcher's own code, in process.
        environment["ASAN_OPTIONS"] = "detect_leaks=0";
#endif
        return platform::Child::spawn({.program = LAUNCHER_PROGRAM,
                                       .environment = environment,
                                       .output = platform::Stdio::null(),
                                       .kill_on_destruction = true})
            .value();
    }

    int argc_ = 1;
    char name_[10] = "quit_test";
    char* argv_[2] = {name_, nullptr};
    QCoreApplication application_{argc_, argv_};
    XServer x_server;
    sandbox::Sandbox box;
    sandbox::Keyring keyring{{}};
};

TEST_F(Quitting, ARequestOfTheSystemShutsDownInOrderAndKeepsTheLastSetting) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        const TempDir home;
        auto launcher = start(home.path());
        AccessibilityBus bus(keyring.bus_address());

        std::optional<Node> window;
        ASSERT_TRUE(eventually([&] { return (window = bus.application(launcher.pid())).has_value(); }));
        std::optional<Control> control;
        ASSERT_TRUE(eventually([&] { return (control = bus.control(*window, "Настройки", "Press")).has_value(); }));
        bus.act(*control);
        ASSERT_TRUE(
            eventually([&] { return (control = bus.control(*window, "Оперативная память", "Increase")).has_value(); }));
        bus.act(*control);
        // Well within the time that the saver waits for more changes before it writes.
        launcher.kill(signal);

        const auto ended = launcher.wait().value();
        EXPECT_EQ(ended.code, 0) << ended.text();
        const auto settings =
            must(json::parse(read_file(home / "Library/Application Support/TavrelLauncher/settings.json")));
        EXPECT_EQ(settings["ram_gb"], 9);
    }
}

} // namespace
