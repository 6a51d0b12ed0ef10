#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>

#include "screen_sampler.h"

namespace relief::ui {

namespace {

TRgb RgbOf(QRgb pixel) {
    return {static_cast<std::uint8_t>(qRed(pixel)), static_cast<std::uint8_t>(qGreen(pixel)),
            static_cast<std::uint8_t>(qBlue(pixel))};
}

/// Reads one pixel of whatever the screen shows, other programs included.
class TDesktopSampler : public TScreenSampler {
  public:
    QPoint PointerPosition() override { return QCursor::pos(); }

    std::optional<TRgb> ScreenPixelAt(QPoint position) override {
        QScreen* screen = QGuiApplication::screenAt(position);
        // Off every screen there is no colour: it reads as white, like an unreadable pixel.
        if (!screen)
            return TRgb{};
        const QPoint onScreen = position - screen->geometry().topLeft();
        // One pixel only: grabbing the whole screen five times a second would load the system.
        const QPixmap grabbed = screen->grabWindow(0, onScreen.x(), onScreen.y(), 1, 1);
        if (grabbed.isNull())
            return TRgb{};
        return RgbOf(grabbed.toImage().pixel(0, 0));
    }
};

/// Where other programs' pixels cannot be read (Wayland, no display), reads the picture this
/// program shows when the pointer is over it.
class TShownPictureSampler : public TScreenSampler {
  public:
    QPoint PointerPosition() override { return QCursor::pos(); }

    std::optional<TRgb> ScreenPixelAt(QPoint position) override {
        const auto* view = qobject_cast<const QLabel*>(QApplication::widgetAt(position));
        if (!view)
            return std::nullopt;
        const QPixmap shown = view->pixmap();
        // The picture is drawn at its natural size from the view's top-left corner.
        const QPoint pixel = view->mapFromGlobal(position);
        if (shown.isNull() || !shown.rect().contains(pixel))
            return std::nullopt;
        return RgbOf(shown.copy(QRect(pixel, QSize(1, 1))).toImage().pixel(0, 0));
    }
};

}  // namespace

std::unique_ptr<TScreenSampler> MakeScreenSampler() {
    const QString platform = QGuiApplication::platformName();
    if (platform == "xcb" || platform == "windows")
        return std::make_unique<TDesktopSampler>();
    return std::make_unique<TShownPictureSampler>();
}

}  // namespace relief::ui
