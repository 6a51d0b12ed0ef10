#include "modal_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTreeView>

namespace relief::ui {

namespace {

/// A progress dialog modal over the window, pumping events so that both keep repainting.
class TProgressDialogWindow : public TProgressWindow {
  public:
    explicit TProgressDialogWindow(const QString& title)
        : dialog_(QString(), QStringLiteral("Отмена"), 0, 100, QApplication::activeWindow()) {
        dialog_.setWindowTitle(title);
        // Not modal: a modal window would keep the window manager's close button of the main
        // window from reaching it; the main window ignores the user's input itself meanwhile.
        dialog_.setWindowModality(Qt::NonModal);
        dialog_.setMinimumDuration(0);
        dialog_.setAutoClose(false);
        dialog_.setAutoReset(false);
        dialog_.setMinimumWidth(320);
        dialog_.show();
    }

    bool Update(int percent, const QString& text) override {
        if (percent < 0) {
            dialog_.setRange(0, 0);  // a busy bar
        } else {
            dialog_.setRange(0, 100);
            dialog_.setValue(percent);
        }
        dialog_.setLabelText(text);
        QApplication::processEvents();
        return !dialog_.wasCanceled();
    }

  private:
    QProgressDialog dialog_;
};

void ShowBox(QMessageBox::Icon icon, const QString& text) {
    QMessageBox box(icon, QApplication::applicationDisplayName(), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

}  // namespace

void TModalDialogs::ShowMessage(const QString& text) {
    ShowBox(QMessageBox::NoIcon, text);
}

void TModalDialogs::ShowErrorReport(const QString& text) {
    ShowBox(QMessageBox::Critical, text);
}

std::unique_ptr<TProgressWindow> TModalDialogs::OpenProgress(const QString& title) {
    return std::make_unique<TProgressDialogWindow>(title);
}

bool TModalDialogs::Ask(const QString& question) {
    QMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(), question,
                    QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

QString TModalDialogs::ChooseFileToOpen(const QString& filter) {
    QFileDialog dialog(QApplication::activeWindow(), QString(), QString(), filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Wide enough for the name, size, kind and date columns side by side, each readable.
    dialog.resize(900, 540);
    if (auto* details = dialog.findChild<QTreeView*>()) {
        QHeaderView* header = details->header();
        const int em = details->fontMetrics().averageCharWidth();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        header->resizeSection(1, 12 * em);
        header->resizeSection(2, 32 * em);
        header->resizeSection(3, 22 * em);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

}  // namespace relief::ui
