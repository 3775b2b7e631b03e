#include "FakeDesktop.h"

using namespace Qt::StringLiterals;

void FakeDesktop::activate(WId window)
{
    requests << u"activate %1"_s.arg(window);
}

void FakeDesktop::pasteInto(WId window)
{
    requests << u"paste into %1"_s.arg(window);
}

DesktopIntegration::Registration FakeDesktop::grab(QKeyCombination key)
{
    requests << u"grab "_s + QKeySequence(key).toString(QKeySequence::PortableText);
    return answer;
}

void FakeDesktop::ungrab()
{
    requests << u"ungrab"_s;
}
