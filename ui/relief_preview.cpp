#include "relief_preview.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <algorithm>

#include "drawing_size.h"
#include "error_messages.h"
#include "relief_view.h"
#include "setting_messages.h"
#include "stl_mesh.h"
#include "view_figures.h"

namespace relief::ui {
namespace {

const char* const kWrongProperty = "reliefWrong";
// A palette rather than a style sheet: a style sheet gives the box the sizes of another style,
// which with some fonts are taller, and the window would grow with every box marked.
const QColor kWrongBackground(0xff, 0xc8, 0xc0);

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
    figures_.installEventFilter(this);
    if (const auto width = boxes_.find(TSettingField::sfMatrixWidth); width != boxes_.end()) {
        connect(width->second, &QLineEdit::textChanged, this, [this] {
            MarkBoxes(active_ && grid_ ? problems_ : std::vector<TViewProblem>{});
            ShowFigures();
        });
    }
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
    exportBytes_.reset();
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

void TReliefPreview::MatrixWidthApplied(const QString& text) {
    appliedWidth_ = text;
    MarkBoxes(active_ && grid_ ? problems_ : std::vector<TViewProblem>{});
    ShowFigures();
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
            exportBytes_ = StlFileBytes(triangles);
            exportFigures_ =
                MeshFigures(triangles, *exportBytes_, request.settings.decimalSeparator);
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
        std::optional<std::int64_t> bytes;
        std::optional<TDrawingBox> box;
        try {
            const TDrawingSize size =
                MeasureDrawing(ReadReliefPlan(settings, picture->Width(), picture->Height()),
                               *picture, width, height, TemplateCopySize(templatePath_));
            text = ExportFigures(settings.mode, size.entities, size.bytes, size.exact,
                                 settings.decimalSeparator, settings.geometry);
            bytes = size.bytes;
            if (settings.trueGeometry)
                box = size.box;
        } catch (const std::exception& error) {
            text = "экспорт: " +
                   OneLine(ErrorText(error, settings.decimalSeparator, "Подсчёт не выполнен").text);
        }
        QMetaObject::invokeMethod(
            this, [this, text, bytes, box, generation] { Measured(text, bytes, box, generation); },
            Qt::QueuedConnection);
    });
}

void TReliefPreview::Measured(const std::string& text, std::optional<std::int64_t> bytes,
                              const std::optional<TDrawingBox>& box, std::uint64_t generation) {
    // A count for the picture before: SetPicture has already set all of this afresh.
    if (generation != generation_)
        return;
    measuring_ = false;
    // A mesh chosen meanwhile has its own figures.
    if (!drawn_ || !drawn_->mesh) {
        exportFigures_ = text;
        exportBytes_ = bytes;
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
    const std::optional<TViewProblem> width = UnappliedMatrixWidth();
    for (const auto& [field, box] : boxes_) {
        const TViewProblem* problem = width && width->field == field ? &*width : nullptr;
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
        QPalette marked;  // nothing of its own: all as the window's
        if (wrong)
            marked.setColor(QPalette::Base, kWrongBackground);
        box->setPalette(marked);
        box->setToolTip(why);
    }
}

std::optional<TViewProblem> TReliefPreview::UnappliedMatrixWidth() const {
    const auto found = boxes_.find(TSettingField::sfMatrixWidth);
    if (!picture_ || found == boxes_.end() || found->second->text() == appliedWidth_)
        return std::nullopt;
    const std::string separator = QLocale().decimalPoint().toStdString();
    try {
        ParseFixed4(TSettingField::sfMatrixWidth, found->second->text().toStdString(), separator);
    } catch (const TConversionError& error) {
        return TViewProblem{TSettingField::sfMatrixWidth, error.what(), false,
                            ConversionMessage(error.Fault(), separator), std::current_exception()};
    }
    return TViewProblem{TSettingField::sfMatrixWidth, {}, false, kMatrixWidthNotApplied, {}};
}

QString TReliefPreview::UnappliedLine() const {
    std::vector<TSettingField> fields;
    for (const TViewProblem& problem : problems_)
        fields.push_back(problem.field);
    const std::optional<TViewProblem> width = UnappliedMatrixWidth();
    if (width && width->error)
        fields.push_back(width->field);
    // As the eye reads the window: rows from the top, boxes of a row from the left.
    auto place = [this](TSettingField field) {
        const QWidget* box = boxes_.at(field);
        const QPoint at = box->mapTo(box->window(), QPoint());
        return std::pair(at.y(), at.x());
    };
    std::stable_sort(fields.begin(), fields.end(),
                     [&](TSettingField a, TSettingField b) { return place(a) < place(b); });
    QStringList parts;
    if (!fields.empty())
        parts << QString::fromStdString(UnappliedBoxesLine(fields));
    if (width && !width->error)
        parts << QString::fromUtf8(kMatrixWidthNotAppliedLine);
    return parts.join("; ");
}

void TReliefPreview::ShowFigures() {
    figures_.setToolTip(QString());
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
    if (!problems_.empty() || UnappliedMatrixWidth()) {
        lines << UnappliedLine();
    } else {
        QStringList warnings;
        for (const TDrawingWarning warning : DrawingWarnings(*drawn_, grid_->DarkestSum()))
            warnings << QString::fromStdString(DrawingWarningText(warning));
        for (const TSettingNote note :
             SettingNotes(*drawn_, grid_->PictureWidth(), grid_->PictureHeight(), exportBytes_))
            warnings << QString::fromStdString(SettingNoteText(note));
        lines << FittingNotes(lines.join('\n'), warnings);
    }
    figures_.setText(lines.join('\n'));
}

QStringList TReliefPreview::FittingNotes(const QString& above, const QStringList& notes) {
    // The warnings come first; what does not fit is in the tip, never over the label's edge.
    const QRect room = figures_.contentsRect();
    auto fits = [&](const QStringList& shown) {
        const QRect needed = figures_.fontMetrics().boundingRect(
            QRect(0, 0, room.width(), 1 << 20), Qt::TextWordWrap, above + '\n' + shown.join("; "));
        return needed.height() <= room.height();
    };
    QStringList shown;
    for (const QString& note : notes) {
        if (!fits(shown + QStringList{note}))
            break;
        shown << note;
    }
    figures_.setToolTip(shown.size() < notes.size() ? notes.join('\n') : QString());
    if (shown.isEmpty())
        return {};
    return {shown.join("; ")};
}

bool TReliefPreview::eventFilter(QObject* watched, QEvent* event) {
    // A narrower label holds fewer notes.
    if (watched == &figures_ && event->type() == QEvent::Resize)
        ShowFigures();
    return false;
}

}  // namespace relief::ui
