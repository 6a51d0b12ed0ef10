#pragma once

#include <QImage>
#include <QPoint>
#include <QThreadPool>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>

#include "relief_grid.h"
#include "relief_render.h"
#include "view_settings.h"

namespace relief::ui {

/// The relief as the export would shape it: drag to turn and tilt, wheel to zoom, double-click
/// for the three-quarter view again. Frames are drawn on a thread of their own; a request made
/// while one is drawn replaces any other still waiting, so typing never waits for a frame.
class TReliefView : public QWidget {
    Q_OBJECT

  public:
    explicit TReliefView(QWidget* parent = nullptr);
    /// Waits for the frame being drawn.
    ~TReliefView() override;

    /// Draws the grid with these settings from now on.
    void Show(std::shared_ptr<const TReliefGrid> grid, const TViewSettings& settings);
    /// Shows nothing until the next Show.
    void Clear();
    const TViewAngles& Angles() const { return angles_; }
    void SetAngles(const TViewAngles& angles);
    /// The frame on screen; null before the first.
    const QImage& Frame() const { return frame_; }
    /// The profiles the export writes and every how many of them the frame on screen draws.
    std::int64_t Profiles() const { return profiles_; }
    std::int64_t ProfileEvery() const { return profileEvery_; }
    /// The position of the last profile, in drawing units from the picture's top.
    double LastProfile() const { return lastProfile_; }
    /// True while a frame is drawn or waits to be.
    bool Busy() const { return drawing_ || waiting_.has_value(); }

  signals:
    /// A new frame is on screen.
    void FrameShown();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    /// What one frame needs; the grid is shared, never copied.
    struct TJob {
        std::shared_ptr<const TReliefGrid> grid;
        TViewSettings settings;
        TViewAngles angles;
        int width = 0;
        int height = 0;
        qreal pixelRatio = 1;
        std::uint64_t generation = 0;
    };

    /// Asks for a frame of the current grid, settings, angles and size.
    void Request();
    void Start(TJob job);
    void Shown(const QImage& image, const TReliefFrame& figures, std::uint64_t generation);

    std::shared_ptr<const TReliefGrid> grid_;
    std::optional<TViewSettings> settings_;
    TViewAngles angles_;
    QImage frame_;
    std::int64_t profiles_ = 0;
    std::int64_t profileEvery_ = 1;
    double lastProfile_ = 0;
    // Counts the pictures shown: a frame drawn for an earlier one is dropped.
    std::uint64_t generation_ = 0;
    QPoint dragFrom_;
    bool drawing_ = false;
    std::optional<TJob> waiting_;
    // Used by the drawing thread only, one frame at a time.
    TRenderBuffers buffers_;
    QThreadPool pool_;
};

}  // namespace relief::ui
