#pragma once

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "dialogs.h"
#include "screen_sampler.h"

namespace relief::test {

/// Dialogs that record what the window shows and answer the open dialog from a queue.
class TFakeDialogs : public ui::TDialogs {
  public:
    void ShowMessage(const QString& text) override { messages << text; }
    void ShowErrorReport(const QString& text) override {
        errorReports << text;
        // A second box over the first is recorded, not run: the fault shows as a count.
        if (!whileReportShown || reportShown)
            return;
        reportShown = true;
        whileReportShown();
        reportShown = false;
    }
    QString ChooseFileToOpen(const QString& filter) override {
        filters << filter;
        return filesToOpen.isEmpty() ? QString() : filesToOpen.takeFirst();
    }

    QStringList messages;
    QStringList errorReports;
    QStringList filters;
    QStringList filesToOpen;                 // an empty entry, or none left, cancels the dialog
    std::function<void()> whileReportShown;  // what the event loop runs while the box is open
    bool reportShown = false;
};

/// A screen that shows one colour everywhere, or cannot be read (no colour).
class TFakeSampler : public ui::TScreenSampler {
  public:
    QPoint PointerPosition() override { return pointer; }
    std::optional<TRgb> ScreenPixelAt(QPoint position) override {
        asked << position;
        return color;
    }

    QPoint pointer{12, 34};
    std::optional<TRgb> color;
    QList<QPoint> asked;
};

}  // namespace relief::test
