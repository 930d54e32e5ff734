// The calendar page: the month with Gregorian and lunar dates.
#pragma once

#include <windows.h>

#include "qm_kernel.h"
#include "qm_lunar.h"

#include <cstdint>
#include <vector>

class QM_KernelCalender : public QM_Kernel {
public:
    QM_KernelCalender();
    ~QM_KernelCalender() override;
    bool step() override;
    bool enter() override;
    bool leave() override;

    // Header, today's mark and the 35 cells for `now`; the cells are recomputed only when
    // the month changed.
    void drawCalendar(const SYSTEMTIME& now);

    QM_CalendarCell cells[QM_CALENDAR_CELLS] = {};
    int32_t shownMonth = -1;
    std::vector<uint32_t> textIds;
    int32_t markImage = -1;

private:
    void removeTexts();
    void clearMark();

    // The year goes with the month so that the same month of another year is recomputed.
    int32_t shownYear_ = -1;
    // Today's mark follows the day even within a month.
    int32_t drawnDay_ = -1;
    bool markShown_ = false;
    int32_t markX_ = 0, markY_ = 0, markW_ = 0, markH_ = 0;
};
