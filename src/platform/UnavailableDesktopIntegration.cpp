#include "UnavailableDesktopIntegration.h"

#include <QTimer>

void UnavailableDesktopIntegration::activate(WId window)
{
    Q_UNUSED(window);
}

void UnavailableDesktopIntegration::pasteInto(WId window)
{
    Q_UNUSED(window);
    // As late as a paste that succeeded would report: callers need not expect an answer within the call.
    QTimer::singleShot(0, this, [this] { Q_EMIT pasteFinished(PasteResult::NotAvailable); });
}

DesktopIntegration::Registration UnavailableDesktopIntegration::grab(QKeyCombination key)
{
    Q_UNUSED(key);
    return Registration::NotAvailable;
}

void UnavailableDesktopIntegration::ungrab() { }
