#pragma once
// How the kiosk's table selection lays a zone out: tables with a place on the floor plan go on a
// 12-column grid (a column beyond the last is drawn in the last), the others in a loose grid below.
#include "models/self_order_models.h"

#include <QList>
#include <QString>

namespace SelfOrderTableLayout {

inline constexpr int kColumns = 12;
inline constexpr double kRowRatio = 0.78; // row height / column width

struct Placed
{
    SoTableModel table;
    double column = 0; // posX within 0..11, in columns
    double row = 0;    // posY, in rows
};

struct Section
{
    SoZone zone;
    QList<Placed> placed;
    QList<SoTableModel> loose;
    double floorRows = 0; // rows the floor grid takes; 0 without placed tables
};

// In use: "busy", "serving", "paying" or "calling"; anything else is free.
bool isBusy(const QString &status);
// Display-ready status line: "Đang gọi", "Đang phục vụ" or "Trống".
QString statusText(const QString &status);

// One section per zone in zone order, each with its tables in table order; tables of no listed zone
// are left out.
QList<Section> sections(const QList<SoZone> &zones, const QList<SoTableModel> &tables);

} // namespace SelfOrderTableLayout
