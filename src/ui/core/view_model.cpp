#include "ui/core/view_model.h"

#include <QQmlEngine>

namespace ui {

ViewModel::ViewModel() = default;

ViewModel::~ViewModel() {
    post.disconnect();
}

void ViewModel::provide_to(QQmlEngine& engine) {
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
    engine.setProperty(metaObject()->className(), QVariant::fromValue<QObject*>(this));
}

QObject* ViewModel::provided(QQmlEngine* engine, const QMetaObject& type) {
    return engine->property(type.className()).value<QObject*>();
}

} // namespace ui
