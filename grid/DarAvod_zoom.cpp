// The grid's zoom: a step total that widens every column and row and that sizing adds to
// the font sizes it measures with.
#include "grid/DarAvod.h"

void ZIzeDavudaVeda::Zoom(int Steps) {
    const long long total = static_cast<long long>(zoomStep_) + Steps;
    if (total < -10 || total > 10) return;
    zoomStep_ = int(total);
    TUpdateScope update(this);
    for (int c = 0; c < ColCount(); ++c)
        if (ColWidths(c) + Steps > 0) SetColWidths(c, ColWidths(c) + Steps);
    for (int r = 0; r < RowCount(); ++r)
        if (RowHeights(r) + Steps > 0) SetRowHeights(r, RowHeights(r) + Steps);
}
