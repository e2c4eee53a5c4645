#include "support/accessibility/bus.h"

#include "support/wait.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusVariant>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <stdexcept>

#include <unistd.h>

namespace support {
namespace {

// Qt describes its windows on the accessibility bus only when asked, as a screen reader's desktop asks. It reads this
// once, before the first window of the program, so every test that reads the bus is a program that asks.
[[maybe_unused]] const bool accessible = setenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1", 1) == 0;

/// Asks the session bus, through a connection named after `reader`, where the accessibility bus is.
QString address_of_bus(const std::string& session_bus, const QString& reader) {
    const QString name = reader + "-session";
    QDBusConnection session = QDBusConnection::connectToBus(QString::fromStdString(session_bus), name);
    const QDBusMessage reply =
        session.call(QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress"));
    QDBusConnection::disconnectFromBus(name);
    return reply.arguments().value(0).toString();
}

/// Each reader has connections of its own, so that readers on several threads never share one.
QString fresh_connection_name() {
    static std::atomic<int> count = 0;
    return QString("accessibility-%1").arg(count++);
}

} // namespace

AccessibilityBus::AccessibilityBus(const std::string& session_bus)
    : connection_name_(fresh_connection_name()),
      bus_(QDBusConnection::connectToBus(address_of_bus(session_bus, connection_name_), connection_name_)) {
    if (!bus_.isConnected())
        throw std::runtime_error("no accessibility bus: " + bus_.lastError().message().toStdString());
}

AccessibilityBus::~AccessibilityBus() {
    QDBusConnection::disconnectFromBus(connection_name_);
}

std::optional<Node> AccessibilityBus::application(pid_t pid) {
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

Node AccessibilityBus::own_tree() {
    std::optional<Node> tree;
    if (!eventually([&] { return (tree = application(getpid())).has_value(); }))
        throw std::runtime_error("this program has no tree on the accessibility bus");
    return *tree;
}

std::optional<Control> AccessibilityBus::control(const Node& root, const QString& wanted, const QString& action) {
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

std::optional<Node> AccessibilityBus::find_role(const Node& root, const QString& wanted) {
    for (const Node& child : children(root)) {
        if (role(child) == wanted)
            return child;
        if (auto found = find_role(child, wanted))
            return found;
    }
    return std::nullopt;
}

std::vector<Named> AccessibilityBus::named(const Node& root) {
    std::vector<Named> found;
    for (const Node& child : children(root)) {
        if (QString text = name(child); !text.isEmpty())
            found.push_back({std::move(text), role(child), extents(child)});
        std::ranges::move(named(child), std::back_inserter(found));
    }
    return found;
}

std::optional<Node> AccessibilityBus::find_name(const Node& root, const QString& wanted, const QString& wanted_role) {
    for (const Node& child : children(root)) {
        if (name(child) == wanted && (wanted_role.isEmpty() || role(child) == wanted_role))
            return child;
        if (auto found = find_name(child, wanted, wanted_role))
            return found;
    }
    return std::nullopt;
}

QStringList AccessibilityBus::names(const Node& root) {
    QStringList found;
    for (const Node& child : children(root)) {
        if (const QString text = name(child); !text.isEmpty())
            found << text;
        found << names(child);
    }
    return found;
}

std::optional<Named> AccessibilityBus::focused(const Node& root) {
    for (const Node& child : children(root)) {
        if (has_focus(child))
            return Named{name(child), role(child), extents(child)};
        if (auto found = focused(child))
            return found;
    }
    return std::nullopt;
}

void AccessibilityBus::act(const Control& control) {
    const QDBusMessage done = call(control.node, "org.a11y.atspi.Action", "DoAction", {control.action});
    if (done.type() != QDBusMessage::ReplyMessage || !done.arguments().value(0).toBool())
        throw std::runtime_error("the action failed: " + done.errorMessage().toStdString());
}

QString AccessibilityBus::name(const Node& node) {
    return property(node, "org.a11y.atspi.Accessible", "Name").toString();
}

QString AccessibilityBus::role(const Node& node) {
    return call(node, "org.a11y.atspi.Accessible", "GetRoleName").arguments().value(0).toString();
}

std::optional<AccessibleValue> AccessibilityBus::value(const Node& node) {
    const auto number = [&](const char* name) { return property(node, "org.a11y.atspi.Value", name); };
    const QVariant current = number("CurrentValue");
    if (!current.isValid())
        return std::nullopt;
    return AccessibleValue{current.toDouble(), number("MinimumValue").toDouble(), number("MaximumValue").toDouble()};
}

QRect AccessibilityBus::extents(const Node& node) {
    // Qt 6.4 adds the window's position to the size of a place that it tells in window coordinates.
    constexpr unsigned on_screen = 0;
    const QDBusMessage reply = call(node, "org.a11y.atspi.Component", "GetExtents", {on_screen});
    if (reply.type() != QDBusMessage::ReplyMessage)
        return {};
    const auto box = reply.arguments().value(0).value<QDBusArgument>();
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    box.beginStructure();
    box >> x >> y >> width >> height;
    box.endStructure();
    return {x, y, width, height};
}

QDBusMessage AccessibilityBus::call(const Node& node, const QString& interface, const QString& method,
                                    const QVariantList& arguments) {
    auto message = QDBusMessage::createMethodCall(node.service, node.path, interface, method);
    message.setArguments(arguments);
    return bus_.call(message);
}

/// Invalid when the object does not offer the interface.
QVariant AccessibilityBus::property(const Node& node, const QString& interface, const QString& name) {
    const QDBusMessage reply = call(node, "org.freedesktop.DBus.Properties", "Get", {interface, name});
    if (reply.type() != QDBusMessage::ReplyMessage)
        return {};
    return reply.arguments().value(0).value<QDBusVariant>().variant();
}

QStringList AccessibilityBus::actions(const Node& node) {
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

bool AccessibilityBus::has_focus(const Node& node) {
    // The states are the bits of two words, the first word holding the first 32.
    constexpr unsigned focused_state = 12;
    const QDBusMessage reply = call(node, "org.a11y.atspi.Accessible", "GetState");
    if (reply.type() != QDBusMessage::ReplyMessage)
        return false;
    const auto words = reply.arguments().value(0).value<QDBusArgument>();
    quint32 first = 0;
    words.beginArray();
    if (!words.atEnd())
        words >> first;
    while (!words.atEnd()) {
        quint32 other = 0;
        words >> other;
    }
    words.endArray();
    return (first >> focused_state & 1U) != 0;
}

std::vector<Node> AccessibilityBus::children(const Node& node) {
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

} // namespace support
