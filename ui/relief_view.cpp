/*
 * Turns each change of grid, settings, angles or size into a drawing job and paints the finished
 * image. Request gathers the job on the widget's thread, Start renders it on the pool's thread,
 * and a queued call brings the result to Shown, which first starts a waiting job and then puts the
 * image on screen. drawing_ and waiting_ are touched on the widget's thread alone, so they need no
 * lock. The generation number travels with the job and tells whether its grid is still the current
 * one.
 */
#include "relief_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "frame_image.h"

namespace relief::ui {
namespace {

constexpr double kDegreesPerPixel = 0.4;
constexpr double kMinZoom = 0.25;
constexpr double kMaxZoom = 40;
const QColor kEmptyBackground(52, 56, 64);

}  // namespace

TReliefView::TReliefView(QWidget* parent) : QWidget(parent) {
    pool_.setMaxThreadCount(1);
    setMinimumSize(120, 90);
    setCursor(Qt::OpenHandCursor);
}

TReliefView::~TReliefView() {
    pool_.waitForDone();
}

void TReliefView::Show(std::shared_ptr<const TReliefGrid> grid, const TViewSettings& settings) {
    // New settings for the same grid keep the number, so the frame in progress still shows until
    // its successor is ready.
    if (grid != grid_)
        ++generation_;
    grid_ = std::move(grid);
    settings_ = settings;
    Request();
}

void TReliefView::Clear() {
    // A frame still being drawn would otherwise come back after the view was emptied.
    ++generation_;
    grid_.reset();
    settings_.reset();
    waiting_.reset();
    frame_ = QImage();
    profiles_ = 0;
    profileEvery_ = 1;
    update();
}

void TReliefView::SetAngles(const TViewAngles& angles) {
    angles_ = angles;
    angles_.elevation = std::clamp(angles_.elevation, 0.0, 90.0);
    angles_.zoom = std::clamp(angles_.zoom, kMinZoom, kMaxZoom);
    Request();
}

void TReliefView::Request() {
    if (!grid_ || !settings_)
        return;
    // Frames are rendered in device pixels: a view 400 wide at a ratio of 1.5 gets 600 pixels, and
    // the ratio set on the image paints them 400 wide again.
    const qreal ratio = devicePixelRatioF();
    TJob job{grid_,
             *settings_,
             angles_,
             static_cast<int>(std::lround(width() * ratio)),
             static_cast<int>(std::lround(height() * ratio)),
             ratio,
             generation_};
    if (drawing_) {
        waiting_ = std::move(job);
        return;
    }
    Start(std::move(job));
}

void TReliefView::Start(TJob job) {
    drawing_ = true;
    pool_.start([this, job = std::move(job)] {
        TReliefFrame frame =
            RenderRelief(*job.grid, job.settings, job.angles, job.width, job.height, &buffers_);
        QImage image = ImageOfFrame(frame);
        image.setDevicePixelRatio(job.pixelRatio);
        frame.pixels = {};
        // Queued to this view's thread; the destructor waits for this task, and Qt drops the
        // call if the view is gone by the time it would run.
        QMetaObject::invokeMethod(
            this,
            [this, image, frame = std::move(frame), generation = job.generation] {
                Shown(image, frame, generation);
            },
            Qt::QueuedConnection);
    });
}

void TReliefView::Shown(const QImage& image, const TReliefFrame& figures,
                        std::uint64_t generation) {
    drawing_ = false;
    // This comes before the generation check because a dropped frame must still hand the thread
    // on; otherwise the waiting job would sit there until another request.
    if (waiting_) {
        TJob next = std::move(*waiting_);
        waiting_.reset();
        Start(std::move(next));
    }
    if (generation != generation_)
        return;
    frame_ = image;
    profiles_ = figures.profiles;
    profileEvery_ = figures.profileEvery;
    lastProfile_ = figures.lastProfile;
    update();
    emit FrameShown();
}

void TReliefView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kEmptyBackground);
    if (!frame_.isNull())
        painter.drawImage(QPoint(0, 0), frame_);
}

void TReliefView::resizeEvent(QResizeEvent*) {
    Request();
}

void TReliefView::mousePressEvent(QMouseEvent* event) {
    dragFrom_ = event->position().toPoint();
    setCursor(Qt::ClosedHandCursor);
}

void TReliefView::mouseReleaseEvent(QMouseEvent*) {
    setCursor(Qt::OpenHandCursor);
}

void TReliefView::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPoint at = event->position().toPoint();
    const QPoint moved = at - dragFrom_;
    // Measured from the previous move, not from the press: 10 pixels to the right take 4 degrees
    // off the azimuth.
    dragFrom_ = at;
    TViewAngles angles = angles_;
    // The relief follows the hand: dragging right turns it right, dragging down tips its far
    // edge towards the viewer.
    angles.azimuth = std::fmod(angles.azimuth - moved.x() * kDegreesPerPixel, 360.0);
    angles.elevation += moved.y() * kDegreesPerPixel;
    SetAngles(angles);
}

void TReliefView::mouseDoubleClickEvent(QMouseEvent*) {
    SetAngles(TViewAngles{});
}

void TReliefView::wheelEvent(QWheelEvent* event) {
    TViewAngles angles = angles_;
    // A usual wheel notch is 120 units, so it multiplies the zoom by 1.15, and a notch back undoes
    // it; finer steps take a fractional power.
    angles.zoom *= std::pow(1.15, event->angleDelta().y() / 120.0);
    SetAngles(angles);
}

}  // namespace relief::ui
