#include <QApplication>

#include "form1.h"
#include "modal_dialogs.h"
#include "screen_sampler.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    relief::ui::TModalDialogs dialogs;
    const auto sampler = relief::ui::MakeScreenSampler();
    relief::ui::TForm1 form(dialogs, *sampler);
    form.move(401, 123);
    form.show();
    return application.exec();
}
