#pragma once

#include "ui/core/poster.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <type_traits>
#include <utility>

class QJSEngine;
class QQmlEngine;

namespace ui {

/// The state of one area of the window. `Launcher` owns it, QML sees it as a singleton, and it lives on the UI thread:
///
///     class NewsModel : public ui::ViewModel {
///         Q_OBJECT
///         MODEL_SINGLETON(NewsModel, News)
///         MODEL_PROPERTY(bool, news_loading, false)
///
///     public:
///         explicit NewsModel(ShellModel& shell);
///         Q_INVOKABLE void reload_news();
///     };
///
/// The base is named with its namespace, or qmllint does not find it.
class ViewModel : public QObject {
    Q_OBJECT
    QML_ANONYMOUS

public:
    ~ViewModel() override;

    /// Makes this the object behind its singleton in `engine`, which it must outlive.
    void provide_to(QQmlEngine& engine);

protected:
    ViewModel();

    /// A worker's way back to this model: `post(closure)`. Copy it into a thread that may outlive the model.
    Poster post{*this};

    static QObject* provided(QQmlEngine* engine, const QMetaObject& type);
};

} // namespace ui

// clang-format off

/// Registers a view model as the QML singleton `Name`.
// NOLINTBEGIN(bugprone-macro-parentheses): `Class` names a type, which cannot stand in parentheses.
#define MODEL_SINGLETON(Class, Name)                                                                                   \
    QML_NAMED_ELEMENT(Name)                                                                                            \
    QML_SINGLETON                                                                                                      \
public:                                                                                                                \
    static Class* create(QQmlEngine* engine, QJSEngine*) {                                                             \
        static_assert(!std::is_default_constructible_v<Class>, "QML would construct a second model of its own");       \
        return static_cast<Class*>(provided(engine, staticMetaObject));                                                \
    }                                                                                                                  \
private:
// NOLINTEND(bugprone-macro-parentheses)

/// A property that QML reads: `name()`, `set_name(value)`, and the signal `name_changed()`, sent only on a change.
#define MODEL_PROPERTY(Type, name, initial)                                                                            \
    Q_PROPERTY(Type name READ name NOTIFY name##_changed FINAL)                                                        \
    MODEL_PROPERTY_MEMBERS(Type, name, initial)

/// The same, and QML may assign to it.
#define MODEL_WRITABLE_PROPERTY(Type, name, initial)                                                                   \
    Q_PROPERTY(Type name READ name WRITE set_##name NOTIFY name##_changed FINAL)                                       \
    MODEL_PROPERTY_MEMBERS(Type, name, initial)

#define MODEL_PROPERTY_MEMBERS(Type, name, initial)                                                                    \
public:                                                                                                                \
    const Type& name() const { return name##_; }                                                                       \
    void set_##name(Type value) {                                                                                      \
        if (name##_ == value)                                                                                          \
            return;                                                                                                    \
        name##_ = std::move(value);                                                                                    \
        Q_EMIT name##_changed();                                                                                       \
    }                                                                                                                  \
    Q_SIGNAL void name##_changed();                                                                                    \
private:                                                                                                               \
    Type name##_ = initial;

// clang-format on
