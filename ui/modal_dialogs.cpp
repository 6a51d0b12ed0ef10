#include "modal_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace relief::ui {

namespace {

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

QString TModalDialogs::ChooseFileToOpen(const QString& filter) {
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), QString(), QString(), filter);
}

}  // namespace relief::ui
