#include <QApplication>

#include "form1.h"
#include "modal_dialogs.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    relief::ui::TModalDialogs dialogs;
    relief::ui::TForm1 form(dialogs);
    form.move(401, 123);
    form.show();
    return application.exec();
}
