#include "DataFolder.h"
#include "DesktopIntegration.h"
#include "LorvoApplication.h"
#include "frmLorvo.h"

// Chosen when the program is built, never guessed at run time: one executable always uses one folder.
#ifdef LORVO_USER_DATA
constexpr DataFolder::Mode FolderMode = DataFolder::Mode::PerUser;
#else
constexpr DataFolder::Mode FolderMode = DataFolder::Mode::Portable;
#endif

int main(int argc, char *argv[])
{
    DesktopIntegration::preferX11();
    LorvoApplication app(argc, argv);
    try {
        TLorvoForm form(DataFolder::open(FolderMode, QCoreApplication::applicationDirPath()));
        form.show();
        app.exec();
    } catch (...) {
        LorvoApplication::reportCurrentException();
    }
    return 0;
}
