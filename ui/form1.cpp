/*
 * Drives the main window: it opens pictures, keeps scale and matrix size in step, feeds the relief
 * view, exports drawings or meshes, and samples the colour under the pointer on a timer. The
 * controls hold the settings as text, and document_ holds the open picture with its paths and
 * sizes. Window events still arrive during a load or export, so busy_ refuses a second command and
 * eventFilter drops input. A close during a task asks first, cancels through task_ and takes
 * effect in CloseIfAsked. The relief view borrows a pointer to document_.Picture and must be given
 * null before that picture changes.
 */
#include "form1.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImageReader>
#include <QLocale>
#include <QMimeData>
#include <QPixmap>
#include <QThreadPool>
#include <QTimer>
#include <condition_variable>
#include <exception>
#include <mutex>

#include "error_messages.h"
#include "errors.h"
#include "export_messages.h"
#include "export_progress.h"
#include "heights.h"
#include "long_task.h"
#include "matrix_sizing.h"
#include "output_name.h"
#include "pending_drawings.h"
#include "picture_image.h"
#include "picture_loader.h"
#include "relief_preview.h"
#include "relief_view.h"
#include "run_export.h"
#include "setting_messages.h"
#include "stl_mesh.h"
#include "template_lookup.h"
#include "ui_form1.h"

namespace relief::ui {

namespace {

/// Marks the window busy for as long as it lives.
class TBusy {
  public:
    // The destructor clears the flag rather than restoring its earlier value, so two of these must
    // not nest on one flag. The handlers keep to this by returning early while busy_ is set.
    explicit TBusy(bool& busy) : busy_(busy) { busy_ = true; }
    ~TBusy() { busy_ = false; }
    TBusy(const TBusy&) = delete;
    TBusy& operator=(const TBusy&) = delete;

  private:
    bool& busy_;
};

/// Points the window at its running task for as long as it lives; then withdraws the question
/// whether to stop it, if the user has not answered yet.
class TCurrentTask {
  public:
    // The slot keeps a bare pointer, so the task must outlive this object. Callers declare it
    // right after the task; being destroyed first, it empties the slot while the task still
    // exists.
    TCurrentTask(TLongTask*& slot, TStopQuestion& question, TLongTask& task)
        : slot_(slot), question_(question) {
        slot_ = &task;
    }
    ~TCurrentTask() {
        slot_ = nullptr;
        // Destroying the handle is what withdraws an unanswered question, so its callback cannot
        // arrive for a task that has ended.
        question_.asked.reset();
        question_.open = false;
    }
    TCurrentTask(const TCurrentTask&) = delete;
    TCurrentTask& operator=(const TCurrentTask&) = delete;

  private:
    TLongTask*& slot_;
    TStopQuestion& question_;
};

/// The heights the relief view may exaggerate by; the last choice, none, is automatic.
const std::pair<const char*, std::optional<double>> kExaggerations[] = {
    {"×1", 1}, {"×2", 2}, {"×5", 5}, {"×10", 10}, {"авто", std::nullopt}};

QString Text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

/// BMP files first, then every picture the readers of this installation know, then any file
/// (pictures are recognised by their content, whatever their name).
QString OpenFilter() {
    // A format named png becomes the pattern *.png; the patterns are joined by spaces, as Qt's
    // name filters expect.
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    return QStringLiteral("файлы BitMap (*.bmp);;все рисунки (%1);;все файлы (*)")
        .arg(patterns.join(' '));
}

/// The first local file among dropped URLs, or nothing.
QString DroppedFile(const QMimeData* data) {
    // Web links are skipped, and when several files are dropped only the first local one is used.
    // An empty result means there is nothing to open.
    if (!data || !data->hasUrls())
        return QString();
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            return url.toLocalFile();
    }
    return QString();
}

std::string TemplatePath() {
    return FindTemplate(QCoreApplication::applicationDirPath().toStdString());
}

}  // namespace

std::string LocaleDecimalSeparator() {
    return QLocale().decimalPoint().toStdString();
}

