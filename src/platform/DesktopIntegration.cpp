#include "DesktopIntegration.h"

#include "UnavailableDesktopIntegration.h"

#ifdef LORVO_X11
#include "x11/X11DesktopIntegration.h"
#endif
#ifdef LORVO_WINDOWS
#include "windows/WindowsDesktopIntegration.h"
#endif

DesktopIntegration::DesktopIntegration(QObject *parent)
    : QObject(parent)
{
}

DesktopIntegration::~DesktopIntegration() = default;

std::unique_ptr<DesktopIntegration> DesktopIntegration::create()
{
#ifdef LORVO_X11
    if (std::unique_ptr<DesktopIntegration> x11 = X11DesktopIntegration::create())
        return x11;
#endif
#ifdef LORVO_WINDOWS
    if (std::unique_ptr<DesktopIntegration> windows = WindowsDesktopIntegration::create())
        return windows;
#endif
    return std::make_unique<UnavailableDesktopIntegration>();
}

void DesktopIntegration::preferX11()
{
#ifdef LORVO_X11
    // The user's own choice of platform stands.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY")
        && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
#endif
}

bool DesktopIntegration::isGrabbable(const QKeySequence &key)
{
    if (key.count() != 1)
        return false;
    const QKeyCombination combination = key[0];
    switch (combination.key()) {
    case Qt::Key_unknown:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
        return false;
    default:
        break;
    }
    return combination.key() != Qt::Key(0)
        && (combination.keyboardModifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

DesktopIntegration::Registration DesktopIntegration::registerHotKey(const QKeySequence &key)
{
    unregisterHotKey();
    if (!isGrabbable(key))
        return Registration::Invalid;
    return grab(key[0]);
}

void DesktopIntegration::unregisterHotKey()
{
    ungrab();
}
