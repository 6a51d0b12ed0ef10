#pragma once

#include <QString>
#include <QWidget>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "dialogs.h"
#include "errors.h"
#include "picture.h"
#include "relief_settings.h"
#include "screen_sampler.h"

class QTimer;
class QCloseEvent;
class QDragEnterEvent;
class QDropEvent;
class QLineEdit;

namespace Ui {
class TForm1;
}

namespace relief::ui {

class TLongTask;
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

/// Whether to stop the running task, asked when the window is closed during it.
struct TStopQuestion {
    QString question;
    std::unique_ptr<TOpenQuestion> asked;
    bool open = false;  // asked and not answered yet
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
    /// Loads and shows the picture at `path` and derives the drawing's name from it; on any
    /// failure the window stays as it was.
    void OpenPicture(const QString& path);
    /// Exports the picture with the settings as typed.
    void Button1Click();
    /// Asks for a picture and opens it.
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

  protected:
    /// During an export or a load, drops the user's clicks and keys aimed at this window.
    bool eventFilter(QObject* watched, QEvent* event) override;
    /// During an export or a load, asks whether to stop it; the window closes once it stopped.
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    /// A picture dropped on the window opens as if chosen in the dialog.
    void dropEvent(QDropEvent* event) override;

  private:
    /// The settings as the controls hold them now.
    TReliefSettings SettingsFromControls() const;
    /// Sets the scale that gives a picture side of `pixels` the matrix side typed in the box of
    /// `side`, then the matrix size; shows the sizing message when it cannot.
    void ScaleFromMatrixSide(const QString& sideText, int pixels, TSettingField side);
    /// Runs a command, showing the program's own messages and reporting every other error;
    /// a command the user cancelled ends silently.
    template <typename TCommand>
    void Guarded(TCommand&& command);
    /// Reads the picture on another thread while this one keeps the window alive; throws
    /// TExportCancelled when the user cancels, leaving the reading to finish unseen.
    TPicture8 LoadKeepingWindowAlive(const QString& path);
    /// Shows a number in a box from its first digit.
    static void ShowNumber(QLineEdit* box, const QString& number);
    /// Closes the window if the user asked to while a task ran.
    void CloseIfAsked();
    /// Builds the relief view's keeper and makes every setting and the view switch reach it.
    void ConnectReliefView();
    /// Tells the relief view the picture the document holds now.
    void ShowPictureInRelief();
    /// The status line under the window, and the tip over it.
    void ShowStatus(const std::string& text, const QString& tip = QString());

    std::unique_ptr<Ui::TForm1> ui_;
    TDialogs& dialogs_;
    TScreenSampler& sampler_;
    QTimer* Timer1;
    TDocumentState document_;
    // An export or a load is running: the window repaints, but no other command runs.
    bool busy_ = false;
    // The running export's or load's progress, so that closing the window can stop it.
    TLongTask* task_ = nullptr;
    TStopQuestion stop_;
    bool closeWhenIdle_ = false;
    std::chrono::milliseconds progressDelay_{500};
    TReliefPreview* reliefPreview_ = nullptr;
};

/// The user's decimal separator, read anew for each command.
std::string LocaleDecimalSeparator();

}  // namespace relief::ui
