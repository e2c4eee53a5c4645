#include "ui/home/backdrop_picture.h"

#include "base/hand_over.h"
#include "base/stop.h"

#include <QImageReader>
#include <QQuickWindow>
#include <QSGGeometryNode>
#include <QSGTextureMaterial>

#include <cmath>
#include <numbers>

namespace ui {
namespace {

constexpr int segments_per_corner = 12;

/// Owns the texture that its material shows.
class PictureNode : public QSGGeometryNode {
public:
    PictureNode() : geometry_(QSGGeometry::defaultAttributes_TexturedPoint2D(), 0) {
        geometry_.setDrawingMode(QSGGeometry::DrawTriangles);
        setGeometry(&geometry_);
        // The landscape is drawn in big square pixels.
        material_.setFiltering(QSGTexture::Nearest);
        setMaterial(&material_);
    }

    void show(std::unique_ptr<QSGTexture> texture) {
        texture_ = std::move(texture);
        material_.setTexture(texture_.get());
        markDirty(DirtyMaterial);
    }
    QSGTexture* texture() const { return texture_.get(); }
    QSGGeometry& geometry() { return geometry_; }

private:
    QSGGeometry geometry_;
    QSGOpaqueTextureMaterial material_;
    std::unique_ptr<QSGTexture> texture_;
};

/// The outline of a rectangle with rounded corners, clockwise from the top left.
std::vector<QPointF> outline(const QSizeF& size, qreal radius) {
    radius = std::clamp(radius, 0.0, std::min(size.width(), size.height()) / 2);
    const std::array<QPointF, 4> centres{QPointF(radius, radius), QPointF(size.width() - radius, radius),
                                         QPointF(size.width() - radius, size.height() - radius),
                                         QPointF(radius, size.height() - radius)};
    std::vector<QPointF> points;
    for (std::size_t corner = 0; corner < centres.size(); ++corner) {
        const qreal start = std::numbers::pi * (1 + 0.5 * static_cast<qreal>(corner));
        const int steps = radius > 0 ? segments_per_corner : 0;
        for (int step = 0; step <= steps; ++step) {
            const qreal angle = start + std::numbers::pi / 2 * step / std::max(steps, 1);
            points.push_back(centres[corner] + radius * QPointF(std::cos(angle), std::sin(angle)));
        }
    }
    return points;
}

/// The part of the texture that covers `size` with the picture's aspect kept, its middle kept.
QRectF covered_part(const QSizeF& size, const QSize& picture, const QRectF& texture) {
    const qreal scale = std::max(size.width() / picture.width(), size.height() / picture.height());
    const qreal width = size.width() / scale / picture.width();
    const qreal height = size.height() / scale / picture.height();
    return {texture.x() + texture.width() * (1 - width) / 2, texture.y() + texture.height() * (1 - height) / 2,
            texture.width() * width, texture.height() * height};
}

} // namespace

BackdropPicture::BackdropPicture(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemHasContents);
    decoder_ = base::Thread([this] {
        QImageReader reader(":/assets/backdrop/dusk.png", "png");
        reader.setAutoDetectImageFormat(false);
        base::hand_over(*this, [this, picture = reader.read()] {
            picture_ = picture;
            picture_changed_ = true;
            update();
        });
    });
}

BackdropPicture::~BackdropPicture() = default;

void BackdropPicture::set_radius(qreal radius) {
    if (radius == radius_)
        return;
    radius_ = radius;
    Q_EMIT radius_changed();
    update();
}

void BackdropPicture::geometryChange(const QRectF& now, const QRectF& before) {
    QQuickItem::geometryChange(now, before);
    if (now.size() != before.size())
        update();
}

QSGNode* BackdropPicture::updatePaintNode(QSGNode* old, UpdatePaintNodeData* /*data*/) {
    auto* node = static_cast<PictureNode*>(old);
    if (picture_.isNull() || width() <= 0 || height() <= 0) {
        delete node;
        return nullptr;
    }
    if (!node)
        node = new PictureNode;
    if (picture_changed_ || !node->texture()) {
        node->show(std::unique_ptr<QSGTexture>(window()->createTextureFromImage(picture_)));
        picture_changed_ = false;
    }

    const QSizeF size(width(), height());
    const QPointF middle(width() / 2, height() / 2);
    const QRectF part = covered_part(size, picture_.size(), node->texture()->normalizedTextureSubRect());
    const auto texel = [&](QPointF point) {
        return QPointF(part.x() + part.width() * point.x() / size.width(),
                       part.y() + part.height() * point.y() / size.height());
    };
    const std::vector<QPointF> points = outline(size, radius_);

    // A fan around the middle, as plain triangles.
    QSGGeometry& geometry = node->geometry();
    geometry.allocate(static_cast<int>(points.size() * 3));
    QSGGeometry::TexturedPoint2D* vertex = geometry.vertexDataAsTexturedPoint2D();
    for (std::size_t index = 0; index < points.size(); ++index) {
        for (const QPointF point : {middle, points[index], points[(index + 1) % points.size()]}) {
            const QPointF at = texel(point);
            (vertex++)->set(static_cast<float>(point.x()), static_cast<float>(point.y()), static_cast<float>(at.x()),
                            static_cast<float>(at.y()));
        }
    }
    node->markDirty(QSGNode::DirtyGeometry);
    return node;
}

} // namespace ui
