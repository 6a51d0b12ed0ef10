#pragma once

#include <QObject>
#include <QString>
#include <QThreadPool>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "grid_header.h"
#include "picture.h"
#include "relief_grid.h"
#include "relief_settings.h"
#include "view_settings.h"

class QLabel;
class QLineEdit;

namespace relief::ui {

class TReliefView;

/// What the window asks the relief view to draw.
struct TViewRequest {
    TReliefSettings settings;            // as typed
    std::optional<TMeshTexts> mesh;      // an STL export is chosen: its own boxes
    std::optional<double> exaggeration;  // how much higher the view draws heights; none: automatic
};

/// Keeps the relief view and the line of figures under it in step with the window's picture
/// and settings. The grid is built from the picture on a thread of its own; a text the export
/// could not use leaves the last good view and marks its box.
class TReliefPreview : public QObject {
    Q_OBJECT

  public:
    /// `boxes`: the edit box holding each setting; `templatePath`: the header template the
    /// export copies, whose size counts in the export's figures.
    TReliefPreview(TReliefView& view, QLabel& figures, std::function<TViewRequest()> readRequest,
                   std::map<TSettingField, QLineEdit*> boxes, std::string templatePath,
                   QObject* parent);
    /// Waits for any work still reading the picture.
    ~TReliefPreview() override;

    /// The picture to show from now on (null: none); first waits for any work still reading the
    /// one before, which the caller may then release.
    void SetPicture(const TPicture8* picture, int pictureWidth, int pictureHeight);
    /// Whether the view is on screen; a hidden view is not drawn.
    void SetActive(bool active);
    /// Reads the settings again and redraws.
    void SettingsChanged();
    /// True while a grid, a frame or the export's figures are still being made.
    bool Busy() const;
    /// The matrix width the window has just shown in its box: what an Enter there last applied.
    /// Any other text in the box is marked as not applied.
    void MatrixWidthApplied(const QString& text);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void GridBuilt(std::shared_ptr<const TReliefGrid> grid, std::uint64_t generation);
    void Refresh();
    /// Counts what the export of `settings` would write, on the picture's thread; a request
    /// made while one is counted replaces any other waiting.
    void Measure(TReliefSettings settings);
    void Measured(const std::string& text, std::optional<std::int64_t> bytes,
                  const std::optional<TDrawingBox>& box, std::uint64_t generation);
    /// Marks the boxes of `problems`, and the matrix width's box while its text is not applied.
    void MarkBoxes(const std::vector<TViewProblem>& problems);
    /// Whether the matrix width's text is applied, and if not, a problem of it; a number not
    /// applied yet has no error.
    std::optional<TViewProblem> UnappliedMatrixWidth() const;
    /// The line naming the boxes not applied, from the top of the window down.
    QString UnappliedLine() const;
    void ShowFigures();
    /// Of `notes`, those that fit on the last line under the lines `above`, as that line; the
    /// label's tip holds them all when some do not fit.
    QStringList FittingNotes(const QString& above, const QStringList& notes);
    void StopPictureWork();

    TReliefView& view_;
    QLabel& figures_;
    std::function<TViewRequest()> readRequest_;
    std::map<TSettingField, QLineEdit*> boxes_;
    std::map<TSettingField, QString> ownTips_;  // each box's tip while its text is good
    std::string templatePath_;
    const TPicture8* picture_ = nullptr;
    int pictureWidth_ = 0;
    int pictureHeight_ = 0;
    std::shared_ptr<const TReliefGrid> grid_;
    std::optional<TViewSettings> drawn_;  // the last settings the export could use
    std::vector<TViewProblem> problems_;
    QString appliedWidth_;
    bool active_ = false;
    bool building_ = false;
    bool measuring_ = false;
    std::optional<TReliefSettings> measureWaiting_;
    std::string exportFigures_;
    std::optional<std::int64_t> exportBytes_;  // of exportFigures_, when it counted them
    std::optional<TDrawingBox> drawingBox_;    // the true geometry's extents, counted for drawn_
    // Counts pictures: work finished for an earlier one is dropped.
    std::uint64_t generation_ = 0;
    std::atomic<bool> stop_{false};
    QThreadPool picturePool_;
};

}  // namespace relief::ui
