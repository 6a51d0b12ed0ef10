#include "relief_preview.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>

#include "drawing_size.h"
#include "error_messages.h"
#include "relief_view.h"
#include "setting_messages.h"
#include "stl_mesh.h"
#include "view_figures.h"

namespace relief::ui {
namespace {

const char* const kWrongProperty = "reliefWrong";
const char* const kWrongStyle = "QLineEdit { background: #ffc8c0; }";

/// The lines the figures under the view may take: the matrix (two for the true geometry's
/// extents of many digits), the profiles, the export, and a warning or the boxes at fault
/// (two for the longest).
constexpr int kFigureLines = 6;

/// A text for a tooltip, wrapped to a readable width with its line breaks kept.
QString WrappedTip(const std::string& text) {
    return QStringLiteral("<p style='white-space:pre-wrap'>%1</p>")
        .arg(QString::fromStdString(text).toHtmlEscaped());
}

/// An error said on one line.
std::string OneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n')
            c = ' ';
    }
    return text;
}

}  // namespace

TReliefPreview::TReliefPreview(TReliefView& view, QLabel& figures,
                               std::function<TViewRequest()> readRequest,
                               std::map<TSettingField, QLineEdit*> boxes, std::string templatePath,
                               QObject* parent)
    : QObject(parent),
      view_(view),
      figures_(figures),
      readRequest_(std::move(readRequest)),
      boxes_(std::move(boxes)),
      templatePath_(std::move(templatePath)) {
    setObjectName("ReliefPreview");
    picturePool_.setMaxThreadCount(1);
    // Room for every line it may show, and no say in the window's width, so that neither the
    // view nor the window changes size while the user types.
    figures_.setFixedHeight(kFigureLines * figures_.fontMetrics().lineSpacing() + 4);
    figures_.setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    for (const auto& [field, box] : boxes_)
        ownTips_[field] = box->toolTip();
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
    drawingBox_.reset();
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
    TViewRequest request = readRequest_();
    const TReliefPlan plan =
        ReadReliefPlan(request.settings, grid_->PictureWidth(), grid_->PictureHeight());
    TViewReading reading =
        request.mesh ? ReadMeshViewSettings(plan, *request.mesh) : ReadViewSettings(plan);
    MarkBoxes(reading.problems);
    problems_ = std::move(reading.problems);
    if (reading.settings) {
        TViewSettings& settings = *reading.settings;
        settings.exaggeration = request.exaggeration.value_or(AutoExaggeration(*grid_, settings));
        drawn_ = settings;
        view_.Show(grid_, settings);
        if (settings.mesh) {
            // Counted at once: the mesh's size does not depend on the pixels.
            const std::uint64_t triangles =
                MeshTriangleCount(pictureWidth_, pictureHeight_, *settings.mesh);
            exportFigures_ =
                MeshFigures(triangles, StlFileBytes(triangles), request.settings.decimalSeparator);
        } else {
            // Until counted anew, the extents shown are the view's own, of these settings.
            drawingBox_.reset();
            Measure(std::move(request.settings));
        }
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
        std::optional<TDrawingBox> box;
        try {
            const TDrawingSize size =
                MeasureDrawing(ReadReliefPlan(settings, picture->Width(), picture->Height()),
                               *picture, width, height, TemplateCopySize(templatePath_));
            text = ExportFigures(settings.mode, size.entities, size.bytes, size.exact,
                                 settings.decimalSeparator, settings.geometry);
            if (settings.trueGeometry)
                box = size.box;
        } catch (const std::exception& error) {
            text = "экспорт: " +
                   OneLine(ErrorText(error, settings.decimalSeparator, "Подсчёт не выполнен").text);
        }
        QMetaObject::invokeMethod(
            this, [this, text, box, generation] { Measured(text, box, generation); },
            Qt::QueuedConnection);
    });
}

void TReliefPreview::Measured(const std::string& text, const std::optional<TDrawingBox>& box,
                              std::uint64_t generation) {
    // A count for the picture before: SetPicture has already set all of this afresh.
    if (generation != generation_)
        return;
    measuring_ = false;
    // A mesh chosen meanwhile has its own figures.
    if (!drawn_ || !drawn_->mesh) {
        exportFigures_ = text;
        // Extents of settings already changed again would be the wrong ones.
        drawingBox_ = measureWaiting_ ? std::nullopt : box;
    }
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
        // The box's own tip comes back once its text is good again.
        const QString why = wrong ? WrappedTip(problem->text) : ownTips_[field];
        // Restyling a box on every key press would flicker it.
        if (box->property(kWrongProperty).toBool() == wrong && box->toolTip() == why)
            continue;
        box->setProperty(kWrongProperty, wrong);
        box->setStyleSheet(wrong ? kWrongStyle : "");
        box->setToolTip(why);
    }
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
    lines << QString::fromStdString(
        ReliefFigures(*grid_, *drawn_, frame, separator, drawingBox_ ? &*drawingBox_ : nullptr));
    lines << QString::fromStdString(exportFigures_.empty() ? "экспорт: считается…"
                                                           : exportFigures_);
    if (!problems_.empty()) {
        std::vector<TSettingField> fields;
        for (const TViewProblem& problem : problems_)
            fields.push_back(problem.field);
        lines << QString::fromStdString(UnappliedBoxesLine(fields));
    } else {
        QStringList warnings;
        for (const TDrawingWarning warning : DrawingWarnings(*drawn_, grid_->DarkestSum()))
            warnings << QString::fromStdString(DrawingWarningText(warning));
        if (!warnings.isEmpty())
            lines << warnings.join("; ");
    }
    figures_.setText(lines.join('\n'));
}

}  // namespace relief::ui
