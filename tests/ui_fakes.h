#pragma once

#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "dialogs.h"
#include "screen_sampler.h"

namespace relief::test {

/// Dialogs that record what the window shows and answer the open dialog from a queue.
class TFakeDialogs : public ui::TDialogs {
    /// A progress window that records each update and cancels at the one asked for.
    class TFakeProgressWindow : public ui::TProgressWindow {
      public:
        explicit TFakeProgressWindow(TFakeDialogs& dialogs) : dialogs_(dialogs) {}
        bool Update(int percent, const QString& text) override {
            dialogs_.progressPercents << percent;
            dialogs_.progressTexts << text;
            if (dialogs_.duringProgress)
                dialogs_.duringProgress();
            return dialogs_.progressPercents.size() != dialogs_.cancelAtUpdate;
        }

      private:
        TFakeDialogs& dialogs_;
    };

    /// Withdraws the question it stands for, unless answered.
    class TFakeQuestion : public ui::TOpenQuestion {
      public:
        explicit TFakeQuestion(TFakeDialogs& dialogs) : dialogs_(dialogs) {}
        ~TFakeQuestion() override {
            if (dialogs_.openAnswer)
                ++dialogs_.withdrawnQuestions;
            dialogs_.openAnswer = nullptr;
        }

      private:
        TFakeDialogs& dialogs_;
    };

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
    /// The question stays open until the test answers it, or the window withdraws it.
    std::unique_ptr<ui::TOpenQuestion> AskWithoutWaiting(
        const QString& question, std::function<void(bool)> answered) override {
        questions << question;
        openAnswer = std::move(answered);
        return std::make_unique<TFakeQuestion>(*this);
    }
    /// Answers the open question as the user would; false when none is open.
    bool Answer(bool yes) {
        if (!openAnswer)
            return false;
        const std::function<void(bool)> answered = std::move(openAnswer);
        openAnswer = nullptr;
        answered(yes);
        return true;
    }
    QString ChooseFileToOpen(const QString& filter, const QString& folder) override {
        filters << filter;
        openFolders << folder;
        return filesToOpen.isEmpty() ? QString() : filesToOpen.takeFirst();
    }

    std::unique_ptr<ui::TProgressWindow> OpenProgress(const QString& title) override {
        progressTitles << title;
        return std::make_unique<TFakeProgressWindow>(*this);
    }

    QStringList messages;
    QStringList errorReports;
    QStringList filters;
    QStringList openFolders;                 // where each open dialog started
    QStringList filesToOpen;                 // an empty entry, or none left, cancels the dialog
    std::function<void()> whileReportShown;  // what the event loop runs while the box is open
    bool reportShown = false;
    QStringList progressTitles;
    QList<int> progressPercents;
    QStringList progressTexts;
    int cancelAtUpdate = 0;  // the update (counted from 1) at which the user cancels; 0: never
    std::function<void()> duringProgress;  // what the user does while the progress is shown
    QStringList questions;
    std::function<void(bool)> openAnswer;  // of the question still open
    int withdrawnQuestions = 0;            // closed by the window before any answer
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
