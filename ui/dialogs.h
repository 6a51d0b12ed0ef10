#pragma once

#include <QString>
#include <functional>
#include <memory>

namespace relief::ui {

/// The window of a long export or load: how far it has come, and a way to cancel it.
class TProgressWindow {
  public:
    virtual ~TProgressWindow() = default;
    /// Shows the percentage done (-1 when unknown) and the text under it, lets the window
    /// repaint, and tells whether the user has asked to cancel.
    virtual bool Update(int percent, const QString& text) = 0;
};

/// A question left open while work goes on.
class TOpenQuestion {
  public:
    /// Withdraws the question if it is still unanswered; its answer then never comes.
    virtual ~TOpenQuestion() = default;
};

/// Everything modal the window asks of the user, so that its handlers run headless in tests.
class TDialogs {
  public:
    virtual ~TDialogs() = default;
    /// One of the program's own messages: a modal box with the text and one OK button.
    virtual void ShowMessage(const QString& text) = 0;
    /// The default error report: a modal box showing the text of an error no handler expects.
    virtual void ShowErrorReport(const QString& text) = 0;
    /// Asks a yes-or-no question without waiting for the answer: `answered` runs with true for
    /// yes once the user answers, unless the question was withdrawn first.
    virtual std::unique_ptr<TOpenQuestion> AskWithoutWaiting(
        const QString& question, std::function<void(bool)> answered) = 0;
    /// Asks for a file to open with the given name filter, starting in `folder` (empty: the
    /// working folder); empty when the user cancels.
    virtual QString ChooseFileToOpen(const QString& filter, const QString& folder) = 0;
    /// Opens the modal progress window of a long task with the given title.
    virtual std::unique_ptr<TProgressWindow> OpenProgress(const QString& title) = 0;
};

}  // namespace relief::ui