TForm1::TForm1(TDialogs& dialogs, TScreenSampler& sampler, QWidget* parent)
    : QWidget(parent),
      ui_(std::make_unique<Ui::TForm1>()),
      dialogs_(dialogs),
      sampler_(sampler),
      Timer1(new QTimer(this)) {
    ui_->setupUi(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(200);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    connect(ui_->Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(ui_->Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(ui_->Edit1, &QLineEdit::returnPressed, this,
            [this] { OpenPicture(ui_->Edit1->text()); });
    connect(ui_->Edit3, &QLineEdit::returnPressed, this, &TForm1::Edit3KeyPress);
    connect(ui_->Edit4, &QLineEdit::returnPressed, this, &TForm1::Edit4KeyPress);
    connect(ui_->Edit5, &QLineEdit::returnPressed, this, &TForm1::Edit5KeyPress);
    setAcceptDrops(true);
    // Installed on the application, the filter sees events bound for the child controls too, not
    // just those sent to the window itself.
    QCoreApplication::instance()->installEventFilter(this);
    // Each mode's own settings can be changed only while the mode is chosen.
    connect(ui_->RadioButton3, &QRadioButton::toggled, ui_->PolylineCheckBox, &QWidget::setEnabled);
    connect(ui_->MeshRadioButton, &QRadioButton::toggled, ui_->MeshBaseEdit, &QWidget::setEnabled);
    connect(ui_->MeshRadioButton, &QRadioButton::toggled, ui_->MeshStepEdit, &QWidget::setEnabled);
    // Both point exports check the threshold, so it stays open to correction in both.
    auto thresholdOpen = [this] {
        ui_->Edit7->setEnabled(ui_->RadioButton4->isChecked() || ui_->RadioButton5->isChecked());
    };
    connect(ui_->RadioButton4, &QRadioButton::toggled, this, thresholdOpen);
    connect(ui_->RadioButton5, &QRadioButton::toggled, this, thresholdOpen);
    // The toggled signal comes only on a change, so the starting state of the threshold box is set
    // by hand.
    thresholdOpen();
    // The entries must keep the order of kExaggerations, because the relief view's request uses
    // the chosen index to look up the factor. Filling the list before ConnectReliefView also means
    // that no signal reaches the preview yet.
    for (const auto& [text, factor] : kExaggerations)
        ui_->HeightExaggeration->addItem(Text(text));
    ConnectReliefView();
    Timer1->start();
}

// The members, document_ among them, are destroyed after this body but before the QWidget base
// deletes the child objects.
TForm1::~TForm1() {
    // The view's work reads the picture, which goes before the view does.
    reliefPreview_->SetPicture(nullptr, 0, 0);
}

void TForm1::ConnectReliefView() {
    // The callback builds a fresh request from the controls whenever it is called, with the texts
    // still unparsed. The pairs after it tie each setting to the box that holds it and must agree
    // with the boxes SettingsFromControls reads.
    reliefPreview_ = new TReliefPreview(
        *ui_->ReliefView1, *ui_->ReliefFigures,
        [this] {
            TViewRequest request{SettingsFromControls(), std::nullopt,
                                 kExaggerations[ui_->HeightExaggeration->currentIndex()].second};
            if (ui_->MeshRadioButton->isChecked())
                request.mesh = TMeshTexts{ui_->MeshStepEdit->text().toStdString(),
                                          ui_->MeshBaseEdit->text().toStdString()};
            return request;
        },
        {{TSettingField::sfMaxDepth, ui_->Edit2},
         {TSettingField::sfScale, ui_->Edit5},
         {TSettingField::sfMatrixWidth, ui_->Edit3},
         {TSettingField::sfMatrixHeight, ui_->Edit4},
         {TSettingField::sfLineStep, ui_->Edit6},
         {TSettingField::sfThreshold, ui_->Edit7},
         {TSettingField::sfMeshStep, ui_->MeshStepEdit},
         {TSettingField::sfMeshBase, ui_->MeshBaseEdit}},
        TemplatePath(), this);
    // Edit3 is left out of this list: a width is reported through MatrixWidthApplied once
    // zoom_matr has set it, not at each typed character.
    for (QLineEdit* box : {ui_->Edit2, ui_->Edit4, ui_->Edit5, ui_->Edit6, ui_->Edit7,
                           ui_->MeshStepEdit, ui_->MeshBaseEdit})
        connect(box, &QLineEdit::textChanged, reliefPreview_, &TReliefPreview::SettingsChanged);
    for (QRadioButton* button : {ui_->RadioButton1, ui_->RadioButton2, ui_->RadioButton3,
                                 ui_->RadioButton4, ui_->RadioButton5, ui_->MeshRadioButton}) {
        // Choosing another button emits toggled twice, once for the button switched off and once
        // for the one switched on, so the preview hears of one choice two times.
        connect(button, &QRadioButton::toggled, reliefPreview_, &TReliefPreview::SettingsChanged);
    }
    for (QCheckBox* box : {ui_->PolylineCheckBox, ui_->TrueGeometryCheckBox})
        connect(box, &QCheckBox::toggled, reliefPreview_, &TReliefPreview::SettingsChanged);
    connect(ui_->HeightExaggeration, &QComboBox::currentIndexChanged, reliefPreview_,
            &TReliefPreview::SettingsChanged);
    // Page 1 of the stack is the relief and page 0 the flat picture. The preview is told as well,
    // so that it knows whether its page is the one shown.
    connect(ui_->ReliefViewButton, &QRadioButton::toggled, this, [this](bool relief) {
        ui_->PictureStack->setCurrentIndex(relief ? 1 : 0);
        reliefPreview_->SetActive(relief);
    });
}

// Hands over the address of the picture inside document_, or null when none is open. The picture
// must stay in place until SetPicture is called again.
void TForm1::ShowPictureInRelief() {
    reliefPreview_->SetPicture(document_.Picture ? &*document_.Picture : nullptr,
                               document_.PictureWidth, document_.PictureHeight);
}

void TForm1::ShowStatus(const std::string& text, const QString& tip) {
    ui_->ExportStatus->setText(Text(text));
    ui_->ExportStatus->setToolTip(tip);
}

// Runs a handler's body and turns its exceptions into boxes. A cancelled task ends silently, since
// the user asked for it; for other errors ErrorText decides between a plain message and an error
// report. Code placed after a call to this still runs when the command has failed in one of these
// ways.
template <typename TCommand>
void TForm1::Guarded(TCommand&& command) {
    // Qt cannot carry an exception out of a slot, so each handler ends here.
    try {
        command();
    } catch (const TExportCancelled&) {
    } catch (const std::exception& error) {
        const TErrorText shown = ErrorText(error, LocaleDecimalSeparator(), "Команда не выполнена");
        if (shown.programMessage)
            dialogs_.ShowMessage(Text(shown.text));
        else
            dialogs_.ShowErrorReport(Text(shown.text));
    }
}

// Copies the boxes as typed, without converting them, so a half-typed number does no harm here and
// is judged only by the code that parses it.
TReliefSettings TForm1::SettingsFromControls() const {
    TReliefSettings settings;
    settings.maxDepth = ui_->Edit2->text().toStdString();
    settings.scale = ui_->Edit5->text().toStdString();
    settings.matrixWidth = ui_->Edit3->text().toStdString();
    settings.matrixHeight = ui_->Edit4->text().toStdString();
    settings.lineStep = ui_->Edit6->text().toStdString();
    settings.threshold = ui_->Edit7->text().toStdString();
    settings.concave = ui_->RadioButton1->isChecked();
    // Line profiles are the fallback: they are chosen for RadioButton3 and also while the mesh
    // button is checked. Callers that can make a mesh therefore test MeshRadioButton themselves.
    if (ui_->RadioButton4->isChecked()) {
        settings.mode = TExportMode::emPixelPoints;
    } else if (ui_->RadioButton5->isChecked()) {
        settings.mode = TExportMode::emThresholdPoints;
    } else {
        settings.mode = TExportMode::emLineProfiles;
    }
    if (ui_->PolylineCheckBox->isChecked())
        settings.geometry = TProfileGeometry::pgPolylines;
    settings.trueGeometry = ui_->TrueGeometryCheckBox->isChecked();
    settings.decimalSeparator = LocaleDecimalSeparator();
    return settings;
}

// Exports the open picture as a drawing or a mesh. Settings are read once at the start, then the
// guards are set up, the plan is read and the writer runs with the task for progress and
// cancelling. The outcome goes to the status line.
void TForm1::Button1Click() {
    if (busy_)
        return;
    // The earlier result is cleared first, so an export that fails does not leave the last success
    // on show.
    ShowStatus({});
    Guarded([this] {
        const TReliefSettings settings = SettingsFromControls();
        document_.ReliefSign = ReliefSign(settings);
        // Stands in when no picture is open, so the plan and the export receive an empty picture
        // instead of a null reference. It is declared out here because the reference taken below
        // lives until the export ends.
        const TPicture8 none;
        const bool mesh = ui_->MeshRadioButton->isChecked();
        // The mesh goes beside the drawing's name, and nowhere before a picture is opened.
        const QString output = mesh && !document_.PicturePath.isEmpty()
                                   ? Text(DeriveMeshPath(document_.PicturePath.toStdString()))
                                   : (mesh ? QString() : document_.OutputPath);
        // Done before the guards and the progress window exist, so an exception here goes straight
        // to Guarded with no task started.
        CheckOutputIsNotPicture(document_.PicturePath.toStdString(), output.toStdString());
        // The order of these three matters. They are destroyed in reverse: the window first
        // forgets the task and withdraws the question, then the task goes, and only then are
        // commands accepted again.
        const TBusy busy(busy_);
        TLongTask task(dialogs_, QStringLiteral("Экспорт"), progressDelay_);
        const TCurrentTask current(task_, stop_, task);
        // Set before the work starts, because closeEvent shows this text if the user closes the
        // window in the middle of it.
        stop_.question = QStringLiteral("Идёт экспорт. Остановить его и закрыть окно?");
        QElapsedTimer clock;
        clock.start();
        const TPicture8& picture = document_.Picture ? *document_.Picture : none;
        const TReliefPlan plan = ReadReliefPlan(settings, picture.Width(), picture.Height());
        platform::TSystemPendingDrawings drawings;
        const std::string fileName = QFileInfo(output).fileName().toStdString();
        TExportResult result;
        try {
            if (mesh) {
                // Both mesh texts are converted before RunMeshExport is called, so a bad step or
                // base ends the command before any triangle is made.
                const TMeshOptions options{ParseMeshStep(ui_->MeshStepEdit->text().toStdString()),
                                           ParseMeshBase(ui_->MeshBaseEdit->text().toStdString(),
                                                         settings.decimalSeparator)};
                result =
                    RunMeshExport(plan, options, picture, output.toStdString(), &task, &drawings);
            } else {
                result = RunExport(plan, picture, document_.PictureWidth, document_.PictureHeight,
                                   output.toStdString(), TemplatePath(), &task, &drawings);
            }
        } catch (const TExportCancelled&) {
            // Drawings replace their file only once complete, so one there now is the earlier.
            ShowStatus(CancelledExportSummary(fileName, QFileInfo::exists(output)), output);
            // Passed on so that Guarded ends the command without a box; the status line already
            // tells of the cancelling.
            throw;
        }
        // The clock counts nanoseconds, so 1500000000 becomes 1.5 seconds. It was started before
        // the plan was read, so that time is included.
        ShowStatus(ExportSummary(fileName, result.entities,
                                 mesh ? TWrittenItems::wiTriangles : TWrittenItems::wiEntities,
                                 result.bytes, static_cast<double>(clock.nsecsElapsed()) / 1e9,
                                 settings.decimalSeparator),
                   output);
    });
    // Reached after success, failure or cancelling alike. The guards inside the command are gone
    // by now, so the close finds no running task and is accepted.
    CloseIfAsked();
}

// Reads the picture on a pool thread while this thread keeps the progress window going. It returns
// the picture, rethrows the reader's error, or throws TExportCancelled when the user cancels.
TPicture8 TForm1::LoadKeepingWindowAlive(const QString& path) {
    // What the two threads share. The mutex covers picture, error and finished; progress is used
    // without it, so that reporting a row never waits for the window.
    struct TReading {
        std::mutex mutex;
        std::condition_variable done;
        TLoadProgress progress;
        std::optional<TPicture8> picture;
        std::exception_ptr error;
        bool finished = false;
    };
    // Owned by both threads: after a cancel this function leaves at once while the reader may
    // still be running, and whichever lets go last frees it.
    auto reading = std::make_shared<TReading>();
    // The path is copied into the task as a string, because the caller's reference may be gone
    // before the reader stops.
    QThreadPool::globalInstance()->start([reading, file = path.toStdString()] {
        std::optional<TPicture8> picture;
        std::exception_ptr error;
        try {
            picture = LoadPicture(file, &reading->progress);
        } catch (...) {
            // An exception cannot cross threads by itself, so it is stored and thrown again on the
            // window's thread.
            error = std::current_exception();
        }
        // The result and the finished flag change under one lock, so the waiting side cannot see
        // finished without the picture or the error.
        const std::lock_guard lock(reading->mutex);
        reading->picture = std::move(picture);
        reading->error = error;
        reading->finished = true;
        reading->done.notify_all();
    });
    const TBusy busy(busy_);
    TLongTask task(dialogs_, QStringLiteral("Открытие рисунка"), progressDelay_);
    const TCurrentTask current(task_, stop_, task);
    stop_.question = QStringLiteral("Идёт открытие рисунка. Прервать его и закрыть окно?");
    try {
        for (;;) {
            // Called without the lock, so the reader can deliver its result meanwhile. A cancel
            // surfaces here as TExportCancelled.
            task.Wait(reading->progress.fraction.load());
            std::unique_lock lock(reading->mutex);
            // Waits at most 20 ms before progress and cancelling are looked at again, yet wakes at
            // once when the reader is done. The predicate also catches a reader that finished
            // before the wait began.
            if (reading->done.wait_for(lock, std::chrono::milliseconds(20),
                                       [&] { return reading->finished; }))
                break;
        }
    } catch (const TExportCancelled&) {
        // The reading stops at its next row instead of holding a picture nobody will see.
        reading->progress.cancelled = true;
        throw;
    }
    // No lock is needed from here on: the reader has set finished, after which it no longer
    // touches these fields. Without an error the picture is present, so it can be dereferenced
    // below.
    if (reading->error)
        std::rethrow_exception(reading->error);
    return std::move(*reading->picture);
}

void TForm1::Button2Click() {
    if (busy_)
        return;
    // Beside the open picture, where the next one most likely lies.
    const QString folder = document_.PicturePath.isEmpty()
                               ? QString()
                               : QFileInfo(document_.PicturePath).absolutePath();
    const QString chosen = dialogs_.ChooseFileToOpen(OpenFilter(), folder);
    if (!chosen.isEmpty())
        OpenPicture(chosen);
}

// The button, the Enter key in the path box and a dropped file all lead here. The picture is first
// loaded into a local; only on success are document_, the labels, the matrix size and the relief
// view updated, in that order.
void TForm1::OpenPicture(const QString& path) {
    if (busy_ || path.isEmpty())
        return;
    // A path typed or given on the command line is taken from the current folder.
    const QString picturePath = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    // Nothing of the window changes until the picture is read: a failed or cancelled open
    // leaves the previous picture, its paths and sizes, ready to export as before.
    std::optional<TPicture8> loaded;
    try {
        // A cancel leaves loaded empty and says nothing. Errors are caught here instead of in
        // Guarded, so that the message can name the file and the path box can be put back
        // afterwards.
        loaded = LoadKeepingWindowAlive(picturePath);
    } catch (const TExportCancelled&) {
    } catch (const std::exception& error) {
        dialogs_.ShowErrorReport(
            Text(ErrorText(error, LocaleDecimalSeparator(),
                           "Рисунок " + picturePath.toStdString() + " не открыт")
                     .text));
    }
    if (!loaded) {
        // The path box names the picture an export would draw, not one typed and refused.
        if (document_.Picture)
            ui_->Edit1->setText(document_.PicturePath);
        // The early return skips the call at the end, and a close requested during the load must
        // take effect here too.
        CloseIfAsked();
        return;
    }
    document_.PicturePath = picturePath;
    document_.OutputPath = Text(DeriveOutputPath(picturePath.toStdString()));
    ui_->Edit1->setText(picturePath);
    // The drawing it names was the previous picture's.
    ShowStatus({});
    // The relief view reads the picture on other threads until it lets go of it.
    reliefPreview_->SetPicture(nullptr, 0, 0);
    document_.Picture = std::move(loaded);
    const TPicture8& picture = *document_.Picture;
    // The label takes the picture's own size, so it is shown unscaled, one pixel for one.
    ui_->Image1->setPixmap(QPixmap::fromImage(ImageOfPicture(picture), Qt::NoFormatConversion));
    ui_->Image1->resize(picture.Width(), picture.Height());
    ui_->Label2->setText(
        QStringLiteral("%1  x  %2  pixel").arg(picture.Width()).arg(picture.Height()));
    document_.PictureWidth = picture.Width();
    document_.PictureHeight = picture.Height();
    // The matrix boxes are refitted before the relief view gets the picture, so its first request
    // already carries sizes that belong to it.
    zoom_matr();
    ShowPictureInRelief();
    CloseIfAsked();
}

// Setting the text leaves the cursor at the end, which would scroll a long number and hide its
// leading digits; moving it to 0 shows the start.
void TForm1::ShowNumber(QLineEdit* box, const QString& number) {
    box->setText(number);
    box->setCursorPosition(0);
}

// Computes both matrix sides from the picture's pixels and the scale in Edit5. With no picture, or
// a scale that gives no width, it returns silently and leaves both boxes as they were.
void TForm1::zoom_matr() {
    if (!document_.Picture)
        return;
    const std::string separator = LocaleDecimalSeparator();
    const std::string scale = ui_->Edit5->text().toStdString();
    const auto width = MatrixSide(document_.Picture->Width(), scale, separator);
    if (!width)
        return;
    ShowNumber(ui_->Edit3, Text(*width));
    // The preview is given the width as it stands in the box, since edits of Edit3 are not
    // connected to it.
    reliefPreview_->MatrixWidthApplied(ui_->Edit3->text());
    if (const auto height = MatrixSide(document_.Picture->Height(), scale, separator)) {
        ShowNumber(ui_->Edit4, Text(*height));
    }
}

// Works backwards from a typed side to the scale, then lets zoom_matr derive both sides from that
// scale, so the typed side itself is rewritten too. The scale is computed before the box is
// touched: an exception leaves all the boxes unchanged.
void TForm1::ScaleFromMatrixSide(const QString& sideText, int pixels, TSettingField side) {
    Guarded([&] {
        ShowNumber(ui_->Edit5, Text(ScaleForMatrixSide(sideText.toStdString(), pixels,
                                                       LocaleDecimalSeparator(), side)));
        zoom_matr();
    });
}

// With no picture open the pixel count passed is 0, and ScaleForMatrixSide decides what to make of
// it.
void TForm1::Edit3KeyPress() {
    ScaleFromMatrixSide(ui_->Edit3->text(), document_.Picture ? document_.Picture->Width() : 0,
                        TSettingField::sfMatrixWidth);
}

void TForm1::Edit4KeyPress() {
    ScaleFromMatrixSide(ui_->Edit4->text(), document_.Picture ? document_.Picture->Height() : 0,
                        TSettingField::sfMatrixHeight);
}

void TForm1::Edit5KeyPress() {
    // The matrix size follows silently; a scale that does not convert is said at once rather
    // than at the next export.
    Guarded([this] {
        // The value is dropped; the call is made for its exception, which zoom_matr would not give
        // for the same text.
        ParseFixed4(TSettingField::sfScale, ui_->Edit5->text().toStdString(),
                    LocaleDecimalSeparator());
        zoom_matr();
    });
}

// Returning true swallows the event. While a task runs this happens to mouse, key, wheel and drop
// events for the window and its children. Repaints, timers and close events pass, so the window
// still draws itself and closeEvent can ask its question.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    // Events also go to objects that are not widgets; this test makes the cast below valid.
    if (!busy_ || !watched->isWidgetType())
        return false;
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::Drop:
        case QEvent::ShortcutOverride:
            break;
        default:
            return false;
    }
    auto* widget = static_cast<QWidget*>(watched);
    // isAncestorOf counts only widgets within the same window, so separate dialogs such as the
    // progress window keep their input.
    return widget == this || isAncestorOf(widget);
}

// Without a task the window closes at once. During one the close is refused for now and a question
// is asked; on yes the task is cancelled and CloseIfAsked closes the window later.
void TForm1::closeEvent(QCloseEvent* event) {
    if (!task_) {
        event->accept();
        return;
    }
    event->ignore();
    // Further attempts to close add nothing while the question is open or once stopping has been
    // agreed.
    if (closeWhenIdle_ || stop_.open)
        return;
    // The task goes on while the user decides; the question goes when the task ends first.
    stop_.open = true;
    stop_.asked = dialogs_.AskWithoutWaiting(stop_.question, [this](bool stop) {
        stop_.open = false;
        // A no lets the task run on, and since open is already cleared, the next attempt to close
        // asks again.
        if (!stop || !task_)
            return;
        closeWhenIdle_ = true;
        // This only requests the stop. The flag set above outlasts the task, so the window closes
        // even if the work completes before it notices the request.
        task_->RequestCancel();
    });
}

void TForm1::CloseIfAsked() {
    if (!closeWhenIdle_)
        return;
    // Cleared so that one request closes the window once; left set, it would make closeEvent
    // ignore a later close during another task.
    closeWhenIdle_ = false;
    // After the handler has returned to the event loop.
    QTimer::singleShot(0, this, &QWidget::close);
}

// Qt delivers the drop only if the drag was accepted here, so a drag without a local file, or one
// during a task, is turned away at the edge.
void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    if (!busy_ && !DroppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
    const QString file = DroppedFile(event->mimeData());
    if (file.isEmpty())
        return;
    // Accepted before the load starts, so the answer to the drag does not depend on whether the
    // picture can be read.
    event->acceptProposedAction();
    OpenPicture(file);
}

// Timer events pass eventFilter, so busy_ is tested here as well. The colour is shown first and
// the height after it, so an unreadable depth costs only the height.
void TForm1::Timer1Timer() {
    if (!ui_->CheckBox1->isChecked() || busy_)
        return;
    // No colour means the screen could not be read; the panel and labels then keep their last
    // values.
    const std::optional<TRgb> color = sampler_.ScreenPixelAt(sampler_.PointerPosition());
    if (!color)
        return;
    const int sum = ColorSum(*color);
    QPalette palette = ui_->Panel1->palette();
    palette.setColor(QPalette::Window, QColor(color->r, color->g, color->b));
    // Its caption stays readable on any colour.
    palette.setColor(QPalette::WindowText, sum > kWhiteSum / 2 ? Qt::black : Qt::white);
    ui_->Panel1->setPalette(palette);
    ui_->Label13->setText(QStringLiteral("R=%1").arg(color->r));
    ui_->Label14->setText(QStringLiteral("G=%1").arg(color->g));
    ui_->Label15->setText(QStringLiteral("B=%1").arg(color->b));
    ui_->Label16->setText(QStringLiteral("Сум=%1").arg(sum));

    const std::string separator = LocaleDecimalSeparator();
    TFixed4 maxDepth;
    try {
        maxDepth =
            ParseFixed4(TSettingField::sfMaxDepth, ui_->Edit2->text().toStdString(), separator);
    } catch (const TConversionError& error) {
        // Said in place, without a box: the user is most likely typing a new depth, and the
        // timer ticks five times a second.
        ui_->Label12->setText(Text(kHeightWithoutDepth));
        ui_->Label12->setToolTip(Text(ConversionMessage(error.Fault(), separator)));
        return;
    }
    // Read from RadioButton2, while SettingsFromControls takes concave from RadioButton1. The two
    // buttons must stay an exclusive pair for this height to match the export.
    const bool convex = ui_->RadioButton2->isChecked();
    const double height = PreviewHeight(sum, maxDepth, convex);
    ui_->Label12->setText(
        QStringLiteral("Высота:%1 мм").arg(Text(FormatGeneral(height, separator))));
    // Replaces the tip on every good reading, which also removes a conversion message left by an
    // earlier bad depth.
    ui_->Label12->setToolTip(Text(PreviewHeightTip(sum, maxDepth, convex, separator)));
}

}  // namespace relief::ui
