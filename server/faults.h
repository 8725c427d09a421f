#pragma once
// The fault mode: a share of requests answered with a 5xx status, answers delayed by a fixed
// time, and a share of connections dropped without an answer.
// Text form: comma-separated items, e.g. "503=0.3,delay=500,drop=0.1":
//   <status>=<share>   answer that share of requests with the status (500 to 599)
//   delay=<ms>         delay every answer by that many milliseconds (0 to 60000)
//   drop=<share>       close that share of connections without answering
// Shares are between 0 and 1. An empty text turns the fault mode off.

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace dersova::devserver {

struct FaultSpec {
    QList<QPair<int, double>> statuses;
    int delayMs = 0;
    double dropShare = 0.0;

    bool isActive() const { return !statuses.isEmpty() || delayMs > 0 || dropShare > 0.0; }
    static std::optional<FaultSpec> parse(const QString &text, QString *error = nullptr);
};

}  // namespace dersova::devserver
