#pragma once

#include "DesktopIntegration.h"

/** For a desktop the program has no integration for: no global key, and no pasting into other programs. */
class UnavailableDesktopIntegration : public DesktopIntegration
{
    Q_OBJECT

public:
    using DesktopIntegration::DesktopIntegration;

    WId activeWindow() const override { return 0; }
    void activate(WId window) override;
    void pasteInto(WId window) override;

protected:
    Registration grab(QKeyCombination key) override;
    void ungrab() override;
};
