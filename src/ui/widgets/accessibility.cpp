#include "ui/widgets/accessibility.h"

#include <QAccessibleObject>
#include <QQuickItem>
#include <QQuickWindow>

namespace ui {
namespace {

/// The object behind an item's `Accessible.…` properties; only items that have one are in the accessible tree.
QObject* attached(const QQuickItem& item) {
    for (QObject* child : item.children()) {
        if (child->inherits("QQuickAccessibleAttached"))
            return child;
    }
    return nullptr;
}

QList<QObject*> accessible_children(const QQuickItem& item) {
    QList<QObject*> found;
    for (QQuickItem* child : item.childItems()) {
        if (attached(*child))
            found << child;
        else
            found << accessible_children(*child);
    }
    return found;
}

class Control : public QAccessibleObject, public QAccessibleActionInterface {
public:
    explicit Control(QObject* item) : QAccessibleObject(item) {}

    QWindow* window() const override { return item().window(); }
    QRect rect() const override {
        return QRectF(item().mapToGlobal(QPointF()), QSizeF(item().width(), item().height())).toRect();
    }

    QAccessibleInterface* parent() const override {
        QQuickItem* ancestor = item().parentItem();
        while (ancestor && !attached(*ancestor))
            ancestor = ancestor->parentItem();
        return QAccessible::queryAccessibleInterface(ancestor ? static_cast<QObject*>(ancestor) : window());
    }
    QAccessibleInterface* child(int index) const override {
        return QAccessible::queryAccessibleInterface(accessible_children(item()).value(index));
    }
    int childCount() const override { return static_cast<int>(accessible_children(item()).size()); }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return static_cast<int>(accessible_children(item()).indexOf(child->object()));
    }

    QAccessible::Role role() const override { return declared("role").value<QAccessible::Role>(); }
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name)
            return declared("name").toString();
        return kind == QAccessible::Description ? declared("description").toString() : QString();
    }
    QAccessible::State state() const override {
        QAccessible::State state;
        state.invisible = !item().isVisible();
        state.disabled = !item().isEnabled();
        state.focusable = item().isEnabled();
        state.focused = item().hasActiveFocus();
        state.checkable = declared("checkable").toBool();
        state.checked = declared("checked").toBool();
        state.selected = declared("selected").toBool();
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }
    QStringList actionNames() const override { return {setFocusAction()}; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    void doAction(const QString& action) override {
        if (action == setFocusAction() && item().isEnabled())
            item().forceActiveFocus();
    }

protected:
    QQuickItem& item() const { return *static_cast<QQuickItem*>(object()); }

private:
    QVariant declared(const char* name) const {
        const QObject* properties = attached(item());
        return properties ? properties->property(name) : QVariant();
    }
};

class Pressable : public Control {
public:
    using Control::Control;

    QStringList actionNames() const override {
        return {state().checkable ? toggleAction() : pressAction(), setFocusAction()};
    }
    void doAction(const QString& action) override {
        if (action != pressAction() && action != toggleAction())
            Control::doAction(action);
        else if (item().isEnabled())
            QMetaObject::invokeMethod(object(), "clicked");
    }
};

/// Shows what is on the screen, but nothing of a password, not even its length.
class LineInput : public Control, public QAccessibleTextInterface {
public:
    using Control::Control;

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::TextInterface ? static_cast<QAccessibleTextInterface*>(this)
                                                  : Control::interface_cast(type);
    }
    QAccessible::State state() const override {
        QAccessible::State state = Control::state();
        state.readOnly = object()->property("readOnly").toBool();
        state.editable = !state.readOnly;
        state.passwordEdit = number("echoMode") != 0;
        state.selectableText = true;
        return state;
    }
    QString text(QAccessible::Text kind) const override {
        return kind == QAccessible::Value ? shown() : Control::text(kind);
    }
    void setText(QAccessible::Text kind, const QString& text) override {
        if (kind == QAccessible::Value && item().isEnabled() && state().editable)
            object()->setProperty("text", text);
    }

    QString text(int start, int end) const override { return shown().mid(start, end - start); }
    int characterCount() const override { return static_cast<int>(shown().size()); }
    int cursorPosition() const override { return number("cursorPosition"); }
    void setCursorPosition(int position) override { object()->setProperty("cursorPosition", position); }

    int selectionCount() const override { return number("selectionStart") == number("selectionEnd") ? 0 : 1; }
    void selection(int, int* start, int* end) const override {
        *start = number("selectionStart");
        *end = number("selectionEnd");
    }
    void setSelection(int, int start, int end) override { addSelection(start, end); }
    void addSelection(int start, int end) override {
        QMetaObject::invokeMethod(object(), "select", Q_ARG(int, start), Q_ARG(int, end));
    }
    void removeSelection(int) override { QMetaObject::invokeMethod(object(), "deselect"); }

    // One line in one style, whose characters are not located one by one.
    QRect characterRect(int) const override { return rect(); }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        return {};
    }

private:
    QString shown() const { return state().passwordEdit ? QString() : object()->property("displayText").toString(); }
    int number(const char* name) const { return object()->property(name).toInt(); }
};

/// Shows how far something has got, between the item's `minimumValue` and `maximumValue`, and takes no input.
class Meter : public Control, public QAccessibleValueInterface {
public:
    using Control::Control;

    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ValueInterface ? static_cast<QAccessibleValueInterface*>(this) : nullptr;
    }
    QAccessible::State state() const override {
        QAccessible::State state = Control::state();
        state.focusable = false;
        return state;
    }

    QVariant currentValue() const override { return object()->property("value"); }
    void setCurrentValue(const QVariant&) override {}
    QVariant minimumValue() const override { return object()->property("minimumValue"); }
    QVariant maximumValue() const override { return object()->property("maximumValue"); }
    QVariant minimumStepSize() const override { return 0.0; }
};

/// Asked with the name of each of the object's classes in turn. A QML file's class is "<File>_QMLTYPE_<n>".
QAccessibleInterface* describe(const QString& class_name, QObject* object) {
    if (class_name.startsWith("Pressable_QMLTYPE"))
        return new Pressable(object);
    if (class_name.startsWith("LineInput_QMLTYPE"))
        return new LineInput(object);
    if (class_name.startsWith("ProgressBar_QMLTYPE"))
        return new Meter(object);
    return nullptr;
}

} // namespace

void install_accessibility() {
    QAccessible::installFactory(describe);
}

} // namespace ui
