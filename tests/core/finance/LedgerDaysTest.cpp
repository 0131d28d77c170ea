/*
 * Checks that LedgerDays::dayOf gives the same local Julian day as Qt's own local-time conversion.
 * It runs under five zones, including ones with fractional-hour offsets, stepping a quarter hour
 * at a time over 72-hour spans around daylight-saving changes.
 */
#include "ScopedZone.h"

#include "core/finance/LedgerDays.h"

#include <QDateTime>
#include <QUuid>

#include <gtest/gtest.h>

using namespace kv;

namespace {

QDateTime utc(int y, int m, int d, int h)
{
    return QDateTime(QDate(y, m, d), QTime(h, 0), Qt::UTC);
}

} // namespace

TEST(LedgerDaysTest, LocalDaysAgreeWithQtAcrossZoneChanges)
{
    for (const char* zone : {"Europe/Berlin", "America/St_Johns", "Australia/Lord_Howe", "Asia/Kathmandu", "UTC"}) {
        SCOPED_TRACE(zone);
        test::ScopedZone scope(zone);
        LedgerDays days;
        // Every quarter hour across both of this year's changes of daylight-saving time.
        for (const QDateTime& around : {utc(2026, 3, 28, 0), utc(2026, 10, 24, 0), utc(2026, 4, 4, 0)}) {
            // 4 × 72 steps of 900 seconds cover 72 hours from each start.
            for (int q = 0; q < 4 * 72; ++q) {
                const QDateTime at = around.addSecs(qint64{q} * 900);
                // Each call passes a freshly created uuid, so no two lookups share an id.
                ASSERT_EQ(days.dayOf(QUuid::createUuid(), at.toMSecsSinceEpoch()),
                          at.toLocalTime().date().toJulianDay())
                    << at.toString(Qt::ISODate).toStdString();
            }
        }
    }
}
