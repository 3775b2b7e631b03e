#include "DesktopIntegration.h"
#include "LorvoApplication.h"
#include "frmLorvo.h"

int main(int argc, char *argv[])
{
    DesktopIntegration::preferX11();
    LorvoApplication app(argc, argv);
    try {
        TLorvoForm form(QCoreApplication::applicationDirPath());
        form.show();
        app.exec();
    } catch (...) {
        LorvoApplication::reportCurrentException();
    }
    return 0;
}
