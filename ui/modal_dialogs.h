#pragma once

#include <QPointer>
#include <QWidget>

#include "dialogs.h"

namespace relief::ui {

/// Message boxes and the file dialog of the platform, over the program's window.
class TModalDialogs : public TDialogs {
  public:
    /// The window every box and dialog opens over, centred on it; until set, the active one.
    void SetOwner(QWidget* window) { owner_ = window; }

    void ShowMessage(const QString& text) override;
    void ShowErrorReport(const QString& text) override;
    std::unique_ptr<TOpenQuestion> AskWithoutWaiting(const QString& question,
                                                     std::function<void(bool)> answered) override;
    QString ChooseFileToOpen(const QString& filter, const QString& folder) override;
    std::unique_ptr<TProgressWindow> OpenProgress(const QString& title) override;

  private:
    QWidget* Owner() const;

    QPointer<QWidget> owner_;
};

}  // namespace relief::ui
