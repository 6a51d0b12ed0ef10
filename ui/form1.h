#pragma once

#include <QString>
#include <QWidget>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "dialogs.h"
#include "picture.h"
#include "relief_settings.h"
#include "screen_sampler.h"

class QTimer;

namespace Ui {
class TForm1;
}

namespace relief::ui {

class TReliefPreview;

/// What the commands of the window share: the opened picture and the paths derived from it.
struct TDocumentState {
    std::optional<TPicture8> Picture;  // none until a picture is opened; empty after a failed load
    QString PicturePath;
    QString OutputPath;
    int PictureWidth = 0;  // the size when the picture was loaded
    int PictureHeight = 0;
    int ReliefSign = 1;  // of the last export
};

/// The program's one window: the settings as control texts, the picture, and the handlers of
/// its buttons, Enter keys and preview timer. Every handler reports its own failures through
/// the dialogs.
class TForm1 : public QWidget {
    Q_OBJECT

  public:
    TForm1(TDialogs& dialogs, TScreenSampler& sampler, QWidget* parent = nullptr);
    ~TForm1() override;

    const TDocumentState& Document() const { return document_; }
    /// How long an export or a load runs before its progress window opens.
    void SetProgressDelay(std::chrono::milliseconds delay) { progressDelay_ = delay; }

  public slots:
    /// Exports the picture with the settings as typed.
    void Button1Click();
    /// Asks for a picture, derives the drawing's name, loads and shows the picture.
    void Button2Click();
    /// Enter in the matrix width: the scale that gives it.
    void Edit3KeyPress();
    /// Enter in the matrix height: the scale that gives it.
    void Edit4KeyPress();
    /// Enter in the scale: the matrix size it gives.
    void Edit5KeyPress();
    /// The matrix size from the picture's size and the scale; silent when it cannot be computed.
    void zoom_matr();
    /// While the preview is on: the colour under the pointer, its sum and the height it gives.
    void Timer1Timer();

  private:
    /// The settings as the controls hold them now.
    TReliefSettings SettingsFromControls() const;
    /// Sets the scale that gives a picture side of `pixels` the typed matrix side, then the
    /// matrix size; shows the sizing message when it cannot.
    void ScaleFromMatrixSide(const QString& sideText, int pixels);
    /// Runs a command, showing the program's own messages and reporting every other error;
    /// a command the user cancelled ends silently.
    template <typename TCommand>
    void Guarded(TCommand&& command);
    /// Reads the picture on another thread while this one keeps the window alive; throws
    /// TExportCancelled when the user cancels, leaving the reading to finish unseen.
    TPicture8 LoadKeepingWindowAlive(const QString& path);
    /// Builds the relief view's keeper and makes every setting and the view switch reach it.
    void ConnectReliefView();
    /// Tells the relief view the picture the document holds now.
    void ShowPictureInRelief();

    std::unique_ptr<Ui::TForm1> ui_;
    TDialogs& dialogs_;
    TScreenSampler& sampler_;
    QTimer* Timer1;
    TDocumentState document_;
    // The preview ticks five times a second: a bad max depth is reported once per text.
    bool badDepthReported_ = false;
    // An export or a load is running: the window repaints, but no other command runs.
    bool busy_ = false;
    std::chrono::milliseconds progressDelay_{500};
    TReliefPreview* reliefPreview_ = nullptr;
};

/// The user's decimal separator, read anew for each command.
std::string LocaleDecimalSeparator();

}  // namespace relief::ui
