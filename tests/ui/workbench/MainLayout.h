#pragma once
// Where the main window's layout rule puts its controls at the starting client size,
// 10620 x 8580 twips (values in twips). The outer-width rules (Label2, Combo2) are not here:
// they depend on the window frame.
#include "Logic.h"

namespace wbtest {

inline constexpr int kStartClientWidth = 10620, kStartClientHeight = 8580;

struct LayoutValue {
    const char *control;
    wb::LayoutStep::Property property;
    int twips;
};

inline const LayoutValue kStartLayout[] = {
    {"Text2", wb::LayoutStep::Width, 8320},     {"Text2", wb::LayoutStep::Height, 6730},
    {"Text3", wb::LayoutStep::Height, 2650},    {"Text4", wb::LayoutStep::Top, 8230},
    {"Text4", wb::LayoutStep::Width, 10600},    {"firstpage", wb::LayoutStep::Top, 7680},
    {"prevpage", wb::LayoutStep::Top, 7680},    {"nextpage", wb::LayoutStep::Top, 7680},
    {"lastpage", wb::LayoutStep::Top, 7680},    {"Command4", wb::LayoutStep::Top, 7680},
    {"Command5", wb::LayoutStep::Top, 7680},    {"Command6", wb::LayoutStep::Top, 7680},
    {"Text1", wb::LayoutStep::Top, 7680},       {"Label2", wb::LayoutStep::Top, 7680},
    {"nextpage", wb::LayoutStep::Left, 7620},   {"lastpage", wb::LayoutStep::Left, 8320},
    {"Text1", wb::LayoutStep::Left, 9420},      {"Command4", wb::LayoutStep::Left, 9870},
    {"Frame1", wb::LayoutStep::Width, 10620},   {"Command1", wb::LayoutStep::Left, 9650},
};

} // namespace wbtest
