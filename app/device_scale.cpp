// How large the device screen is shown: 2 on a desktop, smaller where a
// window of that size would not fit, and as large as the screen allows when
// it fills the screen. Fractions are fine, since the backend renders text and
// controls at the scaled size.
#include "app/app.h"

#include <cmath>

namespace {

// The scales tried for a window, largest first.
const double WindowScales[] = {2, 1.75, 1.5, 1.25};
// Full screen takes quarter steps, as the window's scales do.
const double FullScreenStep = 0.25;

}  // namespace

double ChooseDeviceScale(const ScreenArea& screen, double givenScale, bool fullScreen) {
    if (givenScale > 0) return givenScale;
    if (fullScreen) {
        if (screen.width <= 0 || screen.height <= 0) return 2;
        double fit = std::fmin((double)screen.width / DeviceWidth, (double)screen.height / DeviceHeight);
        double scale = std::floor(fit / FullScreenStep + 1e-9) * FullScreenStep;
        return std::fmax((double)MinDeviceScale, std::fmin(scale, (double)MaxDeviceScale));
    }
    // A screen that says nothing of its size gets the desktop's scale.
    if (screen.availableWidth <= 0 || screen.availableHeight <= 0) return 2;
    for (double scale : WindowScales) {
        bool fits = DeviceWidth * scale + screen.frameWidth <= screen.availableWidth &&
                    DeviceHeight * scale + screen.frameHeight <= screen.availableHeight;
        if (fits) return scale;
    }
    return (double)MinDeviceScale;
}

double DeviceScaleForScreen(const ScreenArea& screen, bool fullScreen) {
    return ChooseDeviceScale(screen, 0, fullScreen);
}
