// The RGBW colour dialog's wheel under a drag, offscreen: 1,000 synthetic mouse moves across
// the wheel with the left button held, each timed from its delivery until the paint it asked
// for is done, against full repaints of the dialog measured in the same run. Target: the
// median move at most twice the median full repaint.
#include "dali/ColorPickerDlg.h"
#include "platform/Dispatcher.h"

#include <QApplication>
#include <QMouseEvent>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kMoves = 1000;
constexpr int kRepaints = 200;

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

// Everything the last event asked for: posted events, then the paint of the window.
void Flush()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

void Mouse(QWidget& w, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent e(type, QPointF(at), w.mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    platform::InitDispatcher();

    // A picker of the time entry editor: it sends nothing, so only the window works.
    g_rgbwDialogParams = RgbwDialogParams{};
    g_rgbwDialogParams.callerId = RGBW_CALLER_TIME_ENTRY;
    g_rgbwDialogParams.red = 200;
    g_rgbwDialogParams.green = 100;
    g_rgbwDialogParams.level = 254;
    CColorPickerDlg dialog(200 | 100 << 8);
    dialog.show();
    for (int i = 0; i < 10; ++i)
        Flush();

    // Full repaints.
    std::vector<double> repaints;
    for (int i = 0; i < kRepaints; ++i) {
        const auto start = Clock::now();
        dialog.update();
        Flush();
        repaints.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }

    // One drag: pressed at the centre, moved along a spiral out to just inside the rim.
    const QPoint centre = dialog.WheelCentre();
    Mouse(dialog, QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton);
    Flush();
    if (dialog.DragMode() != 1) {
        std::fprintf(stderr, "the press at the wheel's centre started no drag\n");
        return 1;
    }
    std::vector<double> moves;
    int hueChanges = 0;
    int lastHue = dialog.HsvNow().hue;
    for (int i = 0; i < kMoves; ++i) {
        const double angle = i * 0.05;
        const double radius = 5.0 + 90.0 * i / kMoves;
        const QPoint at(centre.x() + static_cast<int>(std::lround(radius * std::cos(angle))),
                        centre.y() - static_cast<int>(std::lround(radius * std::sin(angle))));
        const auto start = Clock::now();
        Mouse(dialog, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
        Flush();
        moves.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        if (dialog.HsvNow().hue != lastHue) {
            lastHue = dialog.HsvNow().hue;
            ++hueChanges;
        }
    }
    Mouse(dialog, QEvent::MouseButtonRelease, centre, Qt::LeftButton, Qt::NoButton);
    Flush();

    const double move = Median(moves);
    const double repaint = Median(repaints);
    const double ratio = move / repaint;
    std::printf("full repaint: median %.1f us over %d\n", repaint, kRepaints);
    std::printf("move with the button held: median %.1f us over %d (%d changed the hue)\n", move, kMoves, hueChanges);
    std::printf("ratio %.2f (target at most 2.00): %s\n", ratio, ratio <= 2.0 ? "within" : "EXCEEDED");
    return ratio <= 2.0 && hueChanges > 0 ? 0 : 1;
}
