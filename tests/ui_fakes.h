#pragma once

#include <QString>
#include <QStringList>

#include "dialogs.h"

namespace relief::test {

/// Dialogs that record what the window shows and answer the open dialog from a queue.
class TFakeDialogs : public ui::TDialogs {
  public:
    void ShowMessage(const QString& text) override { messages << text; }
    void ShowErrorReport(const QString& text) override { errorReports << text; }
    QString ChooseFileToOpen(const QString& filter) override {
        filters << filter;
        return filesToOpen.isEmpty() ? QString() : filesToOpen.takeFirst();
    }

    QStringList messages;
    QStringList errorReports;
    QStringList filters;
    QStringList filesToOpen;  // an empty entry, or none left, cancels the dialog
};

}  // namespace relief::test
