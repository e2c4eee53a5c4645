#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QRect>

#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace support {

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

/// What a progress bar or a slider tells of its value.
struct AccessibleValue {
    double current = 0;
    double minimum = 0;
    double maximum = 0;

    bool operator==(const AccessibleValue&) const = default;
};

/// An object that has a name, as a screen reader tells it.
struct Named {
    QString name;
    QString role;
    /// On the screen.
    QRect extents;
};

/// The accessibility bus, seen as a screen reader sees it: every program's tree of objects, their names, roles, values
/// and actions. Its calls block, so a program that reads its own tree calls from a thread other than its UI thread.
/// A program that links this has Qt put its own windows on the bus.
class AccessibilityBus {
public:
    /// The bus that the session bus at that address names.
    explicit AccessibilityBus(const std::string& session_bus);
    ~AccessibilityBus();

    /// The root of the tree of that process, once it has one.
    std::optional<Node> application(pid_t pid);
    /// The root of this program's own tree, waited for. Throws when it never comes.
    Node own_tree();

    /// The first object below `root` of that name that offers the action of that name ("Press", "Increase").
    std::optional<Control> control(const Node& root, const QString& wanted, const QString& action);
    /// The first object below `root` in that role, named as the toolkit names roles ("progress bar").
    std::optional<Node> find_role(const Node& root, const QString& role);
    /// Every object below `root` that has a name, in tree order: the window itself among them.
    std::vector<Named> named(const Node& root);
    /// The first object below `root` of that name, and of that role when one is given.
    std::optional<Node> find_name(const Node& root, const QString& wanted, const QString& wanted_role = {});
    /// The names of the objects below `root` that have one, in tree order.
    QStringList names(const Node& root);
    /// The names of the objects below `root` that a screen reader is told have the keyboard focus, in tree order: a
    /// list around a card that has it has it too, so the control itself comes last.
    QStringList focused(const Node& root);

    void act(const Control& control);

    QString name(const Node& node);
    QString role(const Node& node);
    /// None when the object offers no value.
    std::optional<AccessibleValue> value(const Node& node);
    /// Where the object lies on the screen; empty when it tells no place.
    QRect extents(const Node& node);

private:
    QDBusMessage call(const Node& node, const QString& interface, const QString& method,
                      const QVariantList& arguments = {});
    QVariant property(const Node& node, const QString& interface, const QString& name);
    QStringList actions(const Node& node);
    bool has_focus(const Node& node);
    std::vector<Node> children(const Node& node);

    QString connection_name_;
    QDBusConnection bus_;
};

} // namespace support
