#include "modal_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTreeView>

namespace relief::ui {

namespace {

/// Places a window in the middle of `owner`, whatever window is active at the time.
void CentreOn(QWidget& window, const QWidget* owner) {
    if (!owner)
        return;
    window.adjustSize();
    window.move(owner->geometry().center() - window.rect().center());
}

/// A progress dialog over the window, pumping events so that both keep repainting.
class TProgressDialogWindow : public TProgressWindow {
  public:
    TProgressDialogWindow(const QString& title, QWidget* owner)
        : dialog_(QString(), QStringLiteral("Отмена"), 0, 100, owner) {
        dialog_.setWindowTitle(title);
        // Not modal: a modal window would keep the window manager's close button of the main
        // window from reaching it; the main window ignores the user's input itself meanwhile.
        dialog_.setWindowModality(Qt::NonModal);
        dialog_.setMinimumDuration(0);
        dialog_.setAutoClose(false);
        dialog_.setAutoReset(false);
        dialog_.setMinimumWidth(320);
        CentreOn(dialog_, owner);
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
        // Its first text widens it: placed anew before it is first painted.
        if (!placed_) {
            CentreOn(dialog_, dialog_.parentWidget());
            placed_ = true;
        }
        QApplication::processEvents();
        return !dialog_.wasCanceled();
    }

  private:
    QProgressDialog dialog_;
    bool placed_ = false;
};

/// A yes-or-no box left open while the window works on.
class TOpenMessageBox : public TOpenQuestion {
  public:
    TOpenMessageBox(const QString& question, std::function<void(bool)> answered, QWidget* owner)
        : box_(new QMessageBox(QMessageBox::Question, QApplication::applicationDisplayName(),
                               question, QMessageBox::Yes | QMessageBox::No, owner)) {
        box_->setAttribute(Qt::WA_DeleteOnClose);
        box_->setDefaultButton(QMessageBox::No);
        QMessageBox* box = box_;
        QObject::connect(box, &QDialog::finished, box, [box, answered = std::move(answered)] {
            answered(box->standardButton(box->clickedButton()) == QMessageBox::Yes);
        });
        CentreOn(*box_, owner);
        box_->open();
    }
    ~TOpenMessageBox() override {
        if (!box_)
            return;
        box_->disconnect();
        box_->close();
    }
    TOpenMessageBox(const TOpenMessageBox&) = delete;
    TOpenMessageBox& operator=(const TOpenMessageBox&) = delete;

  private:
    QPointer<QMessageBox> box_;  // deletes itself once closed
};

void ShowBox(QMessageBox::Icon icon, const QString& text, QWidget* owner) {
    QMessageBox box(icon, QApplication::applicationDisplayName(), text, QMessageBox::Ok, owner);
    box.exec();
}

}  // namespace

QWidget* TModalDialogs::Owner() const {
    return owner_ ? owner_.data() : QApplication::activeWindow();
}

void TModalDialogs::ShowMessage(const QString& text) {
    ShowBox(QMessageBox::NoIcon, text, Owner());
}

void TModalDialogs::ShowErrorReport(const QString& text) {
    ShowBox(QMessageBox::Critical, text, Owner());
}

std::unique_ptr<TProgressWindow> TModalDialogs::OpenProgress(const QString& title) {
    return std::make_unique<TProgressDialogWindow>(title, Owner());
}

std::unique_ptr<TOpenQuestion> TModalDialogs::AskWithoutWaiting(
    const QString& question, std::function<void(bool)> answered) {
    return std::make_unique<TOpenMessageBox>(question, std::move(answered), Owner());
}

QString TModalDialogs::ChooseFileToOpen(const QString& filter, const QString& folder) {
    QFileDialog dialog(Owner(), QString(), folder, filter);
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
