#pragma once

#include "dialogs.h"

namespace relief::ui {

/// Message boxes and the file dialog of the platform, over the active window.
class TModalDialogs : public TDialogs {
  public:
    void ShowMessage(const QString& text) override;
    void ShowErrorReport(const QString& text) override;
    bool Ask(const QString& question) override;
    QString ChooseFileToOpen(const QString& filter) override;
    std::unique_ptr<TProgressWindow> OpenProgress(const QString& title) override;
};

}  // namespace relief::ui
