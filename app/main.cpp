#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>
#include <cstring>

#include "form1.h"
#include "file_versions.h"
#include "large_pages.h"
#include "modal_dialogs.h"
#include "qt_picture_formats.h"
#include "screen_sampler.h"

int main(int argc, char** argv) {
    // Answered before any display is needed, so that scripts can ask on a headless machine.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("reliefdxf %s\n", RELIEFDXF_VERSION);
        return 0;
    }
    relief::platform::UseLargePagesForBlocks();
    relief::platform::UseSystemFileVersions();
    QApplication application(argc, argv);
    relief::UseQtPictureFormats();
    // Qt's own dialogs and buttons in the user's language, beside the window's Russian texts.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    relief::ui::TModalDialogs dialogs;
    const auto sampler = relief::ui::MakeScreenSampler();
    relief::ui::TForm1 form(dialogs, *sampler);
    dialogs.SetOwner(&form);
    form.move(401, 123);
    form.show();
    // reliefdxf [PICTURE]: a picture given by a file manager or a script opens at once.
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() > 1)
        form.OpenPicture(arguments.at(1));
    return application.exec();
}
