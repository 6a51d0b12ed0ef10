#pragma once

#include <QString>

namespace relief::ui {

/// Everything modal the window asks of the user, so that its handlers run headless in tests.
class TDialogs {
  public:
    virtual ~TDialogs() = default;
    /// One of the program's own messages: a modal box with the text and one OK button.
    virtual void ShowMessage(const QString& text) = 0;
    /// The default error report: a modal box showing the text of an error no handler expects.
    virtual void ShowErrorReport(const QString& text) = 0;
    /// Asks for a file to open with the given name filter; empty when the user cancels.
    virtual QString ChooseFileToOpen(const QString& filter) = 0;
};

}  // namespace relief::ui
