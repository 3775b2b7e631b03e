#include "WindowPlace.h"

#include "IniFile.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <limits>

namespace {

constexpr QByteArrayView LeftName("WindowLeft");
constexpr QByteArrayView TopName("WindowTop");
constexpr QByteArrayView WidthName("WindowWidth");
constexpr QByteArrayView HeightName("WindowHeight");
// Enough of the window on a screen to take hold of its title bar and drag it back.
constexpr int GraspableSize = 48;

} // namespace

void WindowPlace::read(const IniFile &settings, QByteArrayView section)
{
    constexpr int Missing = std::numeric_limits<int>::min();
    const int left = settings.readInteger(section, LeftName, Missing);
    const int top = settings.readInteger(section, TopName, Missing);
    const int width = settings.readInteger(section, WidthName, Missing);
    const int height = settings.readInteger(section, HeightName, Missing);
    if (left == Missing || top == Missing || width <= 0 || height <= 0)
        return;
    m_saved = QRect(left, top, width, height);
}

QRect WindowPlace::onScreen(const QRect &saved, const QList<QRect> &screens, const QRect &fallback)
{
    const QRect grasp(saved.topLeft(), QSize(std::min(saved.width(), GraspableSize), GraspableSize / 2));
    const bool seen = std::any_of(screens.cbegin(), screens.cend(), [&grasp](const QRect &screen) {
        const QRect shared = screen.intersected(grasp);
        return shared.width() >= std::min(grasp.width(), GraspableSize / 2)
            && shared.height() >= grasp.height();
    });
    if (seen)
        return saved;
    QRect centred(QPoint(), saved.size().boundedTo(fallback.size()));
    centred.moveCenter(fallback.center());
    return centred;
}

void WindowPlace::restore(QWidget *window)
{
    QRect place = placeOf(window);
    if (m_saved) {
        QList<QRect> screens;
        for (const QScreen *screen : QGuiApplication::screens())
            screens.append(screen->availableGeometry());
        place = onScreen(*m_saved, screens, QGuiApplication::primaryScreen()->availableGeometry());
    }
    // Also where nothing was saved: moved, the window is placed by its frame's corner, as written,
    // so that a window that stays where it was put is not taken for one the user moved.
    // The layout gives the window its smallest size, the one its texts need: it grows to it here
    // rather than when shown, so that the growth is not taken for the user's doing.
    if (QLayout *layout = window->layout())
        layout->activate();
    window->resize(place.size());
    if (m_saved && place != *m_saved) {
        // Brought back onto a screen, centred: centred at the size the window took.
        const QPoint centre = place.center();
        place.setSize(window->size());
        place.moveCenter(centre);
    }
    window->move(place.topLeft());
    m_placed = placeOf(window);
}

void WindowPlace::write(const QWidget *window, IniFile &settings, QByteArrayView section) const
{
    const QRect place = placeOf(window);
    if (place == m_placed)
        return;
    settings.writeInteger(section, LeftName, place.x());
    settings.writeInteger(section, TopName, place.y());
    settings.writeInteger(section, WidthName, place.width());
    settings.writeInteger(section, HeightName, place.height());
}

QRect WindowPlace::placeOf(const QWidget *window)
{
    // The frame's corner, as move() takes it, and the inside's size, as resize() takes it.
    return QRect(window->pos(), window->size());
}
