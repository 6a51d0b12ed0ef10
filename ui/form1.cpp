#include "form1.h"

#include <QCoreApplication>
#include <QDir>
#include <QImageReader>
#include <QLocale>
#include <QPixmap>
#include <QThreadPool>
#include <QTimer>
#include <condition_variable>
#include <exception>
#include <mutex>

#include "errors.h"
#include "export_progress.h"
#include "heights.h"
#include "long_task.h"
#include "matrix_sizing.h"
#include "output_name.h"
#include "picture_image.h"
#include "picture_loader.h"
#include "run_export.h"
#include "ui_form1.h"

namespace relief::ui {

namespace {

/// Marks the window busy for as long as it lives.
class TBusy {
  public:
    explicit TBusy(bool& busy) : busy_(busy) { busy_ = true; }
    ~TBusy() { busy_ = false; }
    TBusy(const TBusy&) = delete;
    TBusy& operator=(const TBusy&) = delete;

  private:
    bool& busy_;
};

QString Text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

/// BMP files first, then every picture the readers of this installation know.
QString OpenFilter() {
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    return QStringLiteral("файлы BitMap (*.bmp);;все рисунки (%1)").arg(patterns.join(' '));
}

std::string TemplatePath() {
    return QDir(QCoreApplication::applicationDirPath()).filePath("or.dxf").toStdString();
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
    connect(ui_->Edit2, &QLineEdit::textChanged, this, [this] { badDepthReported_ = false; });
    connect(ui_->Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(ui_->Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(ui_->Edit3, &QLineEdit::returnPressed, this, &TForm1::Edit3KeyPress);
    connect(ui_->Edit4, &QLineEdit::returnPressed, this, &TForm1::Edit4KeyPress);
    connect(ui_->Edit5, &QLineEdit::returnPressed, this, &TForm1::Edit5KeyPress);
    Timer1->start();
}

TForm1::~TForm1() = default;

template <typename TCommand>
void TForm1::Guarded(TCommand&& command) {
    // Qt cannot carry an exception out of a slot, so each handler ends here.
    try {
        command();
    } catch (const TExportCancelled&) {
    } catch (const TProgramMessage& message) {
        dialogs_.ShowMessage(Text(message.what()));
    } catch (const std::exception& error) {
        dialogs_.ShowErrorReport(Text(error.what()));
    }
}

TReliefSettings TForm1::SettingsFromControls() const {
    TReliefSettings settings;
    settings.maxDepth = ui_->Edit2->text().toStdString();
    settings.scale = ui_->Edit5->text().toStdString();
    settings.matrixWidth = ui_->Edit3->text().toStdString();
    settings.matrixHeight = ui_->Edit4->text().toStdString();
    settings.lineStep = ui_->Edit6->text().toStdString();
    settings.threshold = ui_->Edit7->text().toStdString();
    settings.concave = ui_->RadioButton1->isChecked();
    if (ui_->RadioButton4->isChecked()) {
        settings.mode = TExportMode::emPixelPoints;
    } else if (ui_->RadioButton5->isChecked()) {
        settings.mode = TExportMode::emThresholdPoints;
    } else {
        settings.mode = TExportMode::emLineProfiles;
    }
    settings.decimalSeparator = LocaleDecimalSeparator();
    return settings;
}

void TForm1::Button1Click() {
    Guarded([this] {
        const TReliefSettings settings = SettingsFromControls();
        document_.ReliefSign = ReliefSign(settings);
        const TPicture8 none;
        const TBusy busy(busy_);
        TLongTask task(dialogs_, QStringLiteral("Экспорт"), progressDelay_);
        RunExport(settings, document_.Picture ? *document_.Picture : none, document_.PictureWidth,
                  document_.PictureHeight, document_.OutputPath.toStdString(), TemplatePath(),
                  &task);
    });
}

TPicture8 TForm1::LoadKeepingWindowAlive(const QString& path) {
    struct TReading {
        std::mutex mutex;
        std::condition_variable done;
        TLoadProgress progress;
        std::optional<TPicture8> picture;
        std::exception_ptr error;
        bool finished = false;
    };
    auto reading = std::make_shared<TReading>();
    QThreadPool::globalInstance()->start([reading, file = path.toStdString()] {
        std::optional<TPicture8> picture;
        std::exception_ptr error;
        try {
            picture = LoadPicture(file, &reading->progress);
        } catch (...) {
            error = std::current_exception();
        }
        const std::lock_guard lock(reading->mutex);
        reading->picture = std::move(picture);
        reading->error = error;
        reading->finished = true;
        reading->done.notify_all();
    });
    const TBusy busy(busy_);
    TLongTask task(dialogs_, QStringLiteral("Открытие рисунка"), progressDelay_);
    try {
        for (;;) {
            task.Wait(reading->progress.fraction.load());
            std::unique_lock lock(reading->mutex);
            if (reading->done.wait_for(lock, std::chrono::milliseconds(20),
                                       [&] { return reading->finished; }))
                break;
        }
    } catch (const TExportCancelled&) {
        // The reading stops at its next row instead of holding a picture nobody will see.
        reading->progress.cancelled = true;
        throw;
    }
    if (reading->error)
        std::rethrow_exception(reading->error);
    return std::move(*reading->picture);
}

void TForm1::Button2Click() {
    const QString chosen = dialogs_.ChooseFileToOpen(OpenFilter());
    if (chosen.isEmpty())
        return;
    // A cancelled load puts all of this back.
    const QString previousPath = document_.PicturePath;
    const QString previousOutput = document_.OutputPath;
    const QString previousShown = ui_->Edit1->text();
    std::optional<TPicture8> previousPicture = std::move(document_.Picture);

    document_.PicturePath = QDir::toNativeSeparators(chosen);
    document_.OutputPath = Text(DeriveOutputPath(document_.PicturePath.toStdString()));
    ui_->Edit1->setText(document_.PicturePath);
    // The previous picture is replaced before the new one is read; a failed read leaves it
    // empty.
    document_.Picture.emplace();
    try {
        document_.Picture = LoadKeepingWindowAlive(document_.PicturePath);
    } catch (const TExportCancelled&) {
        document_.PicturePath = previousPath;
        document_.OutputPath = previousOutput;
        ui_->Edit1->setText(previousShown);
        document_.Picture = std::move(previousPicture);
        return;
    } catch (const std::exception& error) {
        dialogs_.ShowErrorReport(Text(error.what()));
        return;
    }
    previousPicture.reset();
    const TPicture8& picture = *document_.Picture;
    ui_->Image1->setPixmap(QPixmap::fromImage(ImageOfPicture(picture), Qt::NoFormatConversion));
    ui_->Image1->resize(picture.Width(), picture.Height());
    ui_->Label2->setText(
        QStringLiteral("%1  x  %2  pixel").arg(picture.Width()).arg(picture.Height()));
    document_.PictureWidth = picture.Width();
    document_.PictureHeight = picture.Height();
    zoom_matr();
}

void TForm1::zoom_matr() {
    if (!document_.Picture)
        return;
    const std::string separator = LocaleDecimalSeparator();
    const std::string scale = ui_->Edit5->text().toStdString();
    const auto width = MatrixSide(document_.Picture->Width(), scale, separator);
    if (!width)
        return;
    ui_->Edit3->setText(Text(*width));
    if (const auto height = MatrixSide(document_.Picture->Height(), scale, separator)) {
        ui_->Edit4->setText(Text(*height));
    }
}

void TForm1::ScaleFromMatrixSide(const QString& sideText, int pixels) {
    Guarded([&] {
        ui_->Edit5->setText(
            Text(ScaleForMatrixSide(sideText.toStdString(), pixels, LocaleDecimalSeparator())));
        zoom_matr();
    });
}

void TForm1::Edit3KeyPress() {
    ScaleFromMatrixSide(ui_->Edit3->text(), document_.Picture ? document_.Picture->Width() : 0);
}

void TForm1::Edit4KeyPress() {
    ScaleFromMatrixSide(ui_->Edit4->text(), document_.Picture ? document_.Picture->Height() : 0);
}

void TForm1::Edit5KeyPress() {
    zoom_matr();
}

void TForm1::Timer1Timer() {
    if (!ui_->CheckBox1->isChecked() || busy_)
        return;
    const std::optional<TRgb> color = sampler_.ScreenPixelAt(sampler_.PointerPosition());
    if (!color)
        return;
    QPalette palette = ui_->Panel1->palette();
    palette.setColor(QPalette::Window, QColor(color->r, color->g, color->b));
    ui_->Panel1->setPalette(palette);
    const int sum = ColorSum(*color);
    ui_->Label13->setText(QStringLiteral("R=%1").arg(color->r));
    ui_->Label14->setText(QStringLiteral("G=%1").arg(color->g));
    ui_->Label15->setText(QStringLiteral("B=%1").arg(color->b));
    ui_->Label16->setText(QStringLiteral("Сум=%1").arg(sum));

    const std::string separator = LocaleDecimalSeparator();
    TFixed4 maxDepth;
    try {
        maxDepth = ParseFixed4(ui_->Edit2->text().toStdString(), separator);
    } catch (const TConversionError& error) {
        if (badDepthReported_)
            return;
        // Set before the box opens: ticks go on while it is shown.
        badDepthReported_ = true;
        dialogs_.ShowErrorReport(Text(error.what()));
        return;
    }
    const double height = PreviewHeight(sum, maxDepth, ui_->RadioButton2->isChecked());
    ui_->Label12->setText(
        QStringLiteral("Высота:%1 мм").arg(Text(FormatGeneral(height, separator))));
}

}  // namespace relief::ui
