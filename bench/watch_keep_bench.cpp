// What a watched range and a saved sweep cost, without the network: the window's parts that
// carry a round to the next (the results table, the comparison with the round before, the
// watch's hosts and the sightings) go through rounds of a /24 whose devices come and go, and
// a saved sweep of a flat /16 is written and opened. Prints key=value lines:
//   rounds                 the rounds gone through
//   resident_kb_round_N    resident memory after round N (10, 100, 250, 500)
//   sightings              the spans of sightings kept after the last round
//   open_16_ms             Open of the saved /16 (65,536 devices), in milliseconds
//   save_16_ms             Save of it
//
//   bench_watch_keep [ROUNDS]

#include "core/devices/sighting_log.h"
#include "core/status/watch_lines.h"
#include "tests/ui/temp_folder.h"
#include "ui/main_window/WatchRounds.h"
#include "ui/results/ResultsModel.h"
#include "ui/results/SweepComparison.h"
#include "ui/results/SweepFile.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <fstream>
#include <string>
#include <unordered_map>

namespace {

std::uint64_t residentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stoull(line.substr(6));
    return 0;
}

QString macOf(int host)
{
    return QStringLiteral("02-1A-00-00-%1-%2")
        .arg(host >> 8, 2, 16, QLatin1Char('0'))
        .arg(host & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}

// Round r of the /24: every host answers but a third that changes each round, and every
// fifth round one card answers one address higher than before.
bool answers(int host, int round)
{
    return (host + round) % 3 != 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 500;
    const AddressRange range{{198, 18, 0, 1}, {198, 18, 0, 254}};

    ResultsModel table(
        {QStringLiteral("IP Address"), QStringLiteral("MAC Address"), QStringLiteral("Hostname")});
    SweepComparison comparison(&table);
    WatchRounds watch;
    watch.begin(10);
    SightingLog sightings;
    std::size_t lines = 0;
    for (int round = 1; round <= rounds; ++round) {
        table.clear();
        comparison.cleared();
        watch.roundStarted();
        comparison.started(range);
        std::vector<ResultsModel::Row> rows;
        std::unordered_map<std::string, WatchedHost> hosts;
        for (int host = 1; host <= 254; ++host) {
            if (!answers(host, round))
                continue;
            const int card = round % 5 == 0 && host == 100 ? 99 : host;
            const QString address = QStringLiteral("198.18.0.%1").arg(host);
            rows.push_back({address, macOf(card), QStringLiteral("host-%1.lab.test").arg(card)});
            hosts.emplace(address.toStdString(),
                          WatchedHost{macOf(card).toStdString(), {}, "host.lab.test"});
            sightings.seen(static_cast<std::size_t>(card),
                           0xC6120000U + static_cast<unsigned>(host), DeviceState::AnswersPing,
                           round);
        }
        table.appendRows(std::move(rows));
        const auto changes = comparison.ended();
        watch.keepRound(std::move(hosts), {});
        lines += watchChangeLines(
                     "12:00:00", changes.value_or(SweepChanges{}), watch.newConflicts(),
                     [&](const std::string &a) { return watch.now(a); },
                     [&](const std::string &a) { return watch.before(a); })
                     .size();
        watch.roundEnded();
        if (round == 10 || round == 100 || round == 250 || round == 500)
            std::printf("resident_kb_round_%d=%llu\n", round,
                        static_cast<unsigned long long>(residentKb()));
    }
    std::printf("rounds=%d\nchange_lines=%zu\nsightings=%zu\n", rounds, lines,
                sightings.sightings().size());

    SavedSweep sweep;
    sweep.savedAt = 1'800'000'000;
    for (std::uint32_t host = 0; host < 65'536; ++host) {
        DeviceRecord device;
        device.address = 0xC6120000U + host;
        device.mac = macOf(static_cast<int>(host)).toStdString();
        device.name = "host-" + std::to_string(host) + ".lab.test";
        device.nameFrom = NameSource::Resolver;
        device.firstSeen = device.lastSeen = sweep.savedAt;
        device.roundTripMs = 1;
        sweep.sightings.push_back(
            {sweep.devices.size(), device.address, device.state, sweep.savedAt, sweep.savedAt});
        sweep.devices.push_back(std::move(device));
    }
    TempFolder folder;
    const QString path = folder.path(QStringLiteral("flat16.sqlite"));
    QElapsedTimer clock;
    clock.start();
    const QString saved = saveSweepFile(path, sweep);
    std::printf("save_16_ms=%lld\n", static_cast<long long>(clock.elapsed()));
    clock.restart();
    const auto opened = openSweepFile(path);
    std::printf("open_16_ms=%lld\n", static_cast<long long>(clock.elapsed()));
    if (!saved.isEmpty() || !std::holds_alternative<SavedSweep>(opened) ||
        std::get<SavedSweep>(opened).devices.size() != sweep.devices.size()) {
        std::fprintf(stderr, "the /16 did not come back whole\n");
        return 1;
    }
    return 0;
}
