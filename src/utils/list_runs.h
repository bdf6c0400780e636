#pragma once
// When one list of rows is another with some rows taken out (the rest in the same order), the runs
// of rows to take out of the longer, or to put into the shorter: a model that signals only those
// lets its view keep the other rows' delegates and its place.
#include <QList>

#include <optional>

struct ListRun
{
    qsizetype at = 0;
    qsizetype count = 0;
};

// The runs of `longer` missing from `shorter`, at their places in `longer`, in order; none when
// `shorter` is not `longer` with rows taken out, or when it takes more than `maxRuns` runs.
// `same(a, b)` tells whether a row of `longer` is a row of `shorter`.
template <typename Longer, typename Shorter, typename Same>
std::optional<QList<ListRun>> missingRuns(const Longer &longer, const Shorter &shorter, Same same, qsizetype maxRuns)
{
    QList<ListRun> runs;
    qsizetype j = 0;
    for (qsizetype i = 0; i < qsizetype(longer.size()); ++i) {
        if (j < qsizetype(shorter.size()) && same(longer[i], shorter[j])) {
            ++j;
            continue;
        }
        if (!runs.isEmpty() && runs.last().at + runs.last().count == i) {
            ++runs.last().count;
            continue;
        }
        if (runs.size() == maxRuns)
            return std::nullopt;
        runs.append({i, 1});
    }
    if (j != qsizetype(shorter.size()))
        return std::nullopt;
    return runs;
}
