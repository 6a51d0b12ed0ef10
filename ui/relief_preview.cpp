#include "relief_preview.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>

#include "drawing_size.h"
#include "relief_view.h"
#include "view_figures.h"

namespace relief::ui {
namespace {

const char* const kWrongProperty = "reliefWrong";
const char* const kWrongStyle = "QLineEdit { background: #ffc8c0; }";

/// The box's caption in the window.
QString Caption(TViewField field) {
    switch (field) {
        case TViewField::vfMaxDepth:
            return "МАХ глубина/высота";
        case TViewField::vfScale:
            return "масштаб";
        case TViewField::vfMatrixHeight:
            return "высота матрицы";
        case TViewField::vfLineStep:
            return "шаг между строками";
        case TViewField::vfThreshold:
            return "граница";
    }
    return {};
}

}  // namespace

TReliefPreview::TReliefPreview(TReliefView& view, QLabel& figures,
                               std::function<TReliefSettings()> readSettings,
                               std::map<TViewField, QLineEdit*> boxes, std::string templatePath,
                               QObject* parent)
    : QObject(parent),
      view_(view),
      figures_(figures),
      readSettings_(std::move(readSettings)),
      boxes_(std::move(boxes)),
      templatePath_(std::move(templatePath)) {
    setObjectName("ReliefPreview");
    picturePool_.setMaxThreadCount(1);
    // Room for every line it may show, so the view never changes size while the user types.
    figures_.setFixedHeight(4 * figures_.fontMetrics().lineSpacing() + 4);
    connect(&view_, &TReliefView::FrameShown, this, &TReliefPreview::ShowFigures);
    ShowFigures();
}

TReliefPreview::~TReliefPreview() {
    StopPictureWork();
}

void TReliefPreview::StopPictureWork() {
    stop_ = true;
    picturePool_.waitForDone();
    stop_ = false;
}

void TReliefPreview::SetPicture(const TPicture8* picture, int pictureWidth, int pictureHeight) {
    StopPictureWork();
    ++generation_;
    picture_ = picture;
    pictureWidth_ = pictureWidth;
    pictureHeight_ = pictureHeight;
    grid_.reset();
    drawn_.reset();
    measuring_ = false;
    measureWaiting_.reset();
    exportFigures_.clear();
    view_.Clear();
    building_ = picture_ != nullptr;
    ShowFigures();
    if (!picture_)
        return;
    picturePool_.start([this, picture, generation = generation_] {
        auto grid = std::make_shared<const TReliefGrid>(*picture, kViewCellBudget, &stop_);
        QMetaObject::invokeMethod(
            this, [this, grid, generation] { GridBuilt(grid, generation); }, Qt::QueuedConnection);
    });
}

void TReliefPreview::GridBuilt(std::shared_ptr<const TReliefGrid> grid, std::uint64_t generation) {
    if (generation != generation_)
        return;
    building_ = false;
    if (!grid->Complete())
        return;
    grid_ = std::move(grid);
    Refresh();
}

void TReliefPreview::SetActive(bool active) {
    active_ = active;
    Refresh();
}

void TReliefPreview::SettingsChanged() {
    Refresh();
}

bool TReliefPreview::Busy() const {
    return building_ || measuring_ || view_.Busy();
}

void TReliefPreview::Refresh() {
    if (!active_ || !grid_) {
        MarkBoxes({});
        return;
    }
    TReliefSettings settings = readSettings_();
    TViewReading reading = ReadViewSettings(settings, grid_->PictureWidth());
    MarkBoxes(reading.problems);
    problems_ = std::move(reading.problems);
    if (reading.settings) {
        drawn_ = reading.settings;
        view_.Show(grid_, *reading.settings);
        Measure(std::move(settings));
    }
    ShowFigures();
}

void TReliefPreview::Measure(TReliefSettings settings) {
    if (measuring_) {
        measureWaiting_ = std::move(settings);
        return;
    }
    measuring_ = true;
    // The picture stays while this runs: SetPicture waits for the pool first.
    picturePool_.start([this, settings = std::move(settings), picture = picture_,
                        width = pictureWidth_, height = pictureHeight_, generation = generation_] {
        std::string text;
        try {
            const TDrawingSize size =
                MeasureDrawing(settings, *picture, width, height, TemplateCopyBytes(templatePath_));
            text = ExportFigures(settings.mode, size.entities, size.bytes, size.exact,
                                 settings.decimalSeparator, settings.geometry);
        } catch (const std::exception& error) {
            text = std::string("экспорт: ") + error.what();
        }
        QMetaObject::invokeMethod(
            this, [this, text, generation] { Measured(text, generation); }, Qt::QueuedConnection);
    });
}

void TReliefPreview::Measured(const std::string& text, std::uint64_t generation) {
    // A count for the picture before: SetPicture has already set all of this afresh.
    if (generation != generation_)
        return;
    measuring_ = false;
    exportFigures_ = text;
    if (measureWaiting_) {
        TReliefSettings next = std::move(*measureWaiting_);
        measureWaiting_.reset();
        Measure(std::move(next));
    }
    ShowFigures();
}

void TReliefPreview::MarkBoxes(const std::vector<TViewProblem>& problems) {
    for (const auto& [field, box] : boxes_) {
        const TViewProblem* problem = nullptr;
        for (const TViewProblem& each : problems) {
            if (each.field == field)
                problem = &each;
        }
        const bool wrong = problem != nullptr;
        const QString why = wrong ? QString::fromStdString(problem->message) : QString();
        // Restyling a box on every key press would flicker it.
        if (box->property(kWrongProperty).toBool() == wrong && box->toolTip() == why)
            continue;
        box->setProperty(kWrongProperty, wrong);
        box->setStyleSheet(wrong ? kWrongStyle : "");
        box->setToolTip(why);
    }
}

void TReliefPreview::SetMeshFigures(std::optional<QString> figures) {
    meshFigures_ = std::move(figures);
    ShowFigures();
}

void TReliefPreview::ShowFigures() {
    if (!picture_) {
        figures_.setText("откройте рисунок, чтобы увидеть рельеф");
        return;
    }
    if (!grid_ || !drawn_) {
        figures_.setText(building_ ? "рельеф строится…" : "");
        return;
    }
    const std::string separator = QLocale().decimalPoint().toStdString();
    QStringList lines;
    TReliefFrame frame;
    frame.profiles = view_.Profiles();
    frame.profileEvery = view_.ProfileEvery();
    frame.lastProfile = view_.LastProfile();
    lines << QString::fromStdString(ReliefFigures(*grid_, *drawn_, frame, separator));
    if (meshFigures_) {
        lines << *meshFigures_;
    } else {
        lines << QString::fromStdString(exportFigures_.empty() ? "экспорт: считается…"
                                                               : exportFigures_);
    }
    if (!problems_.empty()) {
        QStringList boxes;
        for (const TViewProblem& problem : problems_)
            boxes << Caption(problem.field);
        lines << "не применено, исправьте: " + boxes.join(", ");
    }
    figures_.setText(lines.join('\n'));
}

}  // namespace relief::ui
