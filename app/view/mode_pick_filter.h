#pragma once

#include <vector>

#include "app/interactive_mode.h"

class CEntityFilter;
class CInterfaceView;

// The view's pick filters, by their place in CInterfaceView::filters().
inline constexpr int kNoPickFilter = -1;
inline constexpr int kWholeObjectFilter = 0;
inline constexpr int kVertexFilter = 1;
inline constexpr int kSegmentFilter = 2;
inline constexpr int kDataFilter = 3;

// Which of the view's filters the mode picks with; kNoPickFilter for a mode
// that picks nothing (and for a code outside the modes).
int GetModePickFilter(InteractiveMode mode);
// That filter of the view; null for a mode that picks nothing.
CEntityFilter* GetModePickFilter(CInterfaceView& view, InteractiveMode mode);

// The start of a pick phase: the mode's filter accepts exactly the kinds,
// and every entity of the mode's pickable kinds that the filter no longer
// accepts loses the selection of the filter's sort (whole entities their
// selected mark, segments their marks, vertices their selection, vertex data
// its selection), so that nothing stays selected that the mode cannot pick.
// The filter picks many objects at a time. Nothing for a mode that picks
// nothing.
void FilterSelection(CInterfaceView& view, InteractiveMode mode, const std::vector<int>& kinds);
