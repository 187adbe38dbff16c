// How late the frame's timers fire: the link's intervals (the 50 ms tick, the 3.9 s and 4 s
// clock broadcasts, the 5.9 s second status poll, the 5 s port retry) as precise timers, the
// kind the main frame makes, against the toolkit's default coarse timers running beside them
// in the same event loop. Prints the largest deviation of each from its nominal time; the
// precise ones must stay within 20 ms (on an idle machine).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct Probe {
    int intervalMs = 0;
    int shots = 0;
    Qt::TimerType type = Qt::PreciseTimer;
    std::unique_ptr<QTimer> timer;
    QElapsedTimer since;
    int fired = 0;
    double worstMs = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const struct {
        int intervalMs;
        int shots;
    } plan[] = {{50, 100}, {3900, 2}, {4000, 2}, {5000, 2}, {5900, 1}};
    std::vector<std::unique_ptr<Probe>> probes;
    for (Qt::TimerType type : {Qt::PreciseTimer, Qt::CoarseTimer})
        for (const auto& p : plan) {
            auto probe = std::make_unique<Probe>();
            probe->intervalMs = p.intervalMs;
            probe->shots = p.shots;
            probe->type = type;
            probe->timer = std::make_unique<QTimer>();
            probe->timer->setTimerType(type);
            Probe* raw = probe.get();
            QObject::connect(raw->timer.get(), &QTimer::timeout, [raw, &probes, &app] {
                const double late = std::abs(raw->since.nsecsElapsed() / 1e6 - raw->intervalMs);
                raw->worstMs = std::max(raw->worstMs, late);
                raw->since.restart();
                if (++raw->fired >= raw->shots) {
                    raw->timer->stop();
                    if (std::all_of(probes.begin(), probes.end(), [](const auto& q) { return q->fired >= q->shots; }))
                        app.quit();
                }
            });
            probes.push_back(std::move(probe));
        }
    for (auto& p : probes) {
        p->since.start();
        p->timer->start(p->intervalMs);
    }
    app.exec();

    bool ok = true;
    std::printf("%-10s %-8s %6s %14s\n", "interval", "type", "shots", "worst (ms)");
    for (const auto& p : probes) {
        const bool precise = p->type == Qt::PreciseTimer;
        std::printf("%7d ms %-8s %6d %14.1f\n", p->intervalMs, precise ? "precise" : "coarse", p->shots, p->worstMs);
        if (precise && p->worstMs > 20.0)
            ok = false;
    }
    std::printf("precise timers within 20 ms of their nominal time: %s\n", ok ? "yes" : "NO");
    return ok ? 0 : 2;
}
